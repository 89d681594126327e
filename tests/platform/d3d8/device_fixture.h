// device_fixture.h: a device on a MemoryWindow for the device tests, and frame read-back helpers.
// Needs: the d3d8 library, its diagnostics (live-object count) and frame options,
// window::MemoryWindow, GoogleTest, the read-back of tests/support/back_buffer.h.
//
// DeviceTest makes the Direct3D object and a windowed device and checks in TearDown that
// releasing both freed every object of the layer that the test made: a leak or a missing
// reference shows up as a live-object difference. By default the device is made exactly as
// the program makes it (BackBufferWidth / Height 0, X8R8G8B8, one back buffer, DISCARD, D16
// depth, software vertex processing) on a 64 x 48 MemoryWindow; a fixture that needs another
// device passes a DeviceSettings to DeviceTest's constructor, e.g.
//
//     class ClearWithoutDepth : public d3d8test::DeviceTest {
//     protected:
//         ClearWithoutDepth() : DeviceTest({.autoDepth = false}) {}
//     };
//
// The threads, band height and command list size its frames are drawn with are the settings'
// `frame` (d3d8::setFrameOptions on the fixture's Direct3D object; 0 fields: the device's
// defaults), e.g. DeviceTest({.frame = {2, 8}}) for two threads and bands of 8 rows.
//
// A further device in a test comes from createDevice(settings, window, &device), so the same
// leak check covers it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include <d3d8.h>
#include "platform/d3d8/diagnostics.h"
#include "platform/d3d8/frame_options.h"
#include "platform/window/memory_window.h"
#include "tests/support/back_buffer.h"

namespace d3d8 {
// Refusal ids print by name in test failures.
inline void PrintTo(Err id, std::ostream* os) { *os << describe(id).name; }
}  // namespace d3d8

namespace d3d8test {

// Table rows print by their name instead of as raw bytes (which would read their padding).
// A test file brings this in with `using d3d8test::PrintTo;` beside its row types.
template <class Row>
requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

inline D3DPRESENT_PARAMETERS windowedParams() {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    return pp;
}

// How DeviceTest makes its device; the defaults are the program's device on a 64 x 48 window.
struct DeviceSettings {
    int windowWidth = 64;  // the fixture's MemoryWindow (its client area)
    int windowHeight = 48;
    D3DFORMAT backBufferFormat = D3DFMT_X8R8G8B8;
    bool displayFormat = false;  // true: the back buffer in the display mode's format instead
    UINT backBufferWidth = 0;    // 0: the window's client width (height likewise)
    UINT backBufferHeight = 0;
    UINT backBufferCount = 1;
    bool autoDepth = true;
    D3DFORMAT depthFormat = D3DFMT_D16;
    DWORD behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    window::Window* window = nullptr;        // the focus window; null: the fixture's MemoryWindow
    bool nullFocus = false;                  // true: a null focus window (then give deviceWindow)
    window::Window* deviceWindow = nullptr;  // hDeviceWindow; null: none
    HRESULT expected = D3D_OK;      // what CreateDevice answers; a refusal leaves no device
    d3d8::FrameOptions frame = {};  // threads, band rows, command list size (0: the defaults)
};

// The reference count an object has now (AddRef then Release, which leave it unchanged).
inline ULONG refCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Every pixel of a surface, row by row (T: uint32_t for 32-bit formats, uint16_t for 16-bit
// ones), read through LockRect (tests/support/back_buffer.h); its description and pitch go to
// *desc and *pitch when given. A failing call fails the test and gives no pixels.
template <class T>
std::vector<T> readSurface(IDirect3DSurface8* surface, D3DSURFACE_DESC* desc = nullptr,
                           INT* pitch = nullptr) {
    std::vector<T> values;
    const backbuffer::Read read = backbuffer::readSurface(surface, values, desc, pitch);
    EXPECT_TRUE(read.ok()) << read.call << " failed: 0x" << std::hex << read.result;
    return values;
}

// Every pixel of the back buffer, row by row, read through GetBackBuffer + LockRect.
template <class T = uint32_t>
std::vector<T> readBackBuffer(IDirect3DDevice8* device, D3DSURFACE_DESC* desc = nullptr,
                              INT* pitch = nullptr) {
    std::vector<T> values;
    const backbuffer::Read read = backbuffer::readBackBuffer(device, values, desc, pitch);
    EXPECT_TRUE(read.ok()) << read.call << " failed: 0x" << std::hex << read.result;
    return values;
}

// Every value of the D16 depth buffer, row by row.
inline std::vector<uint16_t> readDepthBuffer(IDirect3DDevice8* device) {
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(device->GetDepthStencilSurface(&surface), D3D_OK);
    if (!surface) return {};
    std::vector<uint16_t> values = readSurface<uint16_t>(surface);
    surface->Release();
    return values;
}

// A DEFAULT-pool vertex buffer of these vertices (size bytes) in this format, or null after a
// failed expectation.
inline IDirect3DVertexBuffer8* makeVertexBuffer(IDirect3DDevice8* device, const void* vertices,
                                                UINT size, DWORD fvf) {
    IDirect3DVertexBuffer8* vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(size, 0, fvf, D3DPOOL_DEFAULT, &vb), D3D_OK);
    if (!vb) return nullptr;
    BYTE* data = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    if (data) std::memcpy(data, vertices, size);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    return vb;
}

// Writes texel(i, j) (column i, row j from the top, 0xAARRGGBB) into every texel of level 0 of
// a 32-bit texture.
template <class Texel>
void fillTexture(IDirect3DTexture8* texture, Texel texel) {
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT j = 0; j < desc.Height; ++j) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + j * locked.Pitch);
        for (UINT i = 0; i < desc.Width; ++i)
            row[i] = texel(static_cast<int>(i), static_cast<int>(j));
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
}

// Writes pixels (width * height, row by row) into the back buffer.
inline void writeBackBuffer(IDirect3DDevice8* device, const std::vector<uint32_t>& pixels,
                            UINT width) {
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    const size_t height = pixels.size() / width;
    for (size_t y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &pixels[y * width],
                    width * 4u);
    surface->UnlockRect();
    surface->Release();
}

class DeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    explicit DeviceTest(const DeviceSettings& settings = {})
        : settings_(settings), window(settings.windowWidth, settings.windowHeight) {}

    void SetUp() override {
        liveBefore_ = d3d8::liveObjects();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        window::Window* focus = settings_.window ? settings_.window : &window;
        ASSERT_EQ(createDevice(settings_, settings_.nullFocus ? nullptr : focus, &device, &params),
                  settings_.expected);
        if (SUCCEEDED(settings_.expected)) {
            ASSERT_NE(device, nullptr);
        } else {
            EXPECT_EQ(device, nullptr);
        }
    }

    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        EXPECT_EQ(d3d8::liveObjects(), liveBefore_) << "objects left alive (a leak) or freed twice";
    }

    // A device made with these settings on this focus window (null for none), from the
    // fixture's Direct3D object; the parameters as CreateDevice wrote them back go to *written.
    HRESULT createDevice(const DeviceSettings& s, window::Window* focus, IDirect3DDevice8** out,
                         D3DPRESENT_PARAMETERS* written = nullptr) {
        D3DPRESENT_PARAMETERS pp = windowedParams();
        pp.BackBufferFormat = s.backBufferFormat;
        if (s.displayFormat) {
            D3DDISPLAYMODE mode{};
            EXPECT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
            pp.BackBufferFormat = mode.Format;
        }
        pp.BackBufferWidth = s.backBufferWidth;
        pp.BackBufferHeight = s.backBufferHeight;
        pp.BackBufferCount = s.backBufferCount;
        pp.EnableAutoDepthStencil = s.autoDepth ? TRUE : FALSE;
        pp.AutoDepthStencilFormat = s.depthFormat;
        pp.hDeviceWindow = s.deviceWindow ? s.deviceWindow->handle() : nullptr;
        EXPECT_TRUE(d3d8::setFrameOptions(d3d, s.frame));
        const HRESULT result =
            d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, focus ? focus->handle() : nullptr,
                              s.behaviour, &pp, out);
        if (written) *written = pp;
        return result;
    }

    // The device's last refusal.
    d3d8::Err lastError() const { return d3d8::lastFailure(device).id; }

    const DeviceSettings& settings() const { return settings_; }

private:
    DeviceSettings settings_;

protected:
    window::MemoryWindow window;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS params{};  // as CreateDevice wrote them back

private:
    long liveBefore_ = 0;
};

}  // namespace d3d8test
