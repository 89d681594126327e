// 16-bit desktops: the windowed device gets a back buffer in the display's format (R5G6B5 on
// 16 bits, X1R5G5B5 on 15) and draws into it the top bits of what an X8R8G8B8 target gets;
// Clear, LockRect and Present work in that format; blending reads the stored 16-bit value back
// by replicating its top bits. 8-bit palette desktops are still refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <d3dx8.h>
#include "tests/platform/d3d8/demo_scene.h"
#include "tests/platform/d3d8/device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::DeviceSettings;
using d3d8test::DeviceTest;
using d3d8test::PrintTo;

// A desktop of the given depth for the life of the object.
class Desktop final : public window::Display {
public:
    explicit Desktop(int bitsPerPixel) : bits_(bitsPerPixel) { window::setDisplay(this); }
    ~Desktop() override { window::setDisplay(nullptr); }
    window::DisplayMode mode() const override { return {1280, 1024, 60, bits_}; }
    void setBits(int bitsPerPixel) { bits_ = bitsPerPixel; }

private:
    int bits_;
};

// The desktop comes first (a base before DeviceTest), so SetUp makes the device on it.
struct OnDesktop {
    explicit OnDesktop(int bitsPerPixel) : desktop(bitsPerPixel) {}
    Desktop desktop;
};

// A device on a desktop of this depth, made as the program makes it: the back buffer in the
// display mode's format.
class DeviceOnDesktop : protected OnDesktop, public DeviceTest {
protected:
    DeviceOnDesktop(int bitsPerPixel, int width, int height)
        : OnDesktop(bitsPerPixel),
          DeviceTest({.windowWidth = width, .windowHeight = height, .displayFormat = true}) {}
};

// The top 5, 6, 5 bits of 0x..RRGGBB, and 16 bits back to 8 by replicating the top bits.
uint16_t topBits565(uint32_t p) {
    return static_cast<uint16_t>(((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 |
                                 ((p >> 3) & 0x1F));
}
uint32_t expand565(uint16_t p) {
    const uint32_t r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// ---------------------------------------------------------------------------------------------
// Which desktops get a device, and with which back buffer.
// ---------------------------------------------------------------------------------------------
struct DesktopCase {
    const char* name;
    int bits;
    D3DFORMAT backBuffer;  // asked for
    HRESULT result;
    Err error;
};

// The parameter interface comes first so that the constructor can read the row.
class Desktops : public ::testing::WithParamInterface<DesktopCase>,
                 protected OnDesktop,
                 public DeviceTest {
protected:
    Desktops()
        : OnDesktop(GetParam().bits),
          DeviceTest({.windowWidth = 32,
                      .windowHeight = 24,
                      .backBufferFormat = GetParam().backBuffer,
                      .expected = GetParam().result}) {}
};

TEST_P(Desktops, GetADeviceInTheDisplayFormat) {
    const DesktopCase& c = GetParam();
    if (SUCCEEDED(c.result)) {
        IDirect3DSurface8* back = nullptr;
        ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
        EXPECT_EQ(desc.Format, c.backBuffer);
        EXPECT_EQ(desc.Width, 32u);
        EXPECT_EQ(desc.Height, 24u);
        EXPECT_EQ(desc.Size, 32u * 24u * (c.bits == 32 ? 4u : 2u));
        back->Release();
    } else {
        EXPECT_EQ(d3d8::lastFailure(d3d).id, c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, Desktops,
    ::testing::Values(DesktopCase{"TrueColour", 32, D3DFMT_X8R8G8B8, D3D_OK, Err::None},
                      DesktopCase{"SixteenBits", 16, D3DFMT_R5G6B5, D3D_OK, Err::None},
                      DesktopCase{"FifteenBits", 15, D3DFMT_X1R5G5B5, D3D_OK, Err::None},
                      DesktopCase{"SixteenBitsAskingTrueColour", 16, D3DFMT_X8R8G8B8,
                                  D3DERR_INVALIDCALL, Err::BackBufferFormatMismatch},
                      DesktopCase{"PaletteRefused", 8, D3DFMT_P8, D3DERR_NOTAVAILABLE,
                                  Err::DesktopNotTrueColour}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Clear and LockRect of 16-bit back buffers.
// ---------------------------------------------------------------------------------------------
// Clear with 0xFF8040C0: R5G6B5 keeps 0x80 >> 3 = 16, 0x40 >> 2 = 16, 0xC0 >> 3 = 24: 0x8218;
// X1R5G5B5 the alpha's top bit and 16, 0x40 >> 3 = 8, 24: 0x8000 | 0x4000 | 0x0100 | 0x18 =
// 0xC118. The rectangle (4, 2)-(10, 5) then cleared to 0x00FFFFFF: 0xFFFF and 0x7FFF.
struct ClearCase {
    const char* name;
    int bits;
    uint16_t first, rect;
};

class SixteenBitClear : public ::testing::WithParamInterface<ClearCase>, public DeviceOnDesktop {
protected:
    SixteenBitClear() : DeviceOnDesktop(GetParam().bits, 16, 8) {}
};

TEST_P(SixteenBitClear, StoresTheTopBitsWithATwoBytePitch) {
    const ClearCase& c = GetParam();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF8040C0u, 1.0f, 0), D3D_OK);
    const D3DRECT rect{4, 2, 10, 5};
    ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0x00FFFFFFu, 1.0f, 0), D3D_OK);
    D3DSURFACE_DESC desc{};
    INT pitch = 0;
    const std::vector<uint16_t> pixels = d3d8test::readBackBuffer<uint16_t>(device, &desc, &pitch);
    EXPECT_EQ(pitch, 32);
    ASSERT_EQ(pixels.size(), 128u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inRect = x >= 4 && x < 10 && y >= 2 && y < 5;
            ASSERT_EQ(pixels[y * 16 + x], inRect ? c.rect : c.first) << x << "," << y;
        }

    // A locked sub-rectangle starts at its own first pixel, 2 bytes a pixel.
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    const RECT part{4, 2, 6, 3};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, &part, D3DLOCK_READONLY), D3D_OK);
    uint16_t value = 0;
    std::memcpy(&value, locked.pBits, 2);
    EXPECT_EQ(value, c.rect);
    std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) - 2, 2);  // (3, 2), left of it
    EXPECT_EQ(value, c.first);
    ASSERT_EQ(back->UnlockRect(), D3D_OK);
    back->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, SixteenBitClear,
                         ::testing::Values(ClearCase{"R5G6B5", 16, 0x8218, 0xFFFF},
                                           ClearCase{"X1R5G5B5", 15, 0xC118, 0x7FFF}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The demo frame at 16 bits: the top bits of the 32-bit frame, in the back buffer and in the
// window.
// ---------------------------------------------------------------------------------------------
constexpr int kW = demo_frame::kClientWidth, kH = demo_frame::kClientHeight;

// Texel (i, j) of a 256 x 256 texture whose low bits vary in every channel.
uint32_t noisyTexel(int i, int j) {
    uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return 0xFF000000u | (h & 0xFFFFFFu);
}

// The demo's frame as the program draws it on this device: white clear, the textured square,
// Present.
void drawDemo(IDirect3DDevice8* d) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(
        d->CreateTexture(256, 256, 0, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture),
        D3D_OK);
    d3d8test::fillTexture(texture, noisyTexel);
    IDirect3DVertexBuffer8* vb = d3d8test::makeVertexBuffer(
        d, d3d8test::kDemoSquare, sizeof d3d8test::kDemoSquare, d3d8test::kDemoFvf);
    ASSERT_NE(vb, nullptr);
    d3d8test::setDemoCamera(d);
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(d->SetStreamSource(0, vb, 20), D3D_OK);
    ASSERT_EQ(d->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1), D3D_OK);
    ASSERT_EQ(d->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(d->BeginScene(), D3D_OK);
    ASSERT_EQ(d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE), D3D_OK);
    ASSERT_EQ(d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(d->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(d->EndScene(), D3D_OK);
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(d->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(d->SetStreamSource(0, nullptr, 0), D3D_OK);
    texture->Release();
    vb->Release();
}

// The fixture's device is the 16-bit one; the test makes the true-colour one on a 32-bit desktop.
class SixteenBitDemoFrame : public DeviceOnDesktop {
protected:
    SixteenBitDemoFrame() : DeviceOnDesktop(16, kW, kH) {}
};

TEST_F(SixteenBitDemoFrame, IsTheTopBitsOfTheTrueColourFrame) {
    ASSERT_EQ(params.BackBufferFormat, D3DFMT_R5G6B5);
    drawDemo(device);
    const std::vector<uint32_t> window16 = window.pixels();
    const std::vector<uint16_t> back16 = d3d8test::readBackBuffer<uint16_t>(device);

    std::vector<uint32_t> window32;
    {
        desktop.setBits(32);
        window::MemoryWindow trueColourWindow(kW, kH);
        IDirect3DDevice8* trueColour = nullptr;
        ASSERT_EQ(createDevice({.displayFormat = true}, &trueColourWindow, &trueColour), D3D_OK);
        drawDemo(trueColour);
        window32 = trueColourWindow.pixels();
        EXPECT_EQ(trueColour->Release(), 0u);
    }
    ASSERT_EQ(window32.size(), size_t{kW} * kH);
    ASSERT_EQ(window16.size(), window32.size());
    ASSERT_EQ(back16.size(), window32.size());
    int wrong = 0;
    for (size_t i = 0; i < window32.size() && wrong < 8; ++i) {
        const uint16_t top = topBits565(window32[i]);
        if (back16[i] != top || (window16[i] & 0xFFFFFFu) != expand565(top)) {
            ++wrong;
            ADD_FAILURE() << "pixel (" << i % kW << ", " << i / kW << "): 32-bit " << std::hex
                          << window32[i] << ", stored " << back16[i] << ", shown " << window16[i];
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(window16[5 * kW + 5] & 0xFFFFFFu, 0xFFFFFFu);  // the white clear stays white
}

// ---------------------------------------------------------------------------------------------
// Blending over a 16-bit destination reads the stored value back, top bits replicated.
// ---------------------------------------------------------------------------------------------
// Each row: the clear colour, the quad's colour and blend, and the stored R5G6B5 result.
//   StoredValueIsRead: clear 0x070307 is stored 0 (7 >> 3, 3 >> 2, 7 >> 3); ONE/ONE ADD of
//     0x040204 gives (4, 2, 4), stored 0x0000 (over the 32-bit 0x070307 it would be 0x0821).
//   TopBitsReplicated: clear white is stored 0xFFFF and reads back as 255 (not 248);
//     REVSUBTRACT ONE/ONE of 0x070307 gives (248, 252, 248): 0xFFFF (zero-filled 0xF7DE).
//   AlphaBlend: clear 0x102030 is stored (2, 8, 6), read back (16, 32, 49); red alpha 0x80
//     SRCALPHA / INVSRCALPHA: red 128 + round(16 * 127/255) = 136 -> 17, green
//     round(32 * 127/255) = 16 -> 4, blue round(49 * 127/255) = 24 -> 3: 0x8883.
struct BlendCase {
    const char* name;
    uint32_t clear, color, op, src, dst;
    uint16_t expected;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class SixteenBitBlend : public ::testing::WithParamInterface<BlendCase>, public DeviceOnDesktop {
protected:
    SixteenBitBlend() : DeviceOnDesktop(16, 8, 8) {}
};

TEST_P(SixteenBitBlend, ReadsTheStoredPixelBack) {
    const BlendCase& c = GetParam();
    const struct {
        float x, y, z;
        uint32_t color;
    } quad[4] = {{-1, -1, 0.5f, c.color},
                 {-1, 1, 0.5f, c.color},
                 {1, -1, 0.5f, c.color},
                 {1, 1, 0.5f, c.color}};
    IDirect3DVertexBuffer8* vb =
        d3d8test::makeVertexBuffer(device, quad, sizeof quad, D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_NE(vb, nullptr);
    IDirect3DDevice8* d = device;
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, c.clear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(d->SetStreamSource(0, vb, 16), D3D_OK);
    ASSERT_EQ(d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(d->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    ASSERT_EQ(d->SetRenderState(D3DRS_BLENDOP, c.op), D3D_OK);
    ASSERT_EQ(d->SetRenderState(D3DRS_SRCBLEND, c.src), D3D_OK);
    ASSERT_EQ(d->SetRenderState(D3DRS_DESTBLEND, c.dst), D3D_OK);
    ASSERT_EQ(d->BeginScene(), D3D_OK);
    ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(d->EndScene(), D3D_OK);
    ASSERT_EQ(d->SetStreamSource(0, nullptr, 0), D3D_OK);
    vb->Release();
    const std::vector<uint16_t> pixels = d3d8test::readBackBuffer<uint16_t>(device);
    ASSERT_EQ(pixels.size(), 64u);
    EXPECT_EQ(pixels[3 * 8 + 4], c.expected) << std::hex << pixels[3 * 8 + 4];
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SixteenBitBlend,
    ::testing::Values(BlendCase{"StoredValueIsRead", 0xFF070307u, 0xFF040204u, D3DBLENDOP_ADD,
                                D3DBLEND_ONE, D3DBLEND_ONE, 0x0000},
                      BlendCase{"TopBitsReplicated", 0xFFFFFFFFu, 0xFF070307u,
                                D3DBLENDOP_REVSUBTRACT, D3DBLEND_ONE, D3DBLEND_ONE, 0xFFFF},
                      BlendCase{"AlphaBlend", 0xFF102030u, 0x80FF0000u, D3DBLENDOP_ADD,
                                D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x8883}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
