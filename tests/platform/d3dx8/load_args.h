// load_args.h: the arguments of D3DXCreateTextureFromFileExA after the file name, and the checks
// of the source information it fills, for the loader tests on the fake device and on the
// software device.
// Needs: d3dx8.h, GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <d3dx8.h>

namespace loadargs {

// The defaults take everything from the file.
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

// Source information no call has written: every byte 0xAB, as isUnwritten finds it.
inline D3DXIMAGE_INFO unwrittenInfo() {
    D3DXIMAGE_INFO info;
    std::memset(&info, 0xAB, sizeof info);
    return info;
}
inline bool isUnwritten(const D3DXIMAGE_INFO& info) {
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&info);
    return std::all_of(raw, raw + sizeof info, [](uint8_t b) { return b == 0xAB; });
}

// Every field of the source information a load filled.
inline void expectInfo(const D3DXIMAGE_INFO& actual, const D3DXIMAGE_INFO& expected) {
    EXPECT_EQ(actual.Width, expected.Width);
    EXPECT_EQ(actual.Height, expected.Height);
    EXPECT_EQ(actual.Depth, expected.Depth);
    EXPECT_EQ(actual.MipLevels, expected.MipLevels);
    EXPECT_EQ(actual.Format, expected.Format);
    EXPECT_EQ(actual.ResourceType, expected.ResourceType);
    EXPECT_EQ(actual.ImageFileFormat, expected.ImageFileFormat);
}

}  // namespace loadargs
