// device_loader_fixture.h: D3DXCreateTextureFromFileExA on the software device, and the bytes of
// the levels it made, read back through LockRect.
// Needs: the d3dx8, d3d8 and platform_window libraries, the device tests' fixture
// (d3d8test::DeviceTest), test_support for its include path, GoogleTest.
//
// OnDeviceLoad is a DeviceTest on a 16 x 16 MemoryWindow; its TearDown releases the texture
// loaded last before the device fixture's leak check (a leaked texture shows as a live object).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <d3d8.h>
#include <d3dx8.h>
#include "tests/platform/d3d8/device_fixture.h"
#include "tests/platform/d3dx8/load_args.h"
#include "tests/platform/d3dx8/test_images.h"

namespace loadtest {

using testimg::Bytes;

using loadargs::Args;

// Bytes of one stored row (of texels, or of 4 x 4 blocks) and the number of rows of a level in
// the device's formats, from the formats' layouts.
inline uint32_t storedRowBytes(D3DFORMAT format, UINT width) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: return 4 * width;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8L8: return 2 * width;
        case D3DFMT_A8:
        case D3DFMT_L8: return width;
        case D3DFMT_DXT1: return 8 * ((width + 3) / 4);
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5: return 16 * ((width + 3) / 4);
        default: return 0;
    }
}
inline UINT storedRows(D3DFORMAT format, UINT height) {
    const bool blocks = format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
                        format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
    return blocks ? (height + 3) / 4 : height;
}

class OnDeviceLoad : public d3d8test::DeviceTest {
protected:
    OnDeviceLoad() : DeviceTest({.windowWidth = 16, .windowHeight = 16}) {}

    void TearDown() override {
        release();
        DeviceTest::TearDown();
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
        const HRESULT hr = D3DXCreateTextureFromFileExA(
            device, name.c_str(), a.width, a.height, a.mipLevels, a.usage, a.format, a.pool,
            a.filter, a.mipFilter, a.colorKey, info, nullptr, &texture);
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
        if (!texture || texture->LockRect(index, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
            return out;
        for (UINT y = 0; y < storedRows(d.Format, d.Height); ++y) {
            const uint8_t* p = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
            out.insert(out.end(), p, p + row);
        }
        texture->UnlockRect(index);
        return out;
    }

    IDirect3DTexture8* const kGarbage = reinterpret_cast<IDirect3DTexture8*>(uintptr_t{0x10});

    IDirect3DTexture8* texture = nullptr;
    testimg::TempDir dir;
};

}  // namespace loadtest
