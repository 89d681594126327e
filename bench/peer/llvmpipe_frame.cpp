/*
 * Draws a textured square, or a grid of textured quads, with fixed-function OpenGL into memory
 * owned by the frame object. The constructor creates the OSMesa context, sets the state that stays
 * fixed, uploads a default texture and computes the matrices; render and renderQuads then load
 * their own matrices and vertex buffer, clear, draw and wait for completion in colour_. readBack
 * copies the picture into readback_, which image and writePpm expose, so it has to follow the
 * drawing. Several frames may exist at once, so the methods that call OpenGL first make their own
 * context current. Without OSMesa, the same methods are stubs that draw nothing.
 */
#include "bench/peer/llvmpipe_frame.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <thread>
#include <utility>

#include "tests/support/ppm.h"

#ifdef DEMO_HAVE_OSMESA
// Has to precede the GL headers: glext.h declares functions such as glGenBuffers and glBufferData
// only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#endif

namespace peer {

namespace {

#ifdef DEMO_HAVE_OSMESA

// Four quadrants, one colour each, so the orientation of the drawn square can be checked:
// rows 0..127 red | green, rows 128..255 blue | yellow (X8R8G8B8 words).
std::vector<std::uint32_t> quadrantTexture() {
    const int n = LlvmpipeFrame::kTextureSize;
    std::vector<std::uint32_t> t(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            std::uint32_t c;
            if (y < n / 2)
                c = x < n / 2 ? 0xFFFF0000u : 0xFF00FF00u;
            else
                c = x < n / 2 ? 0xFF0000FFu : 0xFFFFFF00u;
            // Texel (200, 50) lies in the right half of the top rows, so index 50 * 256 + 200 =
            // 13000 becomes green.
            t[static_cast<std::size_t>(y) * n + x] = c;
        }
    }
    return t;
}

// Row-vector (Direct3D-style) 4x4 matrices, m[row * 4 + col]. Loaded into OpenGL as they are:
// the memory of a row-vector matrix is the column-major memory of its transpose, which is what
// OpenGL's column-vector convention needs.
struct Mat4 {
    float m[16];
};

// With row vectors the product a * b applies a first and then b, so the order of the arguments
// matters.
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = s;
        }
    return r;
}

// Left-handed look-at from eye to at.
Mat4 lookAtLH(const float eye[3], const float at[3], const float up[3]) {
    auto normalize = [](float v[3]) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i) v[i] /= l;
    };
    auto cross = [](const float a[3], const float b[3], float r[3]) {
        r[0] = a[1] * b[2] - a[2] * b[1];
        r[1] = a[2] * b[0] - a[0] * b[2];
        r[2] = a[0] * b[1] - a[1] * b[0];
    };
    auto dot = [](const float a[3], const float b[3]) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    // The view axes are z towards the target, x = up × z and y = z × x. For eye (0, 0, -4) looking
    // at the origin they come out as the world axes, and the last row moves the eye to the origin
    // with z offset 4, so the square at z = 0 lands at view depth 4. eye and at must differ and up
    // must not be parallel to the view direction, or normalize divides by zero.
    float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    normalize(z);
    float x[3];
    cross(up, z, x);
    normalize(x);
    float y[3];
    cross(z, x, y);
    return Mat4{{x[0], y[0], z[0], 0.0f,  //
                 x[1], y[1], z[1], 0.0f,  //
                 x[2], y[2], z[2], 0.0f,  //
                 -dot(x, eye), -dot(y, eye), -dot(z, eye), 1.0f}};
}

// Left-handed perspective mapping view z in [zn, zf] to depth [0, 1].
Mat4 perspectiveFovLH(float fovy, float aspect, float zn, float zf) {
    const float ys = 1.0f / std::tan(fovy / 2.0f);
    const float xs = ys / aspect;
    const float q = zf / (zf - zn);
    // The 1 in the third row copies view z into w, which gives the perspective divide. Depth is
    // then (z * q - zn * q) / z: 0 at zn and 1 at zf. With a fovy of pi/4, ys is about 2.414, so
    // an edge 1 unit off the axis at depth 4 lies 0.604 of the half-height from the centre, about
    // 193 of 320 pixels.
    return Mat4{{xs, 0.0f, 0.0f, 0.0f,  //
                 0.0f, ys, 0.0f, 0.0f,  //
                 0.0f, 0.0f, q, 1.0f,   //
                 0.0f, 0.0f, -zn * q, 0.0f}};
}

// OpenGL clips z to [-w, w] rather than [0, w]: z' = 2z - w keeps the same depth ordering and the
// same window depth (OpenGL maps [-1, 1] to the [0, 1] depth range).
Mat4 depthToOpenGl() {
    return Mat4{{1.0f, 0.0f, 0.0f, 0.0f,  //
                 0.0f, 1.0f, 0.0f, 0.0f,  //
                 0.0f, 0.0f, 2.0f, 0.0f,  //
                 0.0f, 0.0f, -1.0f, 1.0f}};
}

// Interleaved layout of the vertex buffers: 20 bytes a vertex, with u at byte 12. The stride and
// offsets given to OpenGL are derived from this struct.
struct Vertex {
    float x, y, z;
    float u, v;
};

OSMesaContext createContext() {
    // Key and value pairs ended by a single 0. The compatibility profile is required because the
    // drawing uses matrix stacks, client arrays and glTexEnv, which the core profile lacks.
    const int attribs[] = {OSMESA_FORMAT,
                           OSMESA_BGRA,
                           OSMESA_DEPTH_BITS,
                           16,
                           OSMESA_STENCIL_BITS,
                           0,
                           OSMESA_ACCUM_BITS,
                           0,
                           OSMESA_PROFILE,
                           OSMESA_COMPAT_PROFILE,
                           0};
    OSMesaContext ctx = OSMesaCreateContextAttribs(attribs, nullptr);
    // The fallback asks for the same layout: BGRA, 16 depth bits, no stencil and no accumulation
    // buffer.
    if (!ctx) ctx = OSMesaCreateContextExt(OSMESA_BGRA, 16, 0, 0, nullptr);
    return ctx;
}

#endif  // DEMO_HAVE_OSMESA

}  // namespace

#ifdef DEMO_HAVE_OSMESA

// Keeps the OpenGL types out of the header. A null ctx marks a frame that could not be set up, and
// ok() tests exactly that.
struct LlvmpipeFrame::Gl {
    OSMesaContext ctx = nullptr;
    GLuint texture = 0;
    GLuint squareBuffer = 0;
    std::map<std::pair<int, int>, GLuint> quadBuffers;  // (count, size) -> its vertex buffer
    Mat4 view{};
    Mat4 projection{};

    // OpenGL calls act on the thread's current context, so without this a frame of one size would
    // draw into whichever frame was used last. The comparison skips a rebind when the context is
    // already current.
    void makeCurrent(LlvmpipeFrame& f) {
        if (OSMesaGetCurrentContext() != ctx)
            OSMesaMakeCurrent(ctx, f.colour_.data(), GL_UNSIGNED_BYTE, f.width_, f.height_);
    }
};

bool LlvmpipeFrame::available() {
    // The probe runs once and its result is kept for the process; a 1 x 1 buffer is enough to find
    // out whether a context can be bound.
    static const bool ok = [] {
        OSMesaContext ctx = createContext();
        if (!ctx) return false;
        std::uint32_t pixel = 0;
        const bool current = OSMesaMakeCurrent(ctx, &pixel, GL_UNSIGNED_BYTE, 1, 1);
        OSMesaDestroyContext(ctx);
        return current;
    }();
    return ok;
}

// OSMesa draws straight into colour_, so that vector must keep its size and address for as long as
// the context lives. On failure ctx is left null and the other methods turn into no-ops.
LlvmpipeFrame::LlvmpipeFrame(int width, int height)
    : width_(width),
      height_(height),
      colour_(static_cast<std::size_t>(width) * height, 0u),
      readback_(static_cast<std::size_t>(width) * height, 0u),
      gl_(std::make_unique<Gl>()) {
    gl_->ctx = createContext();
    if (!gl_->ctx) return;
    if (!OSMesaMakeCurrent(gl_->ctx, colour_.data(), GL_UNSIGNED_BYTE, width_, height_)) {
        OSMesaDestroyContext(gl_->ctx);
        gl_->ctx = nullptr;
        return;
    }
    // The client buffer top row first, as our back buffer is; glReadPixels is unaffected.
    OSMesaPixelStore(OSMESA_Y_UP, 0);

    glViewport(0, 0, width_, height_);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    glGenTextures(1, &gl_->texture);
    glBindTexture(GL_TEXTURE_2D, gl_->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    // setTexture needs both the context and the texture name, so it can only run after
    // glGenTextures.
    setTexture(quadrantTexture().data());

    // The square, as the program's vertex buffer holds it.
    const Vertex square[4] = {{-1.0f, -1.0f, 0.0f, 0.0f, 0.0f},
                              {-1.0f, 1.0f, 0.0f, 0.0f, 1.0f},
                              {1.0f, -1.0f, 0.0f, 1.0f, 0.0f},
                              {1.0f, 1.0f, 0.0f, 1.0f, 1.0f}};
    glGenBuffers(1, &gl_->squareBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->squareBuffer);
    // glBufferData copies the vertices, so the local array may go out of scope.
    glBufferData(GL_ARRAY_BUFFER, sizeof square, square, GL_STATIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    const float eye[3] = {0.0f, 0.0f, -4.0f};
    const float at[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    gl_->view = lookAtLH(eye, at, up);
    const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
    // Perspective first, then the depth remap, because multiply applies its left argument first.
    gl_->projection =
        multiply(perspectiveFovLH(0.785398185f, aspect, 0.1f, 1000.0f), depthToOpenGl());
}

LlvmpipeFrame::~LlvmpipeFrame() {
    if (gl_ && gl_->ctx) {
        // Unbinds before destroying, so the thread is not left with a dead context. This body runs
        // before the members are destroyed, so colour_ still exists while the context goes away.
        if (OSMesaGetCurrentContext() == gl_->ctx) OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        OSMesaDestroyContext(gl_->ctx);
    }
}

bool LlvmpipeFrame::ok() const { return gl_ && gl_->ctx; }

std::string LlvmpipeFrame::renderer() const {
    if (!ok()) return {};
    // The cast is needed because binding the context hands OSMesa a writable pointer to colour_.
    gl_->makeCurrent(const_cast<LlvmpipeFrame&>(*this));
    const GLubyte* s = glGetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : "";
}

void LlvmpipeFrame::setTexture(const std::uint32_t* texels) {
    if (!ok()) return;
    gl_->makeCurrent(*this);
    glBindTexture(GL_TEXTURE_2D, gl_->texture);
    // On a little-endian machine, GL_BGRA with unsigned bytes matches 0xXXRRGGBB words in memory,
    // so no swizzling is needed. texels must point to 256 * 256 = 65536 words.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, texels);
}

void LlvmpipeFrame::render() {
    if (!ok()) return;
    gl_->makeCurrent(*this);
    // Both matrices are loaded on every call because renderQuads replaces them in the same
    // context.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(gl_->projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(gl_->view.m);  // world is the identity

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->squareBuffer);
    // With a buffer bound, the pointer arguments are byte offsets into it, and each pointer call
    // records the buffer bound at that moment; the bind therefore has to come first.
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(0));
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex),
                      reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
}

void LlvmpipeFrame::readBack() {
    if (!ok()) return;
    gl_->makeCurrent(*this);
    // Four-byte pixels fill each row without padding, so the image fits width * height words
    // exactly.
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, readback_.data());
}

void LlvmpipeFrame::renderQuads(int count, int size) {
    // A non-positive size would break the divisions below; such calls return without even
    // clearing.
    if (!ok() || count <= 0 || size <= 0) return;
    gl_->makeCurrent(*this);
    // A new key starts at 0, a name glGenBuffers never returns, so 0 means not built yet. The
    // reference stays valid, as map entries do not move.
    GLuint& buffer = gl_->quadBuffers[{count, size}];
    if (!buffer) {
        // At 870 x 640 with size 8 there are 108 columns and 80 rows. Quad 109 starts at (8, 8),
        // and quad 8640 is back at (0, 0), over the first one. A size larger than the image still
        // gets one column or row, which avoids a modulo by zero.
        const int cols = width_ / size > 0 ? width_ / size : 1;
        const int rows = height_ / size > 0 ? height_ / size : 1;
        std::vector<Vertex> v;
        v.reserve(static_cast<std::size_t>(count) * 4);
        const float s = static_cast<float>(size);
        for (int i = 0; i < count; ++i) {
            const float x = static_cast<float>((i % cols) * size);
            const float y = static_cast<float>((i / cols) % rows * size);
            v.push_back({x, y, 0.0f, 0.0f, 0.0f});
            v.push_back({x, y + s, 0.0f, 0.0f, 1.0f});
            v.push_back({x + s, y, 0.0f, 1.0f, 0.0f});
            v.push_back({x + s, y + s, 0.0f, 1.0f, 1.0f});
        }
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
                     GL_STATIC_DRAW);
    }
    // Pixel coordinates, depth 0.5 for every quad (LEQUAL lets the later ones overwrite).
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width_, 0.0, height_, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(0));
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex),
                      reinterpret_cast<const void*>(offsetof(Vertex, u)));
    // Each quad is a separate strip starting at vertex i * 4, so the number of draw calls equals
    // count; merging them would remove the per-draw cost being measured.
    for (int i = 0; i < count; ++i) glDrawArrays(GL_TRIANGLE_STRIP, i * 4, 4);
    glFinish();
}

#else  // !DEMO_HAVE_OSMESA

// Empty but complete, so that the unique_ptr member can be destroyed by the destructor defined
// below.
struct LlvmpipeFrame::Gl {};

bool LlvmpipeFrame::available() { return false; }

// Leaves both pixel vectors empty, so image() is empty and writePpm returns false in this build.
LlvmpipeFrame::LlvmpipeFrame(int width, int height)
    : width_(width), height_(height), gl_(nullptr) {}

LlvmpipeFrame::~LlvmpipeFrame() = default;

bool LlvmpipeFrame::ok() const { return false; }

std::string LlvmpipeFrame::renderer() const { return {}; }

void LlvmpipeFrame::setTexture(const std::uint32_t*) {}

void LlvmpipeFrame::render() {}

void LlvmpipeFrame::renderQuads(int, int) {}

void LlvmpipeFrame::readBack() {}

#endif  // DEMO_HAVE_OSMESA

// Worked out from the environment, not asked of llvmpipe. "0" is accepted and returned as 0; text
// without a leading number, or a negative one, falls through to the CPU count.
int LlvmpipeFrame::threads() {
    if (const char* env = std::getenv("LP_NUM_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end != env && n >= 0) return static_cast<int>(n);
    }
    const unsigned cpus = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; 0 here would read as
    // rasterizing on the calling thread, so 1 is used.
    return cpus ? static_cast<int>(cpus) : 1;
}

// With LP_NUM_THREADS=1 the renderer name is followed by ", 1 thread"; with the variable unset,
// the CPU count is followed by " (default)".
std::string LlvmpipeFrame::label() const {
    std::string r = renderer();
    if (r.empty()) r = "llvmpipe unavailable";
    const int n = threads();
    if (n == 0)
        r += ", rasterizing on the calling thread";
    else
        r += ", " + std::to_string(n) + (n == 1 ? " thread" : " threads");
    if (!std::getenv("LP_NUM_THREADS")) r += " (default)";
    return r;
}

void LlvmpipeFrame::renderFrame() {
    render();
    readBack();
}

void LlvmpipeFrame::drawQuads(int count, int size) {
    renderQuads(count, size);
    readBack();
}

// Starts at the last stored row and steps back by one width per row, so no flipped copy is made;
// for 870 x 640 the start is word 639 * 870 = 555930.
bool LlvmpipeFrame::writePpm(const std::string& path) const {
    if (readback_.empty() || width_ <= 0 || height_ <= 0) return false;
    // The read-back is bottom-up (OpenGL's rows): its last row is the picture's top.
    return ppm::write(path, width_, height_,
                      readback_.data() + static_cast<std::size_t>(height_ - 1) * width_, -width_);
}

}  // namespace peer
