// IDirect3D8::GetDeviceCaps, IDirect3DDevice8::GetDeviceCaps and IDirect3D8::CheckDeviceFormat;
// the caps against the rasterizer's table of what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/d3d8/raster/supported.h"
#include "tests/platform/d3d8/device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::DeviceTest;
using d3d8test::PrintTo;

using CapsTest = DeviceTest;

// Holds the reported capabilities against three things: values written out here, the
// raster::kSupported table, and textures really made with CreateTexture. The CapsTest cases use
// the fixture's d3d and device, while the parameterised suites CapsRefusals and CheckDeviceFormats
// create and release an IDirect3D8 object of their own, since they ask nothing of a device.
// kFormatRows is used twice: its rows go to CheckDeviceFormat, and the plain texture rows among
// them go to CreateTexture as well. A change to what is drawn or made therefore has to be carried
// into the caps, the table and these rows together.
TEST_F(CapsTest, DeviceAndDirect3DObjectReportTheSameCaps) {
    D3DCAPS8 fromObject{}, fromDevice{};
    ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &fromObject), D3D_OK);
    ASSERT_EQ(device->GetDeviceCaps(&fromDevice), D3D_OK);
    // Both structures start zeroed, so a member that neither call writes compares equal, while a
    // nonzero member written by just one of them shows up here.
    EXPECT_EQ(std::memcmp(&fromObject, &fromDevice, sizeof fromObject), 0);
    EXPECT_EQ(fromDevice.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(fromDevice.AdapterOrdinal, 0u);
}

// What the device is made to do elsewhere in these tests must be in its caps: the cull modes,
// every depth function, the texture size limit and one stream of one texture stage.
TEST_F(CapsTest, CapsCoverWhatTheDeviceDraws) {
    D3DCAPS8 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    // The field is masked first, so other bits of PrimitiveMiscCaps do not matter here. Comparing
    // with the full mask demands all three modes, where a test for nonzero would pass with one.
    EXPECT_EQ(caps.PrimitiveMiscCaps &
                  (D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW),
              DWORD{D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW});
    // The eight low bits stand for the eight comparison functions, from NEVER (0x01) to ALWAYS
    // (0x80), so 0xff is the complete set and nothing beyond it.
    EXPECT_EQ(caps.ZCmpCaps, 0xffu);
    EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_ZTEST);
    EXPECT_EQ(caps.MaxTextureWidth, 4096u);
    EXPECT_EQ(caps.MaxTextureHeight, 4096u);
    EXPECT_EQ(caps.MaxStreams, 1u);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 1u);
    EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_MODULATE);
    EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_SELECTARG1);
    constexpr DWORD kThreeArgumentOps =
        D3DTEXOPCAPS_DOTPRODUCT3 | D3DTEXOPCAPS_MULTIPLYADD | D3DTEXOPCAPS_LERP;
    // Equality with the whole mask is needed because EXPECT_TRUE on the masked value would already
    // pass with one of the three bits set.
    EXPECT_EQ(caps.TextureOpCaps & kThreeArgumentOps, kThreeArgumentOps);
    // Not drawn: they work with a second stage.
    EXPECT_FALSE(caps.TextureOpCaps & (D3DTEXOPCAPS_PREMODULATE | D3DTEXOPCAPS_BUMPENVMAP));
    EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS);
    EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE);  // drawn per channel
    EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP);           // all five operations
    // This part of FVFCaps is a number and not a set of flags, so it is masked out and compared by
    // value.
    EXPECT_EQ(caps.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK, 8u);  // TEX0..TEX8, TEXCOORDINDEX
}

// What is accepted but not drawn has its cap clear, so a program can tell: texture coordinate
// generation (the TCI_* modes of TEXCOORDINDEX), projected coordinates, fog, dithering, ZBIAS,
// w-buffers, anisotropy, user clip planes, larger points.
TEST_F(CapsTest, CapsLeaveOutWhatIsNotDrawn) {
    D3DCAPS8 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_FALSE(caps.VertexProcessingCaps & D3DVTXPCAPS_TEXGEN);
    EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_PROJECTED);
    // The whole field is compared, so a raster cap added for a new feature fails here until it is
    // listed. This one line covers fog, dithering, ZBIAS and w-buffers without naming their bits.
    EXPECT_EQ(caps.RasterCaps, DWORD{D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_MIPMAPLODBIAS});
    EXPECT_EQ(caps.MaxAnisotropy, 1u);
    EXPECT_EQ(caps.MaxUserClipPlanes, 0u);
    EXPECT_EQ(caps.MaxPointSize, 1.0f);
    EXPECT_EQ(caps.MaxTextureBlendStages, 1u);
}

// The caps and the rasterizer's table (raster/supported.h) say the same thing: each YES row's
// bits are reported in its field and no --- row's are; a field the table names reports no bit
// that none of its YES rows holds; no bit stands in two rows (drawn and not drawn at once); and
// the counts are the table's limits.
TEST_F(CapsTest, ReportExactlyWhatTheTableSaysIsDrawn) {
    D3DCAPS8 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    // Gathers the rows that speak of one caps field. With a drawn row 0x1 and an undrawn row 0x4,
    // named ends as 0x5 and drawn as 0x1; the field must then equal 0x1, so a reported 0x2 that no
    // row mentions fails too.
    struct Field {
        // A pointer to member lets a table row choose the field at run time. It reaches DWORD
        // members only, so the float MaxPointSize is compared by itself at the end.
        DWORD D3DCAPS8::*caps;
        DWORD drawn = 0, named = 0;
    };
    std::vector<Field> fields;
    for (const raster::Support& row : raster::kSupported) {
        // A row without a caps field has no bit to be compared with.
        if (!row.caps) continue;
        if (row.drawn) {
            // A row may hold several bits, and all of them must be reported; for an undrawn row
            // not even one may be.
            EXPECT_EQ(caps.*row.caps & row.bits, row.bits) << row.what << " is drawn";
        } else {
            EXPECT_EQ(caps.*row.caps & row.bits, 0u) << row.what << " is not drawn";
        }
        auto field = std::find_if(fields.begin(), fields.end(),
                                  [&](const Field& f) { return f.caps == row.caps; });
        // Field{row.caps} leaves drawn and named at zero. The iterator is taken from insert
        // because growing the vector can invalidate the one find_if returned.
        if (field == fields.end()) field = fields.insert(fields.end(), Field{row.caps});
        // This must come before the bits are added to named, or the row would collide with itself.
        // It also catches two drawn rows that share a bit.
        EXPECT_EQ(field->named & row.bits, 0u) << row.what << ": a bit of another row";
        field->named |= row.bits;
        if (row.drawn) field->drawn |= row.bits;
    }
    // Guards against an empty pass: with no rows that name a field, the loops would check nothing
    // and the test would succeed.
    EXPECT_GE(fields.size(), 10u) << "the table names too few fields to stand for the caps";
    for (const Field& f : fields) EXPECT_EQ(caps.*f.caps, f.drawn);
    // Both stage counts are held against the same limit, so they cannot drift apart when the
    // number of stages changes.
    EXPECT_EQ(caps.MaxTextureBlendStages, raster::kLimits.stages);
    EXPECT_EQ(caps.MaxSimultaneousTextures, raster::kLimits.stages);
    EXPECT_EQ(caps.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK, raster::kLimits.textureCoordinateSets);
    EXPECT_EQ(caps.MaxAnisotropy, raster::kLimits.anisotropy);
    EXPECT_EQ(caps.MaxUserClipPlanes, raster::kLimits.userClipPlanes);
    EXPECT_EQ(caps.MaxPointSize, raster::kLimits.pointSize);
}

// One refused call and its outcome. The result alone is not enough to tell the causes apart, since
// three of the rows give D3DERR_INVALIDCALL, so the recorded error is checked as well.
struct CapsRefusal {
    const char* name;
    UINT adapter;
    D3DDEVTYPE type;
    // A flag and not a pointer, because the structure to be filled is a local of the test body and
    // does not exist when the table is built.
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
    EXPECT_EQ(d3d->GetDeviceCaps(row.adapter, row.type, row.nullCaps ? nullptr : &caps),
              row.result);
    // The failure is looked up by the object, so it has to be read before the Release below.
    EXPECT_EQ(d3d8::lastFailure(d3d).id, row.error);
    // A count of zero shows that the refused call left no extra reference on the object.
    EXPECT_EQ(d3d->Release(), 0u);
}

// Each row spoils one argument and keeps the others valid, so a refusal has a single cause; 9 is
// no enumerator of D3DDEVTYPE. The names become part of the test names and must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CapsRefusals,
    ::testing::Values(
        CapsRefusal{"SecondAdapter", 1, D3DDEVTYPE_HAL, false, D3DERR_INVALIDCALL, Err::BadAdapter},
        CapsRefusal{"Reference", 0, D3DDEVTYPE_REF, false, D3DERR_NOTAVAILABLE,
                    Err::DeviceTypeNotAvailable},
        CapsRefusal{"Software", 0, D3DDEVTYPE_SW, false, D3DERR_NOTAVAILABLE,
                    Err::DeviceTypeNotAvailable},
        CapsRefusal{"UnknownType", 0, static_cast<D3DDEVTYPE>(9), false, D3DERR_INVALIDCALL,
                    Err::BadDeviceType},
        CapsRefusal{"NullCaps", 0, D3DDEVTYPE_HAL, true, D3DERR_INVALIDCALL, Err::NullPointer}),
    [](const auto& info) { return std::string(info.param.name); });

// The device's version takes neither adapter nor type, so the pointer is its only argument to
// refuse.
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

// Availability hangs on the combination and not on the format alone: R5G6B5 is offered as a
// texture but not as a render target, and D16 as a depth surface but not as a texture.
// PaletteDesktop is the one row with another display format.
const FormatRow kFormatRows[] = {
    {"TextureA8R8G8B8", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, true},
    {"TextureX8R8G8B8", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, true},
    {"TextureR5G6B5", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, true},
    {"TextureX1R5G5B5", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_X1R5G5B5, true},
    {"TextureA1R5G5B5", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A1R5G5B5, true},
    {"TextureA4R4G4B4", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, true},
    {"TextureA8", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8, true},
    {"TextureL8", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_L8, true},
    {"TextureA8L8", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8L8, true},
    {"TextureDxt1", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, true},
    {"TextureDxt2", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT2, true},
    {"TextureDxt3", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT3, true},
    {"TextureDxt4", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT4, true},
    {"TextureDxt5", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, true},
    {"DynamicDxt5", D3DFMT_X8R8G8B8, D3DUSAGE_DYNAMIC, D3DRTYPE_TEXTURE, D3DFMT_DXT5, true},
    {"LevelSurfaceDxt1", D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE, D3DFMT_DXT1, true},
    {"TextureR8G8B8", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R8G8B8, false},
    {"TextureX4R4G4B4", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_X4R4G4B4, false},
    {"TextureA4L4", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A4L4, false},
    {"TextureR3G3B2", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R3G3B2, false},
    {"TextureA8R3G3B2", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R3G3B2, false},
    {"RenderTargetDxt1", D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_DXT1,
     false},
    {"RenderTargetR5G6B5", D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_R5G6B5,
     false},
    {"DynamicTexture", D3DFMT_X8R8G8B8, D3DUSAGE_DYNAMIC, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, true},
    {"DepthD16", D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, true},
    {"DepthD24S8", D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, false},
    {"RenderTargetX8R8G8B8", D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE,
     D3DFMT_X8R8G8B8, true},
    {"TexturePalette", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8, false},
    {"TextureDepthFormat", D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_D16, false},
    {"CubeTexture", D3DFMT_X8R8G8B8, 0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8, false},
    {"PaletteDesktop", D3DFMT_P8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, false},
};

// Every "available" row is a resource CreateTexture or CreateDevice makes; every other row is
// one they refuse.
TEST_P(CheckDeviceFormats, AnswersWhatTheDeviceMakes) {
    const FormatRow& row = GetParam();
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    const HRESULT hr = d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, row.display,
                                              row.usage, row.type, row.format);
    EXPECT_EQ(hr, row.available ? D3D_OK : D3DERR_NOTAVAILABLE);
    if (!row.available) {
        // Whatever made the combination unavailable, the same error is expected; rows that succeed
        // have no failure to look at.
        EXPECT_EQ(d3d8::lastFailure(d3d).id, Err::FormatNotAvailable);
    }
    EXPECT_EQ(d3d->Release(), 0u);
}

// A texture format CheckDeviceFormat offers is one CreateTexture makes, and the other way round.
TEST_F(CapsTest, TexturesCheckDeviceFormatOffersAreTheOnesCreateTextureMakes) {
    for (const FormatRow& row : kFormatRows) {
        // CreateTexture takes no display format, so PaletteDesktop must be skipped: its A8R8G8B8
        // is refused for that desktop, yet the same texture is made here. Surface and cube rows
        // and other usages are not plain textures.
        if (row.type != D3DRTYPE_TEXTURE || row.display != D3DFMT_X8R8G8B8 ||
            (row.usage & ~DWORD{D3DUSAGE_DYNAMIC}) != 0)
            continue;
        // Starts null so that the release below is skipped when no texture was handed out, and a
        // texture made against expectation is still released.
        IDirect3DTexture8* texture = nullptr;
        const HRESULT hr =
            device->CreateTexture(16, 16, 0, row.usage, row.format, D3DPOOL_DEFAULT, &texture);
        EXPECT_EQ(SUCCEEDED(hr), row.available) << row.name;
        if (texture) texture->Release();
    }
}

// TextureCaps promise nothing the textures do not do: every format takes any size (no POW2,
// SQUAREONLY), alpha is sampled, mip chains are made and sampled.
TEST_F(CapsTest, TextureCapsAreTrueOfEveryFormat) {
    D3DCAPS8 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_POW2);
    EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
    EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_ALPHA);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP);
    EXPECT_FALSE(caps.TextureCaps & (D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP |
                                     D3DPTEXTURECAPS_ALPHAPALETTE));
    for (D3DFORMAT f :
         {D3DFMT_R5G6B5, D3DFMT_A8, D3DFMT_A8L8, D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
        IDirect3DTexture8* texture = nullptr;
        // 5 x 3 is neither square nor a power of two, nor a multiple of the 4 x 4 DXT block. Zero
        // levels asks for the full chain, 5 x 3, 2 x 1 and 1 x 1, which gives the count of 3
        // expected below.
        EXPECT_EQ(device->CreateTexture(5, 3, 0, 0, f, D3DPOOL_MANAGED, &texture), D3D_OK) << f;
        if (!texture) continue;
        EXPECT_EQ(texture->GetLevelCount(), 3u);
        texture->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CheckDeviceFormats, ::testing::ValuesIn(kFormatRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
