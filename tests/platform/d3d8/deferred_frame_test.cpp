// The deferred frame through the device: the same frames at every thread count and band
// height, the pixels in place at each point that needs them, lazy clears read back, and state
// changed between draws taking effect.
//
// Geometry: identity World, View and Projection, so a vertex's x and y are normalised device
// coordinates and the viewport maps them to sx = (1 + x) * W / 2, sy = (1 - y) * H / 2 with
// pixel centres at integers. A quad meant to cover the pixels [x0, x1) x [y0, y1) has its edges
// half a pixel outside those centres (x0 - 0.5 .. x1 - 0.5), so no centre lies on an edge and
// the covered pixels follow from the rectangle alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "d3d8/frame_options.h"
#include "d3dx8.h"
#include "device_fixture.h"

namespace {

using d3d8test::PrintTo;

constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Vertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

int allThreads() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// A device on its own MemoryWindow, made with the given frame options (restored afterwards), and
// the few calls the tests draw with.
class Rig {
public:
    Rig(int width, int height, d3d8::FrameOptions options)
        : width_(width), height_(height), window_(width, height) {
        d3d8::setFrameOptions(options);
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = d3d8test::windowedParams();
        const HRESULT hr =
            d3d_ ? d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_.handle(),
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device_)
                 : E_FAIL;
        d3d8::setFrameOptions({});
        EXPECT_EQ(hr, D3D_OK);
        if (!device_) return;
        EXPECT_EQ(device_->CreateVertexBuffer(kVertices * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf,
                                              D3DPOOL_DEFAULT, &vb_),
                  D3D_OK);
        device_->SetStreamSource(0, vb_, sizeof(Vertex));
        device_->SetVertexShader(kFvf);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    ~Rig() {
        if (vb_) vb_->Release();
        if (device_) {
            EXPECT_EQ(device_->Release(), 0u);
        }
        if (d3d_) d3d_->Release();
    }

    IDirect3DDevice8* device() const { return device_; }
    window::MemoryWindow& window() { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Pixel-centre coordinates to normalised device coordinates.
    float ndcX(double px) const { return static_cast<float>(px / (width_ / 2.0) - 1.0); }
    float ndcY(double py) const { return static_cast<float>(1.0 - py / (height_ / 2.0)); }

    // The four corners (strip order) of a quad over the pixels [x0, x1) x [y0, y1).
    std::vector<Vertex> quad(int x0, int y0, int x1, int y1, float z, D3DCOLOR color) const {
        const float l = ndcX(x0 - 0.5), r = ndcX(x1 - 0.5), t = ndcY(y0 - 0.5), b = ndcY(y1 - 0.5);
        return {{l, b, z, color, 0, 1},
                {l, t, z, color, 0, 0},
                {r, b, z, color, 1, 1},
                {r, t, z, color, 1, 0}};
    }

    // Writes the vertices at the start of the buffer (locking it while earlier draws are still
    // binned) and draws them.
    void draw(D3DPRIMITIVETYPE type, const std::vector<Vertex>& v, UINT count) {
        BYTE* data = nullptr;
        ASSERT_EQ(vb_->Lock(0, static_cast<UINT>(v.size() * sizeof(Vertex)), &data, 0), D3D_OK);
        std::memcpy(data, v.data(), v.size() * sizeof(Vertex));
        ASSERT_EQ(vb_->Unlock(), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitive(type, 0, count), D3D_OK);
    }
    void fill(int x0, int y0, int x1, int y1, float z, D3DCOLOR color) {
        draw(D3DPT_TRIANGLESTRIP, quad(x0, y0, x1, y1, z, color), 2);
    }

    // A texture whose every texel is `argb` (X8R8G8B8, one level).
    IDirect3DTexture8* solidTexture(int size, D3DCOLOR argb) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(device_->CreateTexture(size, size, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t),
                  D3D_OK);
        if (t) paint(t, [argb](int, int) { return argb; });
        return t;
    }
    template <class Texel>
    static void paint(IDirect3DTexture8* t, Texel texel) {
        D3DSURFACE_DESC desc{};
        t->GetLevelDesc(0, &desc);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT j = 0; j < desc.Height; ++j)
            for (UINT i = 0; i < desc.Width; ++i)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) +
                                            j * locked.Pitch)[i] =
                    texel(static_cast<int>(i), static_cast<int>(j));
        ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    }

    void textured(IDirect3DTexture8* t) {
        device_->SetTexture(0, t);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, t ? D3DTOP_SELECTARG1 : D3DTOP_SELECTARG2);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }

    uint32_t shown(int x, int y) const { return window_.pixel(x, y) & 0xffffffu; }

private:
    static constexpr UINT kVertices = 4096;
    int width_, height_;
    window::MemoryWindow window_;
    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    IDirect3DVertexBuffer8* vb_ = nullptr;
};

// --- the same frames whatever the threads and bands -----------------------------------------

// What a scene leaves: the presented frame, and the back and depth buffers read after it.
struct Frames {
    std::vector<uint32_t> shown, back;
    std::vector<uint16_t> depth;
};

// Presents, reads the frame back three ways, and lets the scene's texture go.
void endScene(Rig& rig, IDirect3DTexture8* texture, Frames& out) {
    IDirect3DDevice8* d = rig.device();
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    out.shown = rig.window().pixels();
    out.back = d3d8test::readBackBuffer(d);
    out.depth = d3d8test::readDepthBuffer(d);
    d->SetTexture(0, nullptr);
    texture->Release();
}

// The demo scene: the program's camera and projection on a textured square, a white clear.
void demoScene(Rig& rig, Frames& out) {
    IDirect3DDevice8* d = rig.device();
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(d->CreateTexture(256, 256, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    Rig::paint(t, [](int i, int j) { return 0xff000055u | uint32_t(i) << 16 | uint32_t(j) << 8; });
    D3DXMATRIX view, projection;
    D3DXVECTOR3 eye(0, 0, -4), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, float(rig.width()) / float(rig.height()),
                               0.1f, 1000.0f);
    d->SetTransform(D3DTS_VIEW, &view);
    d->SetTransform(D3DTS_PROJECTION, &projection);
    rig.textured(t);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xffffffff, 1.0f, 0),
              D3D_OK);
    d->BeginScene();
    rig.draw(D3DPT_TRIANGLESTRIP,
             {{-1, -1, 0, 0xffffffff, 0, 0},
              {-1, 1, 0, 0xffffffff, 0, 1},
              {1, -1, 0, 0xffffffff, 1, 0},
              {1, 1, 0, 0xffffffff, 1, 1}},
             2);
    d->EndScene();
    endScene(rig, t, out);
}

// Deterministic numbers for the busy scene.
struct Lcg {
    uint32_t s;
    uint32_t next() { return s = s * 1664525u + 1013904223u; }
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }  // [0, 1)
    float ndc() { return unit() * 2.4f - 1.2f; }  // a little past the edges
};

// Many overlapping triangles in every fill mode, blending, depth functions, lines, points,
// partial clears, a texture changed mid-frame and the back buffer read and written mid-frame.
void busyScene(Rig& rig, Frames& out) {
    IDirect3DDevice8* d = rig.device();
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(d->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    Rig::paint(t, [](int i, int j) {
        return uint32_t((i * 4) << 24 | (j * 4) << 16 | (i ^ j) << 10 | 0x40);
    });
    Lcg r{12345};
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff203040, 1.0f, 0),
              D3D_OK);
    d->BeginScene();
    for (int round = 0; round < 24; ++round) {
        // A state of its own for each round.
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, round % 3 == 1);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_ZFUNC, round % 4 == 2 ? D3DCMP_GREATER : D3DCMP_LESSEQUAL);
        d->SetRenderState(D3DRS_ZWRITEENABLE, round % 5 != 3);
        d->SetRenderState(D3DRS_FILLMODE, round % 7 == 5 ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
        d->SetRenderState(D3DRS_SHADEMODE, round % 2 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
        rig.textured(round % 3 == 0 ? t : nullptr);
        d->SetTextureStageState(0, D3DTSS_MAGFILTER,
                                round % 6 == 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT);

        std::vector<Vertex> v;
        for (int i = 0; i < 60; ++i)
            v.push_back(
                {r.ndc(), r.ndc(), r.unit(), r.next() | 0x20000000u, r.unit() * 3, r.unit() * 3});
        rig.draw(D3DPT_TRIANGLELIST, v, 20);
        rig.draw(round % 2 ? D3DPT_LINESTRIP : D3DPT_LINELIST, v, round % 2 ? 40 : 20);
        rig.draw(D3DPT_POINTLIST, v, 60);
        rig.draw(D3DPT_TRIANGLEFAN, v, 12);

        if (round % 5 == 4) {  // a partial clear, colour or depth
            const D3DRECT rect{LONG(r.next() % 200), LONG(r.next() % 150), LONG(r.next() % 260),
                               LONG(r.next() % 200)};
            ASSERT_EQ(d->Clear(1, &rect, round % 2 ? D3DCLEAR_TARGET : D3DCLEAR_ZBUFFER, r.next(),
                               r.unit(), 0),
                      D3D_OK);
        }
        if (round == 9) {  // the texture repainted while draws that read it are binned
            Rig::paint(t,
                       [](int i, int j) { return uint32_t(0x80000000u | (i * 4) << 8 | j * 4); });
        }
        if (round == 15) {  // the back buffer read and written mid-frame
            std::vector<uint32_t> back = d3d8test::readBackBuffer(d);
            for (uint32_t& p : back) p ^= 0x00ff00ffu;
            d3d8test::writeBackBuffer(d, back, static_cast<UINT>(rig.width()));
        }
    }
    d->EndScene();
    endScene(rig, t, out);
}

struct SceneRow {
    const char* name;
    void (*scene)(Rig&, Frames&);
    int width, height;
};

struct SplitRow {
    const char* name;
    int threads;  // 0: all
    int bandRows;
    int maxCommands = 0;  // 0: the default store; a small one draws the frame in many lists
};

class SameFrames : public ::testing::TestWithParam<std::tuple<SceneRow, SplitRow>> {};

// The reference: one thread and one band as tall as any target, which draws every command over
// the whole scissor in submission order, as drawing at once does.
TEST_P(SameFrames, AsOneThreadWithOneBand) {
    const auto& [scene, split] = GetParam();
    Frames reference, deferred;
    {
        Rig rig(scene.width, scene.height, {1, 16384});
        ASSERT_NE(rig.device(), nullptr);
        scene.scene(rig, reference);
    }
    {
        Rig rig(scene.width, scene.height,
                {split.threads ? split.threads : allThreads(), split.bandRows, split.maxCommands});
        ASSERT_NE(rig.device(), nullptr);
        scene.scene(rig, deferred);
    }
    ASSERT_EQ(reference.shown.size(), size_t(scene.width) * scene.height);
    EXPECT_TRUE(reference.shown == deferred.shown) << "the presented frames differ";
    EXPECT_TRUE(reference.back == deferred.back) << "the back buffers differ";
    EXPECT_TRUE(reference.depth == deferred.depth) << "the depth buffers differ";
}

INSTANTIATE_TEST_SUITE_P(
    Splits, SameFrames,
    ::testing::Combine(::testing::Values(SceneRow{"Demo870x640", demoScene, 870, 640},
                                         SceneRow{"Busy257x193", busyScene, 257, 193}),
                       ::testing::Values(SplitRow{"OneThreadBands8", 1, 8},
                                         SplitRow{"TwoThreadsBands8", 2, 8},
                                         SplitRow{"TwoThreadsBands64", 2, 64},
                                         SplitRow{"AllThreadsBands8", 0, 8},
                                         SplitRow{"AllThreadsBands64", 0, 64},
                                         SplitRow{"AllThreadsOneRowBands", 0, 1},
                                         // The busy scene's ~2,900 commands in lists of 64,
                                         // each drawn while the next is binned, across the
                                         // texture and back-buffer locks.
                                         SplitRow{"OneThreadCommandLists64", 1, 8, 64},
                                         SplitRow{"TwoThreadsCommandLists64", 2, 8, 64},
                                         SplitRow{"AllThreadsCommandLists64", 0, 8, 64})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// --- the pixels at each point that needs them ------------------------------------------------

// Every case: a black clear at depth 1, then a red quad over [8, 24) x [4, 20) at z = 0.25 (D16
// round(0.25 * 65535) = 16384), left binned; then the case's action and its read-back.
constexpr int kQx0 = 8, kQy0 = 4, kQx1 = 24, kQy1 = 20;
constexpr uint16_t kQuadDepth = 16384;

enum class ReadBy { Window, BackBuffer, Depth };

struct FlushRow {
    const char* name;
    // What happens once the quad is binned: may draw with a texture it makes, or change what
    // the draw read; writes the texture colour expected inside the quad, if any, to *inside.
    void (*act)(Rig&, uint32_t* inside);
    ReadBy read;
};

void presentOnly(Rig& rig, uint32_t*) {
    ASSERT_EQ(rig.device()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

void nothing(Rig&, uint32_t*) {}

// The red quad redrawn with a green texture, then the texture repainted blue through a lock:
// the binned draw still shows green.
void textureRepainted(Rig& rig, uint32_t* inside) {
    IDirect3DTexture8* t = rig.solidTexture(8, 0xff00ff00);
    rig.textured(t);
    rig.fill(kQx0, kQy0, kQx1, kQy1, 0.25f, 0xffff0000);
    Rig::paint(t, [](int, int) { return 0xff0000ffu; });
    *inside = 0x00ff00;
    presentOnly(rig, inside);
    rig.device()->SetTexture(0, nullptr);
    t->Release();
}

// The same, but the texture unbound and released by the application at once: the binned draw
// keeps it alive (by a binding reference, as a bound stage does) until it is drawn.
void textureReleased(Rig& rig, uint32_t* inside) {
    IDirect3DTexture8* t = rig.solidTexture(8, 0xff00ff00);
    rig.textured(t);
    rig.fill(kQx0, kQy0, kQx1, kQy1, 0.25f, 0xffff0000);
    rig.device()->SetTexture(0, nullptr);
    t->Release();
    *inside = 0x00ff00;
    presentOnly(rig, inside);
}

// The vertex buffer rewritten with a quad elsewhere, not drawn: the binned draw keeps its place.
void verticesRewritten(Rig& rig, uint32_t* inside) {
    IDirect3DVertexBuffer8* vb = nullptr;
    UINT stride = 0;
    ASSERT_EQ(rig.device()->GetStreamSource(0, &vb, &stride), D3D_OK);
    const std::vector<Vertex> elsewhere = rig.quad(40, 30, 60, 44, 0.25f, 0xff00ff00);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, elsewhere.data(), elsewhere.size() * sizeof(Vertex));
    vb->Unlock();
    vb->Release();
    presentOnly(rig, inside);
}

class FlushPoints : public ::testing::TestWithParam<FlushRow> {};

TEST_P(FlushPoints, ShowTheBinnedDraws) {
    const FlushRow& row = GetParam();
    const long liveBefore = d3d8::liveObjects();
    {
        Rig rig(64, 48, {allThreads(), 8});
        IDirect3DDevice8* d = rig.device();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0),
                  D3D_OK);
        ASSERT_EQ(d->BeginScene(), D3D_OK);
        rig.fill(kQx0, kQy0, kQx1, kQy1, 0.25f, 0xffff0000);
        uint32_t inside = 0xff0000;
        row.act(rig, &inside);
        ASSERT_EQ(d->EndScene(), D3D_OK);

        std::vector<uint32_t> colour;
        std::vector<uint16_t> depth;
        if (row.read == ReadBy::Window) colour = rig.window().pixels();
        if (row.read == ReadBy::BackBuffer) colour = d3d8test::readBackBuffer(d);
        if (row.read == ReadBy::Depth) depth = d3d8test::readDepthBuffer(d);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool in = x >= kQx0 && x < kQx1 && y >= kQy0 && y < kQy1;
                const size_t i = size_t(y) * 64 + x;
                if (row.read == ReadBy::Depth) {
                    ASSERT_EQ(depth[i], in ? kQuadDepth : 65535) << "at " << x << ", " << y;
                } else {
                    ASSERT_EQ(colour[i] & 0xffffffu, in ? inside : 0u) << "at " << x << ", " << y;
                }
            }
    }
    EXPECT_EQ(d3d8::liveObjects(), liveBefore) << "objects left alive (a leak) or freed twice";
}

INSTANTIATE_TEST_SUITE_P(
    Points, FlushPoints,
    ::testing::Values(FlushRow{"Present", presentOnly, ReadBy::Window},
                      FlushRow{"BackBufferLock", nothing, ReadBy::BackBuffer},
                      FlushRow{"DepthLock", nothing, ReadBy::Depth},
                      FlushRow{"TextureLockedAfterTheDraw", textureRepainted, ReadBy::Window},
                      FlushRow{"TextureReleasedAfterTheDraw", textureReleased, ReadBy::Window},
                      FlushRow{"VertexBufferLockedAfterTheDraw", verticesRewritten,
                               ReadBy::Window}),
    [](const auto& info) { return std::string(info.param.name); });

// --- frames drawn onto the window --------------------------------------------------------------

// A frame: the clear in black, a quad in `color` over [x0, x1) x [4, 12), presented.
void presentFrame(Rig& rig, int x0, int x1, uint32_t color) {
    IDirect3DDevice8* d = rig.device();
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(d->BeginScene(), D3D_OK);
    rig.fill(x0, 4, x1, 12, 0.5f, color);
    ASSERT_EQ(d->EndScene(), D3D_OK);
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Every pixel of the 64 x 48 window: `color` inside [x0, x1) x [4, 12), black elsewhere.
void expectShown(const window::MemoryWindow& shown, int x0, int x1, uint32_t color) {
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool in = x >= x0 && x < x1 && y >= 4 && y < 12;
            ASSERT_EQ(shown.pixel(x, y) & 0xffffffu, in ? color : 0u) << "at " << x << ", " << y;
        }
}
void expectShown(Rig& rig, int x0, int x1, uint32_t color) {
    expectShown(rig.window(), x0, x1, color);
}

// A frame that begins with a Clear of the whole back buffer is drawn straight onto the window
// at Present: the window shows all of it, its clear included, frame after frame, at any thread
// count.
TEST(PresentedFrames, EachIsShownWhole) {
    for (int threads : {1, 2, allThreads()}) {
        Rig rig(64, 48, {threads, 8});
        ASSERT_NE(rig.device(), nullptr);
        presentFrame(rig, 4, 12, 0xffff0000);
        expectShown(rig, 4, 12, 0xff0000);
        presentFrame(rig, 20, 28, 0xff00ff00);
        expectShown(rig, 20, 28, 0x00ff00);
        presentFrame(rig, 36, 44, 0xff0000ff);
        expectShown(rig, 36, 44, 0x0000ff);
    }
}

// Pixels written through a lock of the back buffer between two presents are shown by the
// second, though nothing was drawn: a Present with nothing left to draw copies the back
// buffer.
TEST(PresentedFrames, BackBufferWrittenThroughALockIsShown) {
    Rig rig(64, 48, {allThreads(), 8});
    IDirect3DDevice8* d = rig.device();
    ASSERT_NE(d, nullptr);
    presentFrame(rig, 4, 12, 0xffff0000);
    presentFrame(rig, 4, 12, 0xffff0000);  // drawn onto the window
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                x >= 20 && x < 28 && y >= 4 && y < 12 ? 0xff00ff00u : 0xff000000u;
    ASSERT_EQ(back->UnlockRect(), D3D_OK);
    back->Release();
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    expectShown(rig, 20, 28, 0x00ff00);
}

// The frame drawn onto the device's window, then presented again onto another window with
// nothing drawn in between: the other window shows the same frame, from the back buffer, whose
// frame a lock had drawn before the first Present.
TEST(PresentedFrames, PresentedAgainOntoAnotherWindowShowsTheFrame) {
    Rig rig(64, 48, {allThreads(), 8});
    IDirect3DDevice8* d = rig.device();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(d->BeginScene(), D3D_OK);
    rig.fill(4, 4, 12, 12, 0.5f, 0xffff0000);
    ASSERT_EQ(d->EndScene(), D3D_OK);
    ASSERT_EQ(d3d8test::readBackBuffer(d)[6 * 64 + 6] & 0xffffffu, 0xff0000u);  // drawn now
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    expectShown(rig, 4, 12, 0xff0000);
    window::MemoryWindow other(64, 48);
    ASSERT_EQ(d->Present(nullptr, nullptr, other.handle(), nullptr), D3D_OK);
    expectShown(other, 4, 12, 0xff0000);
}

// Freeing the device with draws binned (one reading a texture the application has already
// released) draws nothing anyone sees, and frees every object.
TEST(DeviceReleased, WithDrawsBinnedFreesEverything) {
    const long liveBefore = d3d8::liveObjects();
    {
        Rig rig(64, 48, {allThreads(), 8});
        ASSERT_NE(rig.device(), nullptr);
        IDirect3DTexture8* t = rig.solidTexture(8, 0xff00ff00);
        rig.textured(t);
        rig.device()->BeginScene();
        rig.fill(0, 0, 64, 48, 0.5f, 0xffff0000);
        rig.device()->SetTexture(0, nullptr);
        t->Release();
        rig.device()->EndScene();
    }
    EXPECT_EQ(d3d8::liveObjects(), liveBefore);
}

// --- lazy clears ----------------------------------------------------------------------------

struct ClearRow {
    const char* name;
    DWORD count;  // 0: the whole viewport
    D3DRECT rect;
    DWORD flags;
};

class LazyClears : public ::testing::TestWithParam<ClearRow> {};

// A clear of the whole target to grey at depth 1, then the case's clear to 0xFF123456 at depth
// 0.25 (D16 16384), read back through locks before anything else needs the pixels.
TEST_P(LazyClears, ReadBackAsCleared) {
    const ClearRow& row = GetParam();
    Rig rig(64, 48, {allThreads(), 8});
    IDirect3DDevice8* d = rig.device();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff808080, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(d->Clear(row.count, row.count ? &row.rect : nullptr, row.flags, 0xff123456, 0.25f, 0),
              D3D_OK);
    const std::vector<uint32_t> colour = d3d8test::readBackBuffer(d);
    const std::vector<uint16_t> depth = d3d8test::readDepthBuffer(d);
    ASSERT_EQ(colour.size(), 64u * 48u);
    ASSERT_EQ(depth.size(), 64u * 48u);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool in = row.count == 0 || (x >= row.rect.x1 && x < row.rect.x2 &&
                                               y >= row.rect.y1 && y < row.rect.y2);
            const size_t i = size_t(y) * 64 + x;
            ASSERT_EQ(colour[i], in && (row.flags & D3DCLEAR_TARGET) ? 0xff123456u : 0xff808080u)
                << x << ", " << y;
            ASSERT_EQ(depth[i], in && (row.flags & D3DCLEAR_ZBUFFER) ? 16384 : 65535)
                << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Clears, LazyClears,
    ::testing::Values(
        ClearRow{"WholeColourAndDepth", 0, {}, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER},
        ClearRow{"WholeColour", 0, {}, D3DCLEAR_TARGET},
        ClearRow{"WholeDepth", 0, {}, D3DCLEAR_ZBUFFER},
        // Across band edges (bands of 8 rows), and one inside a single band.
        ClearRow{"RectangleOverBands", 1, {5, 3, 41, 30}, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER},
        ClearRow{"RectangleInOneBand", 1, {10, 9, 20, 15}, D3DCLEAR_TARGET},
        ClearRow{"RectanglePastTheTarget", 1, {50, 40, 900, 900}, D3DCLEAR_ZBUFFER}),
    [](const auto& info) { return std::string(info.param.name); });

// --- state changed between draws ------------------------------------------------------------

// A red quad over [4, 12) x [4, 12), the case's change, then a blue quad over [20, 28) x [4,
// 12); probe (x, y) must show the second draw's colour `second`, and (6, 6) the first's red.
struct ChangeRow {
    const char* name;
    void (*before)(Rig&);
    void (*change)(Rig&);
    int probeX, probeY;
    uint32_t first, second;
};

IDirect3DTexture8* greenTexture = nullptr;
IDirect3DTexture8* blueTexture = nullptr;

void diffuseOnly(Rig& rig) { rig.textured(nullptr); }
void greenTextured(Rig& rig) { rig.textured(greenTexture); }
void tfactorRed(Rig& rig) {
    rig.device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    rig.device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    rig.device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0xffff0000);
}

void moveWorld(Rig& rig) {  // 8 pixels right: 8 / 32 of the NDC half-width
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 0.25f, 0.0f, 0.0f);
    rig.device()->SetTransform(D3DTS_WORLD, &m);
}
void rightHalfViewport(Rig& rig) {
    const D3DVIEWPORT8 vp{32, 0, 32, 48, 0.0f, 1.0f};
    rig.device()->SetViewport(&vp);
}
void tfactorGreen(Rig& rig) { rig.device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff00ff00); }
void selectTfactor(Rig& rig) {
    rig.device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff00ff00);
    rig.device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    rig.device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
}
// MULTIPLYADD(TFACTOR + DIFFUSE * TFACTOR), green TFACTOR: the blue quad comes out green
// (0 + 255 * 0 in blue); with the third argument left at CURRENT it would stay blue.
void multiplyAddOnTfactor(Rig& rig) {
    rig.device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff00ff00);
    rig.device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
    rig.device()->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    rig.device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    rig.device()->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
}
void blueTextured(Rig& rig) { rig.device()->SetTexture(0, blueTexture); }
void noDiffuseInTheFormat(Rig& rig) {
    rig.device()->SetVertexShader(D3DFVF_XYZ);
}  // diffuse reads white
void wireframe(Rig& rig) { rig.device()->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME); }

class StateChanges : public ::testing::TestWithParam<ChangeRow> {};

TEST_P(StateChanges, TakeEffectAtTheNextDraw) {
    const ChangeRow& row = GetParam();
    Rig rig(64, 48, {allThreads(), 8});
    IDirect3DDevice8* d = rig.device();
    ASSERT_NE(d, nullptr);
    greenTexture = rig.solidTexture(8, 0xff00ff00);
    blueTexture = rig.solidTexture(8, 0xff0000ff);
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0),
              D3D_OK);
    d->BeginScene();
    row.before(rig);
    rig.fill(4, 4, 12, 12, 0.5f, 0xffff0000);
    row.change(rig);
    rig.fill(20, 4, 28, 12, 0.5f, 0xff0000ff);
    d->EndScene();
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(rig.shown(6, 6), row.first);
    EXPECT_EQ(rig.shown(row.probeX, row.probeY), row.second);
    d->SetTexture(0, nullptr);
    greenTexture->Release();
    blueTexture->Release();
}

// Where the second quad lands: its edges are at 19.5 and 27.5 (x), 3.5 and 11.5 (y).
//   World moved 8 pixels right: 27.5 .. 35.5, so column 30 is inside and 22 is not.
//   Viewport X 32, Width 32: sx = 32 + (1 + x) * 16 halves the distances from the left: the
//   edges at 32 + 19.5 / 2 = 41.75 and 32 + 27.5 / 2 = 45.75, columns 42 .. 45.
//   Wireframe: the outline and the strip's diagonal (19.5, 3.5) - (27.5, 11.5) only; (25, 6),
//   three rows off the diagonal and two pixels inside the outline, keeps the black clear.
INSTANTIATE_TEST_SUITE_P(
    Changes, StateChanges,
    ::testing::Values(
        ChangeRow{"WorldMoved", diffuseOnly, moveWorld, 30, 7, 0xff0000, 0x0000ff},
        ChangeRow{"WorldMovedLeavesTheOldPlace", diffuseOnly, moveWorld, 22, 7, 0xff0000, 0x000000},
        ChangeRow{"Viewport", diffuseOnly, rightHalfViewport, 43, 7, 0xff0000, 0x0000ff},
        ChangeRow{"RenderStateTextureFactor", tfactorRed, tfactorGreen, 23, 7, 0xff0000, 0x00ff00},
        ChangeRow{"StageColourOperation", diffuseOnly, selectTfactor, 23, 7, 0xff0000, 0x00ff00},
        ChangeRow{"StageThirdArgument", diffuseOnly, multiplyAddOnTfactor, 23, 7, 0xff0000,
                  0x00ff00},
        ChangeRow{"Texture", greenTextured, blueTextured, 23, 7, 0x00ff00, 0x0000ff},
        ChangeRow{"VertexFormat", diffuseOnly, noDiffuseInTheFormat, 23, 7, 0xff0000, 0xffffff},
        ChangeRow{"FillMode", diffuseOnly, wireframe, 25, 6, 0xff0000, 0x000000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
