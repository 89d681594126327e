// device_loader_fixture.h: D3DXCreateTextureFromFileExA on the software device, and the bytes of
// the levels it made, read back through LockRect.
// Needs: d3d8.h, d3dx8.h, d3d8/diagnostics.h, window/memory_window.h, test_images.h, GoogleTest.
// Links d3dx8, d3d8 and platform_window.
//
// OnDeviceLoad makes the Direct3D object and a windowed device on a small MemoryWindow; its
// TearDown releases the texture loaded last, the device and the object, and checks that every
// object of the layer the test made is freed (a leaked texture shows as a live object).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d3d8.h"
#include "d3d8/diagnostics.h"
#include "d3dx8.h"
#include "test_images.h"
#include "window/memory_window.h"

namespace loadtest {

using testimg::Bytes;

// The arguments after the file name; the defaults take everything from the file.
struct Args {
    UINT width = D3DX_DEFAULT;
    UINT height = D3DX_DEFAULT;
    UINT mipLevels = D3DX_DEFAULT;
    DWORD usage = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_MANAGED;
    DWORD filter = D3DX_DEFAULT;
    DWORD mipFilter = D3DX_DEFAULT;
    D3DCOLOR colorKey = 0;
};

// Bytes of one stored row (of texels, or of 4 x 4 blocks) and the number of rows of a level in
// the device's formats, from the formats' layouts.
inline uint32_t storedRowBytes(D3DFORMAT format, UINT width) {
    switch (format) {
        case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: return 4 * width;
        case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8L8:
            return 2 * width;
        case D3DFMT_A8: case D3DFMT_L8: return width;
        case D3DFMT_DXT1: return 8 * ((width + 3) / 4);
        case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5: return 16 * ((width + 3) / 4);
        default: return 0;
    }
}
inline UINT storedRows(D3DFORMAT format, UINT height) {
    const bool blocks = format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
                        format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
    return blocks ? (height + 3) / 4 : height;
}

class OnDeviceLoad : public testing::Test {
protected:
    void SetUp() override {
        live_ = d3d8::liveObjects();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.handle(),
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
    }

    void TearDown() override {
        release();
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        EXPECT_EQ(d3d8::liveObjects(), live_) << "objects left alive (a leak) or freed twice";
    }

    void release() {
        if (texture && texture != kGarbage) {
            EXPECT_EQ(texture->Release(), 0u) << "the caller must own the only reference";
        }
        texture = nullptr;
    }

    // Loads the file; a failure must leave the texture null.
    HRESULT load(const Bytes& file, const Args& a = {}, D3DXIMAGE_INFO* info = nullptr) {
        release();
        texture = kGarbage;
        const std::string name = dir.write("image", file);
        const HRESULT hr = D3DXCreateTextureFromFileExA(device, name.c_str(), a.width, a.height, a.mipLevels, a.usage,
                                                        a.format, a.pool, a.filter, a.mipFilter, a.colorKey, info,
                                                        nullptr, &texture);
        if (FAILED(hr)) {
            EXPECT_EQ(texture, nullptr) << "a failed load must write null";
            texture = nullptr;
        }
        return hr;
    }

    D3DSURFACE_DESC desc(UINT level = 0) {
        D3DSURFACE_DESC d{};
        EXPECT_NE(texture, nullptr);
        if (texture) {
            EXPECT_EQ(texture->GetLevelDesc(level, &d), D3D_OK);
        }
        return d;
    }

    // The stored bytes of a level, rows packed one after the other.
    Bytes level(UINT index) {
        Bytes out;
        const D3DSURFACE_DESC d = desc(index);
        const uint32_t row = storedRowBytes(d.Format, d.Width);
        EXPECT_NE(row, 0u) << "a format the test cannot read back";
        D3DLOCKED_RECT locked{};
        if (!texture || texture->LockRect(index, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return out;
        for (UINT y = 0; y < storedRows(d.Format, d.Height); ++y) {
            const uint8_t* p = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
            out.insert(out.end(), p, p + row);
        }
        texture->UnlockRect(index);
        return out;
    }

    IDirect3DTexture8* const kGarbage = reinterpret_cast<IDirect3DTexture8*>(uintptr_t{0x10});

    window::MemoryWindow window{16, 16};
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DTexture8* texture = nullptr;
    testimg::TempDir dir;

private:
    long live_ = 0;
};

}  // namespace loadtest
