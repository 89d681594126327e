// runner.cpp: a reference scene through the software device, call by call as the reference
// was drawn.
#include "tests/platform/d3d8/conformance/runner.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <d3d8.h>
#include <d3dx8.h>
#include "platform/d3d8/diagnostics.h"
#include "platform/d3dx8/image_decode.h"
#include "platform/window/memory_window.h"
#include "tests/support/back_buffer.h"

namespace conformance {
namespace {

// Releases a COM pointer when it goes out of scope.
template <class T>
struct Held {
    // Null until a creating call writes through &p; a holder whose call was not reached or left it
    // null releases nothing.
    T* p = nullptr;
    Held() = default;
    // Copying is deleted because two holders of one pointer would both release it, and the second
    // Release would drop a reference that is not theirs.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (p) p->Release();
    }
};

// Formats the result as eight hex digits, so E_FAIL reads "0x80004005". The text takes 10
// characters and a terminator, which fits the 16 bytes.
std::string hr(HRESULT h) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%08X", static_cast<unsigned>(h));
    return s;
}

// Checks a call's result; on failure names the call and the device's reason.
class Calls {
public:
    // Keeps a reference to the caller's string, so the string must outlive this object. In
    // renderScene it is the `error` parameter itself.
    explicit Calls(std::string& error) : error_(error) {}
    // Returns true and leaves the error text alone on success. Returning the verdict lets callers
    // chain calls with || and stop at the first refusal, so the reason fetched here still belongs
    // to the call that failed.
    bool ok(HRESULT result, const char* call, IUnknown* object = nullptr) {
        if (SUCCEEDED(result)) return true;
        // With an object the reason recorded for that object is used; without one, the overload
        // that takes no object. Ask before making further calls, which might record a reason of
        // their own.
        const d3d8::Failure f = object ? d3d8::lastFailure(object) : d3d8::lastFailure();
        error_ = std::string(call) + " failed with " + hr(result) + ": " + f.reason;
        return false;
    }

private:
    std::string& error_;
};

// Level sizes and texels of a texture before upload, texel (0, 0) at the top left.
struct TexelLevels {
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    int size = 0;                               // level 0 is size x size
    std::vector<std::vector<uint32_t>> levels;  // 0xAARRGGBB (X8R8G8B8, A8R8G8B8)
    std::vector<uint8_t> raw;  // or level 0 alone in the format's own bytes, rows packed
    size_t rowBytes = 0;       // bytes of one row of `raw` (a row of blocks for DXT)

    // How many levels the caller has data for: `raw` holds level 0 alone, so it counts as 1
    // whatever `levels` contains.
    UINT givenLevels() const { return raw.empty() ? static_cast<UINT>(levels.size()) : 1u; }
};

// Packs four channels into 0xAARRGGBB. Arguments must be 0..255: a larger one would spill into the
// channel above it.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Each level below the first is the 2 x 2 box average of the one above: (a + b + c + d + 2) / 4
// per channel.
void boxLevels(TexelLevels& t) {
    // Expects level 0 in `levels` and a power-of-two size. From 256 it appends 128, 64 and so on
    // down to 1, which makes 9 levels with the first.
    for (int size = t.size / 2; size >= 1; size /= 2) {
        // Taken afresh on each pass, because the push_back at the end of the loop may move the
        // vectors and leave an older reference dangling.
        const std::vector<uint32_t>& above = t.levels.back();
        const int wide = size * 2;
        std::vector<uint32_t> level(static_cast<size_t>(size) * size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint32_t p[4] = {
                    above[(2 * y) * wide + 2 * x], above[(2 * y) * wide + 2 * x + 1],
                    above[(2 * y + 1) * wide + 2 * x], above[(2 * y + 1) * wide + 2 * x + 1]};
                uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    // Starting at 2 rounds to nearest instead of down: 10, 11, 12 and 12 give 47 /
                    // 4 = 11. Four times 255 gives 1022 / 4 = 255, so a channel cannot overflow
                    // into its neighbour.
                    uint32_t sum = 2;
                    for (uint32_t q : p) sum += (q >> shift) & 0xFF;
                    out |= (sum / 4) << shift;
                }
                level[static_cast<size_t>(y) * size + x] = out;
            }
        t.levels.push_back(std::move(level));
    }
}

bool bmpTexture(const std::string& path, TexelLevels& out, std::string& error) {
    Frame image;
    if (!loadImage(path, image, error)) return false;
    // The fixed size is what lets boxLevels halve evenly down to 1 x 1, and it matches the `size`
    // of 256 set below.
    if (image.width != 256 || image.height != 256) {
        error = path + ": a scene texture must be 256 x 256";
        return false;
    }
    out.format = D3DFMT_X8R8G8B8;
    out.size = 256;
    out.levels.assign(1, std::vector<uint32_t>(image.pixels.size()));
    // Alpha is forced to 255 whatever the file held, since the format is X8R8G8B8. The box average
    // of four 255s is 255 again, so the lower levels stay opaque too.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        out.levels[0][i] = 0xFF000000u | (image.pixels[i] & 0xFFFFFFu);
    boxLevels(out);
    return true;
}

// The generated textures of the format, every level given explicitly.
void generatedTexture(const std::string& name, TexelLevels& out) {
    // The last branch takes whatever name is left. That holds because the parser refuses names
    // isGeneratedTexture does not know, and renderScene sends the raw formats to rawTexture first.
    if (name == "colors4") {
        static const uint32_t kRows[16] = {
            argb(255, 255, 0, 0),     argb(255, 0, 255, 0),   argb(255, 0, 0, 255),
            argb(255, 255, 255, 0),   argb(255, 0, 255, 255), argb(255, 255, 0, 255),
            argb(255, 255, 255, 255), argb(255, 0, 0, 0),     argb(255, 128, 0, 0),
            argb(255, 0, 128, 0),     argb(255, 0, 0, 128),   argb(255, 128, 128, 0),
            argb(255, 0, 128, 128),   argb(255, 128, 0, 128), argb(255, 128, 128, 128),
            argb(255, 255, 128, 64)};
        out.format = D3DFMT_X8R8G8B8;
        out.size = 4;
        out.levels.assign(1, std::vector<uint32_t>(kRows, kRows + 16));
    } else if (name == "alpha16") {
        out.format = D3DFMT_A8R8G8B8;
        out.size = 16;
        out.levels.assign(1, std::vector<uint32_t>(256));
        // Alpha rises with x and red with y in steps of 17, so 0..15 spans 0..255 exactly. Texel
        // (3, 5) gets alpha 51, red 85, green 170 and blue 204, which is 0x3355AACC.
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                out.levels[0][y * 16 + x] = argb(17 * x, 17 * y, 255 - 17 * y, 255 - 17 * x);
    } else {  // levels64
        // One flat colour per level, so the colour in the frame tells which level was sampled.
        // Seven colours match the seven levels 64, 32, 16, 8, 4, 2 and 1; a larger size would read
        // past the array.
        static const uint32_t kColors[7] = {argb(255, 254, 0, 0),    argb(255, 0, 254, 0),
                                            argb(255, 0, 0, 254),    argb(255, 254, 254, 0),
                                            argb(255, 254, 0, 254),  argb(255, 0, 254, 254),
                                            argb(255, 254, 254, 254)};
        out.format = D3DFMT_X8R8G8B8;
        out.size = 64;
        for (int level = 0, size = 64; size >= 1; ++level, size /= 2)
            out.levels.emplace_back(static_cast<size_t>(size) * size, kColors[level]);
    }
}

// The 16 x 16 single-level texture of a format whose texel bytes are in
// assets/gen/NAME.raw: 16 rows of texels, or for DXT 4 rows of 4 blocks.
bool rawTexture(const std::string& name, const std::string& assetFolder, TexelLevels& out,
                std::string& error) {
    const D3DFORMAT format = rawTextureFormat(name);
    const bool dxt1 = format == D3DFMT_DXT1;
    const bool dxt = dxt1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
    const bool oneByte = format == D3DFMT_A8 || format == D3DFMT_L8;
    out.format = format;
    out.size = 16;
    // DXT stores 4 x 4 blocks, so 16 texels are 4 blocks of 8 bytes (DXT1) or 16 bytes (DXT3,
    // DXT5): 32 or 64 bytes a row. The others take 16 texels of 1 or 2 bytes.
    out.rowBytes = dxt ? 4 * (dxt1 ? 8 : 16) : 16 * (oneByte ? 1 : 2);
    const size_t rows = dxt ? 4 : 16;
    const std::string path = assetFolder + "/gen/" + name + ".raw";
    std::ifstream in(path, std::ios::binary);
    out.raw.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed without end of file, and is
    // reported here instead of as a wrong size of 0 bytes below.
    if (!in.good() && !in.eof()) {
        error = path + ": cannot be read";
        return false;
    }
    // The size must match exactly, because uploadTexture derives the row count from it. DXT1 needs
    // 4 x 32 = 128 bytes, r5g6b5 16 x 32 = 512.
    if (out.raw.size() != rows * out.rowBytes) {
        error = path + ": holds " + std::to_string(out.raw.size()) + " bytes, " + name + " needs " +
                std::to_string(rows * out.rowBytes);
        return false;
    }
    return true;
}

// Copies `rows` rows of `rowBytes` bytes into a locked level, row by row at its Pitch.
void copyRows(const D3DLOCKED_RECT& locked, const uint8_t* from, size_t rows, size_t rowBytes) {
    // The source rows are packed, but the locked level may pad its rows, so the destination
    // advances by Pitch and the source by rowBytes. One memcpy of the whole level would skew the
    // image when the two differ.
    for (size_t y = 0; y < rows; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, from + y * rowBytes,
                    rowBytes);
}

// CreateTexture + every level filled through LockRect.
bool uploadTexture(IDirect3DDevice8* device, const TexelLevels& t, bool dynamicFull,
                   Held<IDirect3DTexture8>& out, Calls& calls) {
    // A level count of 0 asks Direct3D for the full chain down to 1 x 1; otherwise the texture
    // gets just the levels there is data for. D3DUSAGE_DYNAMIC is what makes a texture in
    // D3DPOOL_DEFAULT lockable.
    if (!calls.ok(device->CreateTexture(t.size, t.size, dynamicFull ? 0 : t.givenLevels(),
                                        D3DUSAGE_DYNAMIC, t.format, D3DPOOL_DEFAULT, &out.p),
                  "CreateTexture", device))
        return false;
    // Bounded by both counts, so neither a missing source level is read nor a level the texture
    // lacks is locked. A 256 x 256 file texture has 9 on both sides.
    for (UINT level = 0; level < t.givenLevels() && level < out.p->GetLevelCount(); ++level) {
        D3DLOCKED_RECT locked{};
        if (!calls.ok(out.p->LockRect(level, &locked, nullptr, 0), "IDirect3DTexture8::LockRect",
                      out.p))
            return false;
        if (!t.raw.empty()) {
            // Rows here are rows of the stored data: 128 bytes of DXT1 at 32 a row make 4 rows of
            // blocks, not 16 rows of texels.
            copyRows(locked, t.raw.data(), t.raw.size() / t.rowBytes, t.rowBytes);
        } else {
            // The side of this level, not below 1: a 64 texture at level 3 copies 8 rows of 8 x 4
            // = 32 bytes.
            const size_t size = static_cast<size_t>(std::max(t.size >> level, 1));
            copyRows(locked, reinterpret_cast<const uint8_t*>(t.levels[level].data()), size,
                     size * 4);
        }
        if (!calls.ok(out.p->UnlockRect(level), "IDirect3DTexture8::UnlockRect", out.p))
            return false;
    }
    return true;
}

// The scene's vertices in its vertex format.
std::vector<uint8_t> vertexBytes(const Scene& s, UINT& stride) {
    const bool diffuse = hasDiffuse(s.fvf);
    const int sets = coordinateSets(s.fvf);
    // Position is 12 bytes, a diffuse colour 4 and each coordinate set 8. Format 0x142 gives 12 +
    // 4 + 8 = 24, and 0x242 gives 32. The same stride must reach SetStreamSource.
    stride = 12 + (diffuse ? 4 : 0) + 8 * static_cast<UINT>(sets);
    std::vector<uint8_t> bytes(s.vertices.size() * stride);
    uint8_t* p = bytes.data();
    for (const SceneVertex& v : s.vertices) {
        // Copies x, y and z in one go, which relies on the three floats lying next to each other
        // in SceneVertex in that order.
        std::memcpy(p, &v.x, 12);
        p += 12;
        if (diffuse) {
            std::memcpy(p, &v.color, 4);
            p += 4;
        }
        // Both sets are lined up here and the copy takes the first 8 bytes for one set, 16 for two
        // and none for zero. Colour before coordinates is the order Direct3D fixes for these
        // formats.
        const float coordinates[4] = {v.u, v.v, v.u1, v.v1};
        std::memcpy(p, coordinates, 8 * static_cast<size_t>(sets));
        p += 8 * sets;
    }
    return bytes;
}

bool readBackBuffer(IDirect3DDevice8* device, Frame& out, Calls& calls) {
    D3DSURFACE_DESC desc{};
    const backbuffer::Read read = backbuffer::readBackBuffer(device, out.pixels, &desc);
    out.width = static_cast<int>(desc.Width);
    out.height = static_cast<int>(desc.Height);
    return read.ok() || calls.ok(read.result, read.call);  // the layer's last refusal names why
}

}  // namespace

bool loadImage(const std::string& path, Frame& out, std::string& error) {
    std::vector<uint8_t> bytes;
    d3dx8::DecodedImage image;
    if (d3dx8::readImageFile(path.c_str(), bytes) != d3dx8::DecodeResult::Ok) {
        error = path + ": cannot be read";
        return false;
    }
    if (d3dx8::decodeImage(bytes, image) != d3dx8::DecodeResult::Ok) {
        error = path + ": cannot be decoded";
        return false;
    }
    out.width = static_cast<int>(image.pixels.width);
    out.height = static_cast<int>(image.pixels.height);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (uint32_t y = 0; y < image.pixels.height; ++y)
        for (uint32_t x = 0; x < image.pixels.width; ++x) {
            const uint8_t* t = image.pixels.at(x, y);
            // The decoder's texel is read as red, green, blue, alpha bytes and repacked: 10, 20,
            // 30, 255 becomes 0xFF0A141E.
            out.pixels[static_cast<size_t>(y) * out.width + x] = argb(t[3], t[0], t[1], t[2]);
        }
    return true;
}

bool renderScene(const Scene& s, const std::string& sceneFolder, Frame& out, std::string& error) {
    Calls calls(error);

    // 1. The window, the Direct3D object, the display mode and the device.
    window::MemoryWindow window(s.width, s.height);
    // Declared before the device, texture and vertex buffer, so it is destroyed after them: locals
    // go in reverse order, and the window outlives them all.
    Held<IDirect3D8> d3d;
    d3d.p = Direct3DCreate8(D3D_SDK_VERSION);
    // Direct3DCreate8 returns a pointer and no result code, so E_FAIL stands in to give `error`
    // the usual wording. The call to ok returns false here.
    if (!d3d.p) return calls.ok(E_FAIL, "Direct3DCreate8");
    D3DDISPLAYMODE mode{};
    if (!calls.ok(d3d.p->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), "GetAdapterDisplayMode",
                  d3d.p))
        return false;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = static_cast<UINT>(s.width);
    pp.BackBufferHeight = static_cast<UINT>(s.height);
    pp.BackBufferFormat = mode.Format;
    pp.BackBufferCount = 1;
    // With DISCARD the back buffer's contents are undefined after Present, which is why the frame
    // is read before it at the end.
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    // Supplies the depth surface that Clear with D3DCLEAR_ZBUFFER and the depth test need.
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    Held<IDirect3DDevice8> device;
    if (!calls.ok(d3d.p->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.handle(),
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device.p),
                  "CreateDevice", d3d.p))
        return false;
    IDirect3DDevice8* dev = device.p;

    // 2. The texture: a file's gets the full chain of 2 x 2 boxes, a generated one its own levels.
    Held<IDirect3DTexture8> texture;
    if (s.texture != TextureKind::None) {
        TexelLevels texels;
        if (s.texture == TextureKind::File) {
            if (!bmpTexture(sceneFolder + "/" + s.texturePath, texels, error)) return false;
        } else {
            if (rawTextureFormat(s.textureName) != D3DFMT_UNKNOWN) {
                if (!rawTexture(s.textureName, sceneFolder + "/../assets", texels, error))
                    return false;
            } else {
                generatedTexture(s.textureName, texels);
            }
        }
        // A file texture asks for the full chain, which boxLevels has filled; the generated and
        // raw ones keep their own number of levels.
        if (!uploadTexture(dev, texels, s.texture == TextureKind::File, texture, calls))
            return false;
    }

    // 3. One vertex buffer with every vertex in file order.
    UINT stride = 0;
    const std::vector<uint8_t> bytes = vertexBytes(s, stride);
    Held<IDirect3DVertexBuffer8> vb;
    if (!calls.ok(dev->CreateVertexBuffer(static_cast<UINT>(bytes.size()), 0, s.fvf,
                                          D3DPOOL_DEFAULT, &vb.p),
                  "CreateVertexBuffer", dev))
        return false;
    BYTE* data = nullptr;
    // Locks the whole buffer. The parser insists on at least one primitive with all its vertices,
    // so the size is not zero for a parsed scene.
    if (!calls.ok(vb.p->Lock(0, static_cast<UINT>(bytes.size()), &data, 0),
                  "IDirect3DVertexBuffer8::Lock", vb.p))
        return false;
    std::memcpy(data, bytes.data(), bytes.size());
    if (!calls.ok(vb.p->Unlock(), "IDirect3DVertexBuffer8::Unlock", vb.p)) return false;

    // 4. Transforms, Clear, stream, vertex format, lighting, the scene.
    D3DXMATRIX view, projection, world;
    const D3DXVECTOR3 eye(s.eye[0], s.eye[1], s.eye[2]), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, s.fovY, s.aspect, s.zNear, s.zFar);
    D3DXMatrixIdentity(&world);
    if (!calls.ok(dev->SetTransform(D3DTS_VIEW, &view), "SetTransform(VIEW)", dev) ||
        !calls.ok(dev->SetTransform(D3DTS_PROJECTION, &projection), "SetTransform(PROJECTION)",
                  dev) ||
        !calls.ok(dev->SetTransform(D3DTS_WORLD, &world), "SetTransform(WORLD)", dev))
        return false;
    const D3DCOLOR clear =
        0xFF000000u | uint32_t{s.clearRed} << 16 | uint32_t{s.clearGreen} << 8 | s.clearBlue;
    // With 'noz' the depth buffer is left out of this first Clear, and its starting contents are
    // then not set by the scene's clear line.
    const DWORD clearFlags = D3DCLEAR_TARGET | (s.clearDepth ? D3DCLEAR_ZBUFFER : 0);
    // Comes before SetViewport on purpose: Clear is limited to the current viewport, and the
    // default one covers the whole target. After a smaller viewport the rest of the frame would
    // stay uncleared.
    if (!calls.ok(dev->Clear(0, nullptr, clearFlags, clear, s.clearZ, 0), "Clear", dev))
        return false;
    // The viewport line's SetViewport, then each clearrect line's Clear, in file order.
    if (s.hasViewport) {
        const D3DVIEWPORT8 vp{s.viewport.x,      s.viewport.y,    s.viewport.width,
                              s.viewport.height, s.viewport.minZ, s.viewport.maxZ};
        if (!calls.ok(dev->SetViewport(&vp), "SetViewport", dev)) return false;
    }
    for (const ClearRect& c : s.clearRects) {
        const D3DCOLOR colour =
            0xFF000000u | uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
        // A line without rectangles passes a count of 0 and a null pointer, which clears the whole
        // viewport. With rectangles, Direct3D clips them to the viewport set just above.
        if (!calls.ok(
                dev->Clear(static_cast<DWORD>(c.rects.size()),
                           c.rects.empty() ? nullptr : c.rects.data(), c.flags, colour, c.depth, 0),
                "Clear(clearrect line)", dev))
            return false;
    }
    // In Direct3D 8 SetVertexShader takes a vertex format code for the fixed pipeline. Lighting is
    // on by default, and these vertices have no normals, so it is turned off to let their own
    // colours through.
    if (!calls.ok(dev->SetStreamSource(0, vb.p, stride), "SetStreamSource", dev) ||
        !calls.ok(dev->SetVertexShader(s.fvf), "SetVertexShader", dev) ||
        !calls.ok(dev->SetRenderState(D3DRS_LIGHTING, FALSE), "SetRenderState(LIGHTING)", dev) ||
        !calls.ok(dev->SetTransform(D3DTS_WORLD, &world), "SetTransform(WORLD)", dev) ||
        !calls.ok(dev->BeginScene(), "BeginScene", dev))
        return false;

    // 5. Stage 0, then the tss lines, then the rs lines, each in file order.
    static const D3DTEXTURESTAGESTATETYPE kStage[6] = {D3DTSS_COLOROP,   D3DTSS_COLORARG1,
                                                       D3DTSS_COLORARG2, D3DTSS_ALPHAOP,
                                                       D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    // The six values of a stage line follow the order of kStage. Without that line, colour comes
    // from the texture alone and the alpha stage is disabled.
    if (s.hasStage) {
        for (int i = 0; i < 6; ++i)
            if (!calls.ok(dev->SetTextureStageState(0, kStage[i], s.stage[i]),
                          "SetTextureStageState(stage line)", dev))
                return false;
    } else if (!calls.ok(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1),
                         "SetTextureStageState", dev) ||
               !calls.ok(dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                         "SetTextureStageState", dev) ||
               !calls.ok(dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
                         "SetTextureStageState", dev)) {
        return false;
    }
    // Set after the stage values, so a tss line for the same state wins. The built name lives
    // until the whole condition is evaluated, and ok copies it into the error text.
    for (const auto& [state, value] : s.stageStates)
        if (!calls.ok(
                dev->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value),
                ("SetTextureStageState(" + std::to_string(state) + ")").c_str(), dev))
            return false;
    for (const auto& [state, value] : s.renderStates)
        if (!calls.ok(dev->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value),
                      ("SetRenderState(" + std::to_string(state) + ")").c_str(), dev))
            return false;

    // 6. Each primitive with the fill mode, culling and texture its flags select.
    for (const Primitive& p : s.primitives) {
        // Wireframe wins when both fill flags are set. Below, kCullCcw likewise wins over kCullCw
        // because it is tested last.
        DWORD fill = (p.flags & kWireframe)   ? D3DFILL_WIREFRAME
                     : (p.flags & kPointFill) ? D3DFILL_POINT
                                              : D3DFILL_SOLID;
        DWORD cull = D3DCULL_NONE;
        if (p.flags & kCullCw) cull = D3DCULL_CW;
        if (p.flags & kCullCcw) cull = D3DCULL_CCW;
        // Null for an untextured primitive, and also for a textured one in a scene whose texture
        // is NONE, since `texture` was then not filled.
        IDirect3DBaseTexture8* bound = (p.flags & kTextured) ? texture.p : nullptr;
        // Mode 2 overrides the fill and the texture for the whole scene but keeps the culling the
        // flags chose.
        if (s.mode == 2) {
            bound = nullptr;
            fill = D3DFILL_WIREFRAME;
        }
        // Device state persists between draws, so fill, culling and texture are set again for each
        // primitive; otherwise one would inherit the settings of the primitive before it.
        if (!calls.ok(dev->SetRenderState(D3DRS_FILLMODE, fill), "SetRenderState(FILLMODE)", dev) ||
            !calls.ok(dev->SetRenderState(D3DRS_CULLMODE, cull), "SetRenderState(CULLMODE)", dev) ||
            !calls.ok(dev->SetTexture(0, bound), "SetTexture", dev) ||
            !calls.ok(dev->DrawPrimitive(p.type, p.firstVertex, p.count), "DrawPrimitive", dev))
            return false;
    }

    // 7. The end of the scene, the back buffer read, Present.
    if (!calls.ok(dev->EndScene(), "EndScene", dev) || !readBackBuffer(dev, out, calls) ||
        !calls.ok(dev->Present(nullptr, nullptr, nullptr, nullptr), "Present", dev))
        return false;
    // The device holds a reference to a bound texture. Unbinding drops it before the holders
    // release the texture and then the device. A refusal here fails the scene even though the
    // frame was already read.
    return calls.ok(dev->SetTexture(0, nullptr), "SetTexture(0, NULL)", dev);
}

}  // namespace conformance
