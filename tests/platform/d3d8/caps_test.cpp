// IDirect3D8::GetDeviceCaps, IDirect3DDevice8::GetDeviceCaps and IDirect3D8::CheckDeviceFormat.
#include <gtest/gtest.h>

#include <cstring>

#include "device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::DeviceTest;
using d3d8test::PrintTo;

using CapsTest = DeviceTest;

TEST_F(CapsTest, DeviceAndDirect3DObjectReportTheSameCaps) {
    D3DCAPS8 fromObject{}, fromDevice{};
    ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &fromObject), D3D_OK);
    ASSERT_EQ(device->GetDeviceCaps(&fromDevice), D3D_OK);
    EXPECT_EQ(std::memcmp(&fromObject, &fromDevice, sizeof fromObject), 0);
    EXPECT_EQ(fromDevice.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(fromDevice.AdapterOrdinal, 0u);
}

// What the device is made to do elsewhere in these tests must be in its caps: the cull modes,
// every depth function, the texture size limit and one stream of one texture stage.
TEST_F(CapsTest, CapsCoverWhatTheDeviceDraws) {
    D3DCAPS8 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.PrimitiveMiscCaps & (D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW),
              DWORD{D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW});
    EXPECT_EQ(caps.ZCmpCaps, 0xffu);
    EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_ZTEST);
    EXPECT_EQ(caps.MaxTextureWidth, 4096u);
    EXPECT_EQ(caps.MaxTextureHeight, 4096u);
    EXPECT_EQ(caps.MaxStreams, 1u);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 1u);
    EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_MODULATE);
    EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_SELECTARG1);
    EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE);  // drawn per channel
    EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP);           // all five operations
    EXPECT_EQ(caps.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK, 8u);          // TEX0..TEX8, TEXCOORDINDEX
}

// What is accepted but not drawn has its cap clear, so a program can tell: texture coordinate
// generation (the TCI_* modes of TEXCOORDINDEX), projected coordinates, fog, dithering, ZBIAS,
// MIPMAPLODBIAS, w-buffers, anisotropy, user clip planes, larger points.
TEST_F(CapsTest, CapsLeaveOutWhatIsNotDrawn) {
    D3DCAPS8 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_FALSE(caps.VertexProcessingCaps & D3DVTXPCAPS_TEXGEN);
    EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_PROJECTED);
    EXPECT_EQ(caps.RasterCaps, DWORD{D3DPRASTERCAPS_ZTEST});
    EXPECT_EQ(caps.MaxAnisotropy, 1u);
    EXPECT_EQ(caps.MaxUserClipPlanes, 0u);
    EXPECT_EQ(caps.MaxPointSize, 1.0f);
    EXPECT_EQ(caps.MaxTextureBlendStages, 1u);
}

struct CapsRefusal {
    const char* name;
    UINT adapter;
    D3DDEVTYPE type;
    bool nullCaps;
    HRESULT result;
    Err error;
};

class CapsRefusals : public ::testing::TestWithParam<CapsRefusal> {};

TEST_P(CapsRefusals, RefusedWithTheDocumentedResult) {
    const CapsRefusal& row = GetParam();
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DCAPS8 caps{};
    EXPECT_EQ(d3d->GetDeviceCaps(row.adapter, row.type, row.nullCaps ? nullptr : &caps), row.result);
    EXPECT_EQ(d3d8::lastFailure(d3d).id, row.error);
    EXPECT_EQ(d3d->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CapsRefusals,
    ::testing::Values(CapsRefusal{"SecondAdapter", 1, D3DDEVTYPE_HAL, false, D3DERR_INVALIDCALL, Err::BadAdapter},
                      CapsRefusal{"Reference", 0, D3DDEVTYPE_REF, false, D3DERR_NOTAVAILABLE,
                                  Err::DeviceTypeNotAvailable},
                      CapsRefusal{"Software", 0, D3DDEVTYPE_SW, false, D3DERR_NOTAVAILABLE,
                                  Err::DeviceTypeNotAvailable},
                      CapsRefusal{"UnknownType", 0, static_cast<D3DDEVTYPE>(9), false, D3DERR_INVALIDCALL,
                                  Err::BadDeviceType},
                      CapsRefusal{"NullCaps", 0, D3DDEVTYPE_HAL, true, D3DERR_INVALIDCALL, Err::NullPointer}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CapsTest, DeviceRefusesANullCapsPointer) {
    EXPECT_EQ(device->GetDeviceCaps(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NullPointer);
}

struct FormatRow {
    const char* name;
    D3DFORMAT display;
    DWORD usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    bool available;
};

class CheckDeviceFormats : public ::testing::TestWithParam<FormatRow> {};

// Every "available" row is a resource CreateTexture or CreateDevice makes; every other row is
// one they refuse.
TEST_P(CheckDeviceFormats, AnswersWhatTheDeviceMakes) {
    const FormatRow& row = GetParam();
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    const HRESULT hr = d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, row.display, row.usage,
                                              row.type, row.format);
    EXPECT_EQ(hr, row.available ? D3D_OK : D3DERR_NOTAVAILABLE);
    if (!row.available) {
        EXPECT_EQ(d3d8::lastFailure(d3d).id, Err::FormatNotAvailable);
    }
    EXPECT_EQ(d3d->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CheckDeviceFormats,
    ::testing::Values(
        FormatRow{"TextureA8R8G8B8", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, true},
        FormatRow{"TextureX8R8G8B8", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, true},
        FormatRow{"DynamicTexture", D3DFMT_X8R8G8B8, D3DUSAGE_DYNAMIC, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, true},
        FormatRow{"DepthD16", D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, true},
        FormatRow{"DepthD24S8", D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, false},
        FormatRow{"RenderTargetX8R8G8B8", D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE,
                  D3DFMT_X8R8G8B8, true},
        FormatRow{"TexturePalette", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8, false},
        FormatRow{"TextureDepthFormat", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_D16, false},
        FormatRow{"CubeTexture", D3DFMT_X8R8G8B8, 0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8, false},
        FormatRow{"PaletteDesktop", D3DFMT_P8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
