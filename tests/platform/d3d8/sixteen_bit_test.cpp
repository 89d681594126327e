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

#include "d3dx8.h"
#include "device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::PrintTo;

// A desktop of the given depth for the life of the object.
class Desktop final : public window::Display {
public:
    explicit Desktop(int bitsPerPixel) : bits_(bitsPerPixel) { window::setDisplay(this); }
    ~Desktop() override { window::setDisplay(nullptr); }
    window::DisplayMode mode() const override { return {1280, 1024, 60, bits_}; }

private:
    int bits_;
};

// The top 5, 6, 5 bits of 0x..RRGGBB, and 16 bits back to 8 by replicating the top bits.
uint16_t topBits565(uint32_t p) {
    return static_cast<uint16_t>(((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F));
}
uint32_t expand565(uint16_t p) {
    const uint32_t r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// A device made as the program makes it: the back buffer in the display mode's format.
struct Made {
    window::MemoryWindow window;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    HRESULT result = E_FAIL;
    D3DFORMAT format = D3DFMT_UNKNOWN;

    Made(int w, int h) : window(w, h) {
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        if (!d3d) return;
        D3DDISPLAYMODE mode{};
        d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
        format = mode.Format;
        D3DPRESENT_PARAMETERS pp = d3d8test::windowedParams();
        pp.BackBufferFormat = mode.Format;
        result = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.handle(),
                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
    }
    ~Made() {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
    }

    // The back buffer's pixels as stored (16 bits each) and its description and pitch.
    std::vector<uint16_t> read16(D3DSURFACE_DESC& desc, INT& pitch) {
        std::vector<uint16_t> out;
        IDirect3DSurface8* surface = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
        if (!surface) return out;
        EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        pitch = locked.Pitch;
        out.resize(static_cast<size_t>(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&out[y * desc.Width], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * 2u);
        surface->UnlockRect();
        surface->Release();
        return out;
    }
};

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

class Desktops : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(Desktops, GetADeviceInTheDisplayFormat) {
    const DesktopCase& c = GetParam();
    Desktop desktop(c.bits);
    window::MemoryWindow window(32, 24);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = d3d8test::windowedParams();
    pp.BackBufferFormat = c.backBuffer;
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.handle(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
              c.result);
    if (SUCCEEDED(c.result)) {
        ASSERT_NE(device, nullptr);
        IDirect3DSurface8* back = nullptr;
        ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
        EXPECT_EQ(desc.Format, c.backBuffer);
        EXPECT_EQ(desc.Width, 32u);
        EXPECT_EQ(desc.Height, 24u);
        EXPECT_EQ(desc.Size, 32u * 24u * (c.bits == 32 ? 4u : 2u));
        back->Release();
        EXPECT_EQ(device->Release(), 0u);
    } else {
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(d3d8::lastFailure(d3d).id, c.error);
    }
    EXPECT_EQ(d3d->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, Desktops,
    ::testing::Values(DesktopCase{"TrueColour", 32, D3DFMT_X8R8G8B8, D3D_OK, Err::None},
                      DesktopCase{"SixteenBits", 16, D3DFMT_R5G6B5, D3D_OK, Err::None},
                      DesktopCase{"FifteenBits", 15, D3DFMT_X1R5G5B5, D3D_OK, Err::None},
                      DesktopCase{"SixteenBitsAskingTrueColour", 16, D3DFMT_X8R8G8B8, D3DERR_INVALIDCALL,
                                  Err::BackBufferFormatMismatch},
                      DesktopCase{"PaletteRefused", 8, D3DFMT_P8, D3DERR_NOTAVAILABLE, Err::DesktopNotTrueColour}),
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

class SixteenBitClear : public ::testing::TestWithParam<ClearCase> {};

TEST_P(SixteenBitClear, StoresTheTopBitsWithATwoBytePitch) {
    const ClearCase& c = GetParam();
    Desktop desktop(c.bits);
    Made m(16, 8);
    ASSERT_EQ(m.result, D3D_OK);
    ASSERT_EQ(m.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF8040C0u, 1.0f, 0), D3D_OK);
    const D3DRECT rect{4, 2, 10, 5};
    ASSERT_EQ(m.device->Clear(1, &rect, D3DCLEAR_TARGET, 0x00FFFFFFu, 1.0f, 0), D3D_OK);
    D3DSURFACE_DESC desc{};
    INT pitch = 0;
    const std::vector<uint16_t> pixels = m.read16(desc, pitch);
    EXPECT_EQ(pitch, 32);
    ASSERT_EQ(pixels.size(), 128u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inRect = x >= 4 && x < 10 && y >= 2 && y < 5;
            ASSERT_EQ(pixels[y * 16 + x], inRect ? c.rect : c.first) << x << "," << y;
        }

    // A locked sub-rectangle starts at its own first pixel, 2 bytes a pixel.
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(m.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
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
constexpr int kW = 870, kH = 640;

// Texel (i, j) of a 256 x 256 texture whose low bits vary in every channel.
uint32_t noisyTexel(int i, int j) {
    uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return 0xFF000000u | (h & 0xFFFFFFu);
}

// The demo's frame as the program draws it: white clear, the textured square, Present; the
// window's pixels and, at 16 bits, the back buffer's are returned.
void drawDemo(Made& m, std::vector<uint32_t>& window, std::vector<uint16_t>& back16) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m.device->CreateTexture(256, 256, 0, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int j = 0; j < 256; ++j)
        for (int i = 0; i < 256; ++i)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + j * locked.Pitch)[i] = noisyTexel(i, j);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    const float square[4][5] = {{-1, -1, 0, 0, 0}, {-1, 1, 0, 0, 1}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}};
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(m.device->CreateVertexBuffer(sizeof square, 0, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_DEFAULT, &vb), D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, square, sizeof square);
    ASSERT_EQ(vb->Unlock(), D3D_OK);

    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 0, -4), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 870.0f / 640.0f, 0.1f, 1000.0f);
    IDirect3DDevice8* d = m.device;
    ASSERT_EQ(d->SetTransform(D3DTS_VIEW, &view), D3D_OK);
    ASSERT_EQ(d->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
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
    window = m.window.pixels();
    if (m.format != D3DFMT_X8R8G8B8) {
        D3DSURFACE_DESC desc{};
        INT pitch = 0;
        back16 = m.read16(desc, pitch);
    }
}

TEST(SixteenBitDemoFrame, IsTheTopBitsOfTheTrueColourFrame) {
    std::vector<uint32_t> window32, window16;
    std::vector<uint16_t> unused, back16;
    {
        Made m(kW, kH);  // the memory display: 32 bits
        ASSERT_EQ(m.result, D3D_OK);
        ASSERT_EQ(m.format, D3DFMT_X8R8G8B8);
        drawDemo(m, window32, unused);
    }
    {
        Desktop desktop(16);
        Made m(kW, kH);
        ASSERT_EQ(m.result, D3D_OK);
        ASSERT_EQ(m.format, D3DFMT_R5G6B5);
        drawDemo(m, window16, back16);
    }
    ASSERT_EQ(window32.size(), size_t{kW} * kH);
    ASSERT_EQ(window16.size(), window32.size());
    ASSERT_EQ(back16.size(), window32.size());
    int wrong = 0;
    for (size_t i = 0; i < window32.size() && wrong < 8; ++i) {
        const uint16_t top = topBits565(window32[i]);
        if (back16[i] != top || (window16[i] & 0xFFFFFFu) != expand565(top)) {
            ++wrong;
            ADD_FAILURE() << "pixel (" << i % kW << ", " << i / kW << "): 32-bit " << std::hex << window32[i]
                          << ", stored " << back16[i] << ", shown " << window16[i];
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

class SixteenBitBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(SixteenBitBlend, ReadsTheStoredPixelBack) {
    const BlendCase& c = GetParam();
    Desktop desktop(16);
    Made m(8, 8);
    ASSERT_EQ(m.result, D3D_OK);
    const struct {
        float x, y, z;
        uint32_t color;
    } quad[4] = {{-1, -1, 0.5f, c.color}, {-1, 1, 0.5f, c.color}, {1, -1, 0.5f, c.color}, {1, 1, 0.5f, c.color}};
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(m.device->CreateVertexBuffer(sizeof quad, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_DEFAULT, &vb), D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof quad);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    IDirect3DDevice8* d = m.device;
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
    D3DSURFACE_DESC desc{};
    INT pitch = 0;
    const std::vector<uint16_t> pixels = m.read16(desc, pitch);
    ASSERT_EQ(pixels.size(), 64u);
    EXPECT_EQ(pixels[3 * 8 + 4], c.expected) << std::hex << pixels[3 * 8 + 4];
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SixteenBitBlend,
    ::testing::Values(BlendCase{"StoredValueIsRead", 0xFF070307u, 0xFF040204u, D3DBLENDOP_ADD, D3DBLEND_ONE,
                                D3DBLEND_ONE, 0x0000},
                      BlendCase{"TopBitsReplicated", 0xFFFFFFFFu, 0xFF070307u, D3DBLENDOP_REVSUBTRACT, D3DBLEND_ONE,
                                D3DBLEND_ONE, 0xFFFF},
                      BlendCase{"AlphaBlend", 0xFF102030u, 0x80FF0000u, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA,
                                D3DBLEND_INVSRCALPHA, 0x8883}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
