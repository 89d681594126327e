// device_fixture.h: a device on a MemoryWindow for the device tests, and frame read-back helpers.
// Needs: d3d8.h, diagnostics.h, memory_window.h, GoogleTest.
//
// DeviceTest makes the Direct3D object and a windowed device exactly as the program does
// (BackBufferWidth / Height 0, X8R8G8B8, one back buffer, DISCARD, D16 depth) on a 64 x 48
// MemoryWindow, and checks in TearDown that releasing both freed every object of the layer
// that the test made: a leak or a missing reference shows up as a live-object difference.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "d3d8.h"
#include "d3d8/diagnostics.h"
#include "window/memory_window.h"

namespace d3d8 {
// Refusal ids print by name in test failures.
inline void PrintTo(Err id, std::ostream* os) { *os << describe(id).name; }
}  // namespace d3d8

namespace d3d8test {

// Table rows print by their name instead of as raw bytes (which would read their padding).
// A test file brings this in with `using d3d8test::PrintTo;` beside its row types.
template <class Row>
    requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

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

// The reference count an object has now (AddRef then Release, which leave it unchanged).
inline ULONG refCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Every pixel of the back buffer, row by row, read through GetBackBuffer + LockRect.
inline std::vector<uint32_t> readBackBuffer(IDirect3DDevice8* device) {
    std::vector<uint32_t> pixels;
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    if (!surface) return pixels;
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (locked.pBits) {
        pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width],
                        static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                        desc.Width * 4u);
        surface->UnlockRect();
    }
    surface->Release();
    return pixels;
}

inline std::vector<uint16_t> readDepthBuffer(IDirect3DDevice8* device) {
    std::vector<uint16_t> values;
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(device->GetDepthStencilSurface(&surface), D3D_OK);
    if (!surface) return values;
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (locked.pBits) {
        values.resize(static_cast<size_t>(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&values[static_cast<size_t>(y) * desc.Width],
                        static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                        desc.Width * 2u);
        surface->UnlockRect();
    }
    surface->Release();
    return values;
}

// Writes pixels (width * height, row by row) into the back buffer.
inline void writeBackBuffer(IDirect3DDevice8* device, const std::vector<uint32_t>& pixels, UINT width) {
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    const size_t height = pixels.size() / width;
    for (size_t y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &pixels[y * width], width * 4u);
    surface->UnlockRect();
    surface->Release();
}

class DeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        liveBefore_ = d3d8::liveObjects();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        params = windowedParams();
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.handle(),
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
        ASSERT_NE(device, nullptr);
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

    // The device's last refusal.
    d3d8::Err lastError() const { return d3d8::lastFailure(device).id; }

    window::MemoryWindow window{kWidth, kHeight};
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS params{};

private:
    long liveBefore_ = 0;
};

}  // namespace d3d8test
