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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <d3dx8.h>
#include "tests/platform/d3d8/demo_scene.h"
#include "tests/platform/d3d8/device_fixture.h"

namespace {

using d3d8test::PrintTo;

constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Vertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

int allThreads() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// The calls the tests draw with, on one device and the window it presents into: a vertex
// buffer rewritten for every draw, quads over whole pixels, solid textures.
class Painter {
public:
    Painter(IDirect3DDevice8* device, window::MemoryWindow& window)
        : width_(window.clientSize().width),
          height_(window.clientSize().height),
          window_(window),
          device_(device) {
        EXPECT_EQ(device_->CreateVertexBuffer(kVertices * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf,
                                              D3DPOOL_DEFAULT, &vb_),
                  D3D_OK);
        device_->SetStreamSource(0, vb_, sizeof(Vertex));
        device_->SetVertexShader(kFvf);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    ~Painter() {
        if (vb_) vb_->Release();
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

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
        if (t) d3d8test::fillTexture(t, [argb](int, int) { return argb; });
        return t;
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
    window::MemoryWindow& window_;
    IDirect3DDevice8* device_;
    IDirect3DVertexBuffer8* vb_ = nullptr;
};

// A device (DeviceTest's) drawing with the given frame options, a Painter on it, and the leak
// check of DeviceTest once the painter has let its buffer go.
class FrameTest : public d3d8test::DeviceTest {
protected:
    explicit FrameTest(const d3d8test::DeviceSettings& settings) : DeviceTest(settings) {}
    // The tests' usual device: 64 x 48, bands of 8 rows drawn on every thread.
    FrameTest() : FrameTest({.frame = {allThreads(), 8}}) {}

    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        painter.emplace(device, window);
    }
    void TearDown() override {
        painter.reset();
        DeviceTest::TearDown();
    }

    std::optional<Painter> painter;
};

// --- the same frames whatever the threads and bands -----------------------------------------

// What a scene leaves: the presented frame, and the back and depth buffers read after it.
struct Frames {
    std::vector<uint32_t> shown, back;
    std::vector<uint16_t> depth;
};

// Presents, reads the frame back three ways, and lets the scene's texture go.
void endScene(Painter& painter, IDirect3DTexture8* texture, Frames& out) {
    IDirect3DDevice8* d = painter.device();
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    out.shown = painter.window().pixels();
    out.back = d3d8test::readBackBuffer(d);
    out.depth = d3d8test::readDepthBuffer(d);
    d->SetTexture(0, nullptr);
    texture->Release();
}

// The demo scene: the program's camera and projection on a textured square, a white clear.
void demoScene(Painter& painter, Frames& out) {
    IDirect3DDevice8* d = painter.device();
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(d->CreateTexture(256, 256, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    d3d8test::fillTexture(
        t, [](int i, int j) { return 0xff000055u | uint32_t(i) << 16 | uint32_t(j) << 8; });
    d3d8test::setDemoCamera(d);
    painter.textured(t);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xffffffff, 1.0f, 0),
              D3D_OK);
    d->BeginScene();
    painter.draw(D3DPT_TRIANGLESTRIP,
                 {{-1, -1, 0, 0xffffffff, 0, 0},
                  {-1, 1, 0, 0xffffffff, 0, 1},
                  {1, -1, 0, 0xffffffff, 1, 0},
                  {1, 1, 0, 0xffffffff, 1, 1}},
                 2);
    d->EndScene();
    endScene(painter, t, out);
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
void busyScene(Painter& painter, Frames& out) {
    IDirect3DDevice8* d = painter.device();
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(d->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    d3d8test::fillTexture(t, [](int i, int j) {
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
        painter.textured(round % 3 == 0 ? t : nullptr);
        d->SetTextureStageState(0, D3DTSS_MAGFILTER,
                                round % 6 == 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT);

        std::vector<Vertex> v;
        for (int i = 0; i < 60; ++i)
            v.push_back(
                {r.ndc(), r.ndc(), r.unit(), r.next() | 0x20000000u, r.unit() * 3, r.unit() * 3});
        painter.draw(D3DPT_TRIANGLELIST, v, 20);
        painter.draw(round % 2 ? D3DPT_LINESTRIP : D3DPT_LINELIST, v, round % 2 ? 40 : 20);
        painter.draw(D3DPT_POINTLIST, v, 60);
        painter.draw(D3DPT_TRIANGLEFAN, v, 12);

        if (round % 5 == 4) {  // a partial clear, colour or depth
            const D3DRECT rect{LONG(r.next() % 200), LONG(r.next() % 150), LONG(r.next() % 260),
                               LONG(r.next() % 200)};
            ASSERT_EQ(d->Clear(1, &rect, round % 2 ? D3DCLEAR_TARGET : D3DCLEAR_ZBUFFER, r.next(),
                               r.unit(), 0),
                      D3D_OK);
        }
        if (round == 9) {  // the texture repainted while draws that read it are binned
            d3d8test::fillTexture(
                t, [](int i, int j) { return uint32_t(0x80000000u | (i * 4) << 8 | j * 4); });
        }
        if (round == 15) {  // the back buffer read and written mid-frame
            std::vector<uint32_t> back = d3d8test::readBackBuffer(d);
            for (uint32_t& p : back) p ^= 0x00ff00ffu;
            d3d8test::writeBackBuffer(d, back, static_cast<UINT>(painter.width()));
        }
    }
    d->EndScene();
    endScene(painter, t, out);
}

struct SceneRow {
    const char* name;
    void (*scene)(Painter&, Frames&);
    int width, height;
};

struct SplitRow {
    const char* name;
    int threads;  // 0: all
    int bandRows;
    int maxCommands = 0;  // 0: the default store; a small one draws the frame in many lists
};

using SameFramesRow = std::tuple<SceneRow, SplitRow>;

// The fixture's device on a window of the scene's size, drawing with the row's split.
class SameFrames : public FrameTest, public ::testing::WithParamInterface<SameFramesRow> {
protected:
    SameFrames() : FrameTest(settingsFor(GetParam())) {}

    static d3d8test::DeviceSettings settingsFor(const SameFramesRow& row) {
        const auto& [scene, split] = row;
        return {.windowWidth = scene.width,
                .windowHeight = scene.height,
                .frame = {split.threads ? split.threads : allThreads(), split.bandRows,
                          split.maxCommands}};
    }
};

// The reference: one thread and one band as tall as any target, which draws every command over
// the whole scissor in submission order, as drawing at once does.
TEST_P(SameFrames, AsOneThreadWithOneBand) {
    const auto& [scene, split] = GetParam();
    Frames reference, deferred;
    {
        window::MemoryWindow referenceWindow(scene.width, scene.height);
        d3d8test::DeviceSettings one = settings();
        one.frame = {1, 16384};
        IDirect3DDevice8* referenceDevice = nullptr;
        ASSERT_EQ(createDevice(one, &referenceWindow, &referenceDevice), D3D_OK);
        {
            Painter referencePainter(referenceDevice, referenceWindow);
            scene.scene(referencePainter, reference);
        }
        EXPECT_EQ(referenceDevice->Release(), 0u);
    }
    scene.scene(*painter, deferred);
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
    void (*act)(Painter&, uint32_t* inside);
    ReadBy read;
};

void presentOnly(Painter& painter, uint32_t*) {
    ASSERT_EQ(painter.device()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

void nothing(Painter&, uint32_t*) {}

// The red quad redrawn with a green texture, then the texture repainted blue through a lock:
// the binned draw still shows green.
void textureRepainted(Painter& painter, uint32_t* inside) {
    IDirect3DTexture8* t = painter.solidTexture(8, 0xff00ff00);
    painter.textured(t);
    painter.fill(kQx0, kQy0, kQx1, kQy1, 0.25f, 0xffff0000);
    d3d8test::fillTexture(t, [](int, int) { return 0xff0000ffu; });
    *inside = 0x00ff00;
    presentOnly(painter, inside);
    painter.device()->SetTexture(0, nullptr);
    t->Release();
}

// The same, but the texture unbound and released by the application at once: the binned draw
// keeps it alive (by a binding reference, as a bound stage does) until it is drawn.
void textureReleased(Painter& painter, uint32_t* inside) {
    IDirect3DTexture8* t = painter.solidTexture(8, 0xff00ff00);
    painter.textured(t);
    painter.fill(kQx0, kQy0, kQx1, kQy1, 0.25f, 0xffff0000);
    painter.device()->SetTexture(0, nullptr);
    t->Release();
    *inside = 0x00ff00;
    presentOnly(painter, inside);
}

// The vertex buffer rewritten with a quad elsewhere, not drawn: the binned draw keeps its place.
void verticesRewritten(Painter& painter, uint32_t* inside) {
    IDirect3DVertexBuffer8* vb = nullptr;
    UINT stride = 0;
    ASSERT_EQ(painter.device()->GetStreamSource(0, &vb, &stride), D3D_OK);
    const std::vector<Vertex> elsewhere = painter.quad(40, 30, 60, 44, 0.25f, 0xff00ff00);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, elsewhere.data(), elsewhere.size() * sizeof(Vertex));
    vb->Unlock();
    vb->Release();
    presentOnly(painter, inside);
}

class FlushPoints : public FrameTest, public ::testing::WithParamInterface<FlushRow> {};

// What the row does leaves no object alive: DeviceTest's TearDown checks it.
TEST_P(FlushPoints, ShowTheBinnedDraws) {
    const FlushRow& row = GetParam();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    painter->fill(kQx0, kQy0, kQx1, kQy1, 0.25f, 0xffff0000);
    uint32_t inside = 0xff0000;
    row.act(*painter, &inside);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    std::vector<uint32_t> colour;
    std::vector<uint16_t> depth;
    if (row.read == ReadBy::Window) colour = window.pixels();
    if (row.read == ReadBy::BackBuffer) colour = d3d8test::readBackBuffer(device);
    if (row.read == ReadBy::Depth) depth = d3d8test::readDepthBuffer(device);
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
void presentFrame(Painter& painter, int x0, int x1, uint32_t color) {
    IDirect3DDevice8* d = painter.device();
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(d->BeginScene(), D3D_OK);
    painter.fill(x0, 4, x1, 12, 0.5f, color);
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

// A frame that begins with a Clear of the whole back buffer is drawn straight onto the window
// at Present: the window shows all of it, its clear included, frame after frame, at any thread
// count.
class PresentedFrames : public FrameTest, public ::testing::WithParamInterface<int> {
protected:
    PresentedFrames() : FrameTest({.frame = {GetParam(), 8}}) {}
};

TEST_P(PresentedFrames, EachIsShownWhole) {
    presentFrame(*painter, 4, 12, 0xffff0000);
    expectShown(window, 4, 12, 0xff0000);
    presentFrame(*painter, 20, 28, 0xff00ff00);
    expectShown(window, 20, 28, 0x00ff00);
    presentFrame(*painter, 36, 44, 0xff0000ff);
    expectShown(window, 36, 44, 0x0000ff);
}

INSTANTIATE_TEST_SUITE_P(Threads, PresentedFrames, ::testing::Values(1, 2, allThreads()),
                         [](const auto& info) {
                             return info.index == 2 ? std::string("AllThreads")
                                                    : std::to_string(info.param) + "Threads";
                         });

using PresentedFrame = FrameTest;

// Pixels written through a lock of the back buffer between two presents are shown by the
// second, though nothing was drawn: a Present with nothing left to draw copies the back
// buffer.
TEST_F(PresentedFrame, BackBufferWrittenThroughALockIsShown) {
    presentFrame(*painter, 4, 12, 0xffff0000);
    presentFrame(*painter, 4, 12, 0xffff0000);  // drawn onto the window
    std::vector<uint32_t> pixels(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[size_t(y) * 64 + x] =
                x >= 20 && x < 28 && y >= 4 && y < 12 ? 0xff00ff00u : 0xff000000u;
    d3d8test::writeBackBuffer(device, pixels, 64);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    expectShown(window, 20, 28, 0x00ff00);
}

// The frame drawn onto the device's window, then presented again onto another window with
// nothing drawn in between: the other window shows the same frame, from the back buffer, whose
// frame a lock had drawn before the first Present.
TEST_F(PresentedFrame, PresentedAgainOntoAnotherWindowShowsTheFrame) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    painter->fill(4, 4, 12, 12, 0.5f, 0xffff0000);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(d3d8test::readBackBuffer(device)[6 * 64 + 6] & 0xffffffu, 0xff0000u);  // drawn now
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    expectShown(window, 4, 12, 0xff0000);
    window::MemoryWindow other(64, 48);
    ASSERT_EQ(device->Present(nullptr, nullptr, other.handle(), nullptr), D3D_OK);
    expectShown(other, 4, 12, 0xff0000);
}

// Freeing the device with draws binned (one reading a texture the application has already
// released) draws nothing anyone sees, and frees every object (DeviceTest's TearDown frees the
// device and checks that no object is left).
using DeviceReleased = FrameTest;

TEST_F(DeviceReleased, WithDrawsBinnedFreesEverything) {
    IDirect3DTexture8* t = painter->solidTexture(8, 0xff00ff00);
    painter->textured(t);
    device->BeginScene();
    painter->fill(0, 0, 64, 48, 0.5f, 0xffff0000);
    device->SetTexture(0, nullptr);
    t->Release();
    device->EndScene();
}

// --- lazy clears ----------------------------------------------------------------------------

struct ClearRow {
    const char* name;
    DWORD count;  // 0: the whole viewport
    D3DRECT rect;
    DWORD flags;
};

class LazyClears : public FrameTest, public ::testing::WithParamInterface<ClearRow> {};

// A clear of the whole target to grey at depth 1, then the case's clear to 0xFF123456 at depth
// 0.25 (D16 16384), read back through locks before anything else needs the pixels.
TEST_P(LazyClears, ReadBackAsCleared) {
    const ClearRow& row = GetParam();
    IDirect3DDevice8* d = device;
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

// The textures a row may bind: every texel green, every texel blue.
struct Textures {
    IDirect3DTexture8* green;
    IDirect3DTexture8* blue;
};

// A red quad over [4, 12) x [4, 12), the case's change, then a blue quad over [20, 28) x [4,
// 12); probe (x, y) must show the second draw's colour `second`, and (6, 6) the first's red.
struct ChangeRow {
    const char* name;
    void (*before)(Painter&, const Textures&);
    void (*change)(Painter&, const Textures&);
    int probeX, probeY;
    uint32_t first, second;
};

void diffuseOnly(Painter& painter, const Textures&) { painter.textured(nullptr); }
void greenTextured(Painter& painter, const Textures& t) { painter.textured(t.green); }
void tfactorRed(Painter& painter, const Textures&) {
    painter.device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    painter.device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    painter.device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0xffff0000);
}

void moveWorld(Painter& painter, const Textures&) {  // 8 pixels right: 8 / 32 of the NDC half-width
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 0.25f, 0.0f, 0.0f);
    painter.device()->SetTransform(D3DTS_WORLD, &m);
}
void rightHalfViewport(Painter& painter, const Textures&) {
    const D3DVIEWPORT8 vp{32, 0, 32, 48, 0.0f, 1.0f};
    painter.device()->SetViewport(&vp);
}
void tfactorGreen(Painter& painter, const Textures&) {
    painter.device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff00ff00);
}
void selectTfactor(Painter& painter, const Textures&) {
    painter.device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff00ff00);
    painter.device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    painter.device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
}
// MULTIPLYADD(TFACTOR + DIFFUSE * TFACTOR), green TFACTOR: the blue quad comes out green
// (0 + 255 * 0 in blue); with the third argument left at CURRENT it would stay blue.
void multiplyAddOnTfactor(Painter& painter, const Textures&) {
    painter.device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff00ff00);
    painter.device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
    painter.device()->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    painter.device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    painter.device()->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
}
void blueTextured(Painter& painter, const Textures& t) { painter.device()->SetTexture(0, t.blue); }
void noDiffuseInTheFormat(Painter& painter, const Textures&) {
    painter.device()->SetVertexShader(D3DFVF_XYZ);
}  // diffuse reads white
void wireframe(Painter& painter, const Textures&) {
    painter.device()->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
}

class StateChanges : public FrameTest, public ::testing::WithParamInterface<ChangeRow> {};

TEST_P(StateChanges, TakeEffectAtTheNextDraw) {
    const ChangeRow& row = GetParam();
    const Textures textures{painter->solidTexture(8, 0xff00ff00),
                            painter->solidTexture(8, 0xff0000ff)};
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0),
              D3D_OK);
    device->BeginScene();
    row.before(*painter, textures);
    painter->fill(4, 4, 12, 12, 0.5f, 0xffff0000);
    row.change(*painter, textures);
    painter->fill(20, 4, 28, 12, 0.5f, 0xff0000ff);
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(painter->shown(6, 6), row.first);
    EXPECT_EQ(painter->shown(row.probeX, row.probeY), row.second);
    device->SetTexture(0, nullptr);
    textures.green->Release();
    textures.blue->Release();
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
