// Texture formats besides the 32-bit ones: level sizes, pitches and Size, locks on DXT block
// boundaries, and what the rasterizer samples from each format: a point-sampled quad over the
// whole back buffer, read at every texel's centre, against the documented expansions worked
// out by hand (5-bit v -> (v << 3) | (v >> 2), 6-bit (v << 2) | (v >> 4), 4-bit 17 v, missing
// colour 0, missing alpha 255; DXT by its documented decode).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/d3d8/device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::DeviceTest;
using d3d8test::PrintTo;

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------------------------
// Level sizes
// ---------------------------------------------------------------------------------------------
struct LevelLayout {
    UINT width, height, pitch, size;
};

struct LayoutCase {
    const char* name;
    D3DFORMAT format;
    UINT width, height;
    std::vector<LevelLayout> levels;  // the whole chain
};

// Pitch: bytes per row of texels, or per row of 4 x 4 blocks (DXT1 8 bytes, DXT2..5 16 bytes a
// block); Size: pitch times rows of texels or of blocks, partial blocks counted whole.
const LayoutCase kLayouts[] = {
    {"R5G6B5", D3DFMT_R5G6B5, 3, 5, {{3, 5, 6, 30}, {1, 2, 2, 4}, {1, 1, 2, 2}}},
    {"X1R5G5B5",
     D3DFMT_X1R5G5B5,
     16,
     8,
     {{16, 8, 32, 256}, {8, 4, 16, 64}, {4, 2, 8, 16}, {2, 1, 4, 4}, {1, 1, 2, 2}}},
    {"A1R5G5B5", D3DFMT_A1R5G5B5, 2, 2, {{2, 2, 4, 8}, {1, 1, 2, 2}}},
    {"A4R4G4B4", D3DFMT_A4R4G4B4, 1, 3, {{1, 3, 2, 6}, {1, 1, 2, 2}}},
    {"A8", D3DFMT_A8, 5, 3, {{5, 3, 5, 15}, {2, 1, 2, 2}, {1, 1, 1, 1}}},
    {"L8", D3DFMT_L8, 1, 1, {{1, 1, 1, 1}}},
    {"A8L8", D3DFMT_A8L8, 4, 2, {{4, 2, 8, 16}, {2, 1, 4, 4}, {1, 1, 2, 2}}},
    {"Dxt1OneTexelIsOneBlock", D3DFMT_DXT1, 1, 1, {{1, 1, 8, 8}}},
    {"Dxt1FiveByFive", D3DFMT_DXT1, 5, 5, {{5, 5, 16, 32}, {2, 2, 8, 8}, {1, 1, 8, 8}}},
    {"Dxt2", D3DFMT_DXT2, 4, 4, {{4, 4, 16, 16}, {2, 2, 16, 16}, {1, 1, 16, 16}}},
    {"Dxt3SixByTen",
     D3DFMT_DXT3,
     6,
     10,
     {{6, 10, 32, 96}, {3, 5, 16, 32}, {1, 2, 16, 16}, {1, 1, 16, 16}}},
    {"Dxt4", D3DFMT_DXT4, 8, 1, {{8, 1, 32, 32}, {4, 1, 16, 16}, {2, 1, 16, 16}, {1, 1, 16, 16}}},
    {"Dxt5",
     D3DFMT_DXT5,
     256,
     256,
     {{256, 256, 1024, 65536},
      {128, 128, 512, 16384},
      {64, 64, 256, 4096},
      {32, 32, 128, 1024},
      {16, 16, 64, 256},
      {8, 8, 32, 64},
      {4, 4, 16, 16},
      {2, 2, 16, 16},
      {1, 1, 16, 16}}},
};

class TextureLayouts : public DeviceTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(TextureLayouts, ReportTheirOwnBytes) {
    const LayoutCase& c = GetParam();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(c.width, c.height, 0, 0, c.format, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), c.levels.size());
    for (UINT i = 0; i < c.levels.size(); ++i) {
        const LevelLayout& l = c.levels[i];
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(i, &desc), D3D_OK);
        EXPECT_EQ(desc.Format, c.format) << i;
        EXPECT_EQ(desc.Width, l.width) << i;
        EXPECT_EQ(desc.Height, l.height) << i;
        EXPECT_EQ(desc.Size, l.size) << i;
        IDirect3DSurface8* surface = nullptr;
        ASSERT_EQ(texture->GetSurfaceLevel(i, &surface), D3D_OK);
        D3DSURFACE_DESC surfaceDesc{};
        ASSERT_EQ(surface->GetDesc(&surfaceDesc), D3D_OK);
        EXPECT_EQ(std::memcmp(&surfaceDesc, &desc, sizeof desc), 0) << i;
        surface->Release();
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(i, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, static_cast<INT>(l.pitch)) << i;
        std::memset(locked.pBits, 0xA5, l.size);  // the whole Size is the level's (ASan checks)
        ASSERT_EQ(texture->UnlockRect(i), D3D_OK);
    }
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, TextureLayouts, testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, EveryFormatTakesTheLargestSizeAndAnySize) {
    for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_A8, D3DFMT_DXT1, D3DFMT_DXT5}) {
        for (auto [w, h] : {std::pair<UINT, UINT>{4096, 4096}, {4096, 1}, {3, 7}, {1, 4096}}) {
            IDirect3DTexture8* texture = nullptr;
            ASSERT_EQ(device->CreateTexture(w, h, 1, 0, f, D3DPOOL_SYSTEMMEM, &texture), D3D_OK)
                << f << " " << w;
            texture->Release();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Locks on DXT levels: a 10 x 6 DXT1 texture has 3 x 2 blocks of 8 bytes (pitch 24) at level 0,
// 5 x 3 texels (2 x 1 blocks) at level 1, 2 x 1 at level 2.
// ---------------------------------------------------------------------------------------------
struct BlockLock {
    const char* name;
    UINT level;
    RECT rect;
    Err error;      // Err::None: the lock succeeds
    size_t offset;  // of pBits from the whole level's start
};

const BlockLock kBlockLocks[] = {
    {"FirstBlock", 0, {0, 0, 4, 4}, Err::None, 0},
    {"SecondBlock", 0, {4, 0, 8, 4}, Err::None, 8},
    {"BottomRightAtTheEdges", 0, {8, 4, 10, 6}, Err::None, 24 + 16},
    {"WholeLevel", 0, {0, 0, 10, 6}, Err::None, 0},
    {"TwoBlocksWide", 0, {4, 4, 10, 6}, Err::None, 24 + 8},
    {"Level1ToItsEdges", 1, {4, 0, 5, 3}, Err::None, 8},
    {"Level2Whole", 2, {0, 0, 2, 1}, Err::None, 0},
    {"LeftOffABlock", 0, {1, 0, 4, 4}, Err::LockRectOffBlocks, 0},
    {"TopOffABlock", 0, {0, 2, 4, 4}, Err::LockRectOffBlocks, 0},
    {"RightInsideABlock", 0, {0, 0, 5, 4}, Err::LockRectOffBlocks, 0},
    {"BottomInsideABlock", 0, {0, 0, 4, 5}, Err::LockRectOffBlocks, 0},
    {"Level2PartOfItsBlock", 2, {0, 0, 1, 1}, Err::LockRectOffBlocks, 0},
    {"PastTheRightEdge", 0, {8, 4, 12, 6}, Err::BadLockRect, 0},
};

class DxtLocks : public DeviceTest, public testing::WithParamInterface<BlockLock> {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(device->CreateTexture(10, 6, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
    }
    void TearDown() override {
        if (texture) texture->Release();
        DeviceTest::TearDown();
    }
    IDirect3DTexture8* texture = nullptr;
};

TEST_P(DxtLocks, LieOnBlockBoundariesExceptAtTheEdges) {
    const BlockLock& c = GetParam();
    D3DLOCKED_RECT whole{};
    ASSERT_EQ(texture->LockRect(c.level, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
    ASSERT_EQ(texture->UnlockRect(c.level), D3D_OK);
    D3DLOCKED_RECT part{};
    const HRESULT hr = texture->LockRect(c.level, &part, &c.rect, 0);
    if (c.error == Err::None) {
        ASSERT_EQ(hr, D3D_OK);
        EXPECT_EQ(part.Pitch, whole.Pitch);
        EXPECT_EQ(part.pBits, static_cast<uint8_t*>(whole.pBits) + c.offset);
        EXPECT_EQ(texture->UnlockRect(c.level), D3D_OK);
    } else {
        EXPECT_EQ(hr, D3DERR_INVALIDCALL);
        EXPECT_EQ(d3d8::lastFailure(texture).id, c.error);
        EXPECT_EQ(part.pBits, nullptr);
        EXPECT_EQ(texture->UnlockRect(c.level), D3DERR_INVALIDCALL);  // nothing was locked
    }
}

INSTANTIATE_TEST_SUITE_P(Rects, DxtLocks, testing::ValuesIn(kBlockLocks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Sampling: each format's texels as the rasterizer shows them
// ---------------------------------------------------------------------------------------------

// A quad over the whole 64 x 48 back buffer (identity transforms), u 0 -> 1 left to right and v
// 0 -> 1 top to bottom, point sampled: pixel (px, py) shows texel (floor(px * W / 64),
// floor(py * H / 48)), so the pixel at texel (x, y)'s centre is (floor((x + 0.5) * 64 / W),
// floor((y + 0.5) * 48 / H)), never on a texel edge for W, H of 4 or 8.
class SampledFormats : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        const float quad[4][5] = {
            {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
        ASSERT_EQ(device->CreateVertexBuffer(sizeof quad, 0, D3DFVF_XYZ | D3DFVF_TEX1,
                                             D3DPOOL_MANAGED, &vb),
                  D3D_OK);
        BYTE* data = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, quad, sizeof quad);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
    }
    void TearDown() override {
        if (vb) vb->Release();
        DeviceTest::TearDown();
    }

    // What the screen shows of each texel of a width x height texture: its colour (RGB), or with
    // alpha its alpha replicated into R, G and B (D3DTA_ALPHAREPLICATE), as 0x00RRGGBB.
    std::vector<uint32_t> seen(IDirect3DTexture8* texture, int width, int height, bool alpha) {
        EXPECT_EQ(
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF123456, 1.0f, 0),
            D3D_OK);
        device->SetStreamSource(0, vb, 20);
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1,
                                     D3DTA_TEXTURE | (alpha ? D3DTA_ALPHAREPLICATE : 0));
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        device->SetTexture(0, texture);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        device->SetTexture(0, nullptr);
        const std::vector<uint32_t> frame = d3d8test::readBackBuffer(device);
        std::vector<uint32_t> texels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int px = (2 * x + 1) * kWidth / (2 * width),
                          py = (2 * y + 1) * kHeight / (2 * height);
                texels.push_back(frame.empty() ? 0 : frame[py * kWidth + px] & 0x00FFFFFF);
            }
        return texels;
    }

    // Writes `rows` (each the tightly packed bytes of a row of texels or of blocks) into level 0.
    static void write(IDirect3DTexture8* texture, const std::vector<Bytes>& rows,
                      const RECT* rect = nullptr) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, rect, 0), D3D_OK);
        for (size_t r = 0; r < rows.size(); ++r)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + r * locked.Pitch, rows[r].data(),
                        rows[r].size());
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    }

    static std::vector<uint32_t> rgbOf(const std::vector<uint32_t>& argb) {
        std::vector<uint32_t> out;
        for (uint32_t c : argb) out.push_back(c & 0x00FFFFFF);
        return out;
    }
    static std::vector<uint32_t> alphaOf(const std::vector<uint32_t>& argb) {
        std::vector<uint32_t> out;
        for (uint32_t c : argb) out.push_back((c >> 24) * 0x010101u);
        return out;
    }

    IDirect3DVertexBuffer8* vb = nullptr;
};

struct SampleCase {
    const char* name;
    D3DFORMAT format;
    int size;                    // the texture is size x size, one level
    std::vector<Bytes> rows;     // level 0's bytes, row by row (rows of blocks for DXT)
    std::vector<uint32_t> argb;  // each texel as it must be sampled, row by row
};

// A 4 x 4 texture whose texel (x, y) is value (x + y) % 4 of four: each row is the one above
// shifted, so a wrong pitch or texel size shows.
SampleCase texelCase(const char* name, D3DFORMAT format, const std::vector<Bytes>& values,
                     const std::vector<uint32_t>& argb) {
    SampleCase c{name, format, 4, {}, {}};
    for (int y = 0; y < 4; ++y) {
        Bytes row;
        for (int x = 0; x < 4; ++x) {
            const Bytes& v = values[(x + y) % 4];
            row.insert(row.end(), v.begin(), v.end());
            c.argb.push_back(argb[(x + y) % 4]);
        }
        c.rows.push_back(row);
    }
    return c;
}

// An 8 x 8 DXT texture of 2 x 2 blocks: `detail` top left, decoding to `detailTexels`; solid red,
// green and blue blocks (c0 = c1, every index 0, opaque alpha) top right, bottom left, bottom
// right.
SampleCase blockCase(const char* name, D3DFORMAT format, const Bytes& detail,
                     const std::vector<uint32_t>& detailTexels) {
    auto solid = [format](uint16_t c) {
        Bytes b;
        if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) b.assign(8, 0xFF);  // every nibble 15
        if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) b = {255, 255, 0, 0, 0, 0, 0, 0};
        const Bytes colour = {uint8_t(c), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 8), 0, 0, 0, 0};
        b.insert(b.end(), colour.begin(), colour.end());
        return b;
    };
    SampleCase c{name, format, 8, {detail, solid(0x07E0)}, {}};
    const Bytes red = solid(0xF800), blue = solid(0x001F);
    c.rows[0].insert(c.rows[0].end(), red.begin(), red.end());
    c.rows[1].insert(c.rows[1].end(), blue.begin(), blue.end());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            c.argb.push_back(x < 4 && y < 4 ? detailTexels[y * 4 + x]
                             : y < 4        ? 0xFFFF0000u
                             : x < 4        ? 0xFF00FF00u
                                            : 0xFF0000FFu);
    return c;
}

std::vector<uint32_t> rowsOf(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return {a, b, c, d, a, b, c, d, a, b, c, d, a, b, c, d};
}

const SampleCase kSampleCases[] = {
    // 0x8410: r 16 -> 132, g 32 -> 130, b 16 -> 132; 0x0821: r 1 -> 8, g 1 -> 4, b 1 -> 8.
    texelCase("R5G6B5", D3DFMT_R5G6B5, {{0x00, 0xF8}, {0xE0, 0x07}, {0x10, 0x84}, {0x21, 0x08}},
              {0xFFFF0000, 0xFF00FF00, 0xFF848284, 0xFF080408}),
    // X is ignored and reads as opaque; 0x4210: 16, 16, 16 -> 132 each; 0x0421: 1 -> 8 each.
    texelCase("X1R5G5B5", D3DFMT_X1R5G5B5, {{0x00, 0x7C}, {0xE0, 0x83}, {0x10, 0x42}, {0x21, 0x04}},
              {0xFFFF0000, 0xFF00FF00, 0xFF848484, 0xFF080808}),
    texelCase("A1R5G5B5", D3DFMT_A1R5G5B5, {{0x00, 0xFC}, {0x00, 0x7C}, {0x1F, 0x80}, {0x10, 0x42}},
              {0xFFFF0000, 0x00FF0000, 0xFF0000FF, 0x00848484}),
    // Each nibble times 17.
    texelCase("A4R4G4B4", D3DFMT_A4R4G4B4, {{0x0F, 0xF0}, {0x34, 0x12}, {0x00, 0x0F}, {0x88, 0x88}},
              {0xFF0000FF, 0x11223344, 0x00FF0000, 0x88888888}),
    // A8 has no colour: RGB reads 0.
    texelCase("A8", D3DFMT_A8, {{0x00}, {0xFF}, {0x80}, {0x11}},
              {0x00000000, 0xFF000000, 0x80000000, 0x11000000}),
    texelCase("L8", D3DFMT_L8, {{0x00}, {0xFF}, {0x80}, {0x3C}},
              {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFF3C3C3C}),
    // Bytes L then A.
    texelCase("A8L8", D3DFMT_A8L8, {{0x80, 0xFF}, {0xFF, 0x00}, {0x3C, 0x11}, {0x00, 0x80}},
              {0xFF808080, 0x00FFFFFF, 0x113C3C3C, 0x80000000}),
    texelCase("A8R8G8B8", D3DFMT_A8R8G8B8,
              {{0x56, 0x34, 0x12, 0x80}, {0, 0, 0, 0}, {0xFF, 0, 0, 0xFF}, {1, 2, 3, 4}},
              {0x80123456, 0x00000000, 0xFF0000FF, 0x04030201}),
    // X8R8G8B8: whatever the X byte holds, alpha reads 255.
    texelCase("X8R8G8B8", D3DFMT_X8R8G8B8,
              {{0x56, 0x34, 0x12, 0x80}, {0, 0, 0, 0}, {0xFF, 0, 0, 0xFF}, {1, 2, 3, 4}},
              {0xFF123456, 0xFF000000, 0xFF0000FF, 0xFF030201}),
    // c0 = blue < c1 = red: three colours, (c0 + c1) / 2 = 127.5 -> 128, index 3 transparent black;
    // indices 0xE4 show entries 0, 1, 2, 3 along each row.
    blockCase("Dxt1", D3DFMT_DXT1, {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4},
              rowsOf(0xFF0000FF, 0xFFFF0000, 0xFF800080, 0x00000000)),
    // Explicit alpha nibbles 0..F texel by texel -> 17 v; colours always four: c0 = blue,
    // c1 = red, (2 c0 + c1) / 3 = (85, 0, 170), (c0 + 2 c1) / 3 = (170, 0, 85).
    blockCase("Dxt3", D3DFMT_DXT3,
              {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4,
               0xE4, 0xE4},
              {0x000000FF, 0x11FF0000, 0x225500AA, 0x33AA0055, 0x440000FF, 0x55FF0000, 0x665500AA,
               0x77AA0055, 0x880000FF, 0x99FF0000, 0xAA5500AA, 0xBBAA0055, 0xCC0000FF, 0xDDFF0000,
               0xEE5500AA, 0xFFAA0055}),
    // DXT2 is premultiplied and sampled as stored: the DXT3 texels.
    blockCase("Dxt2", D3DFMT_DXT2,
              {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4,
               0xE4, 0xE4},
              {0x000000FF, 0x11FF0000, 0x225500AA, 0x33AA0055, 0x440000FF, 0x55FF0000, 0x665500AA,
               0x77AA0055, 0x880000FF, 0x99FF0000, 0xAA5500AA, 0xBBAA0055, 0xCC0000FF, 0xDDFF0000,
               0xEE5500AA, 0xFFAA0055}),
    // a0 = 200 > a1 = 10: 200, 10, 173, 146, 119, 91, 64, 37 for indices 0..7 (texel i -> i % 8);
    // colour white.
    blockCase("Dxt5", D3DFMT_DXT5,
              {200, 10, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
              {0xC8FFFFFF, 0x0AFFFFFF, 0xADFFFFFF, 0x92FFFFFF, 0x77FFFFFF, 0x5BFFFFFF, 0x40FFFFFF,
               0x25FFFFFF, 0xC8FFFFFF, 0x0AFFFFFF, 0xADFFFFFF, 0x92FFFFFF, 0x77FFFFFF, 0x5BFFFFFF,
               0x40FFFFFF, 0x25FFFFFF}),
    // a0 = 10 <= a1 = 201: 10, 201, 48, 86, 125, 163, 0, 255.
    blockCase("Dxt4", D3DFMT_DXT4,
              {10, 201, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
              {0x0AFFFFFF, 0xC9FFFFFF, 0x30FFFFFF, 0x56FFFFFF, 0x7DFFFFFF, 0xA3FFFFFF, 0x00FFFFFF,
               0xFFFFFFFF, 0x0AFFFFFF, 0xC9FFFFFF, 0x30FFFFFF, 0x56FFFFFF, 0x7DFFFFFF, 0xA3FFFFFF,
               0x00FFFFFF, 0xFFFFFFFF}),
};

class SampledFormat : public SampledFormats, public testing::WithParamInterface<SampleCase> {};

TEST_P(SampledFormat, ShowsTheDocumentedExpansion) {
    const SampleCase& c = GetParam();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(c.size, c.size, 1, 0, c.format, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    write(texture, c.rows);
    EXPECT_EQ(seen(texture, c.size, c.size, false), rgbOf(c.argb)) << "colour";
    EXPECT_EQ(seen(texture, c.size, c.size, true), alphaOf(c.argb)) << "alpha";
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, SampledFormat, testing::ValuesIn(kSampleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A new texture's texels are zero bytes, sampled as those bytes decode: R5G6B5 black opaque, A8
// transparent, a zero DXT1 block (c0 = c1 = 0, index 0) opaque black, a zero DXT5 block
// (a0 = a1 = 0) transparent black.
TEST_F(SampledFormats, NewTexturesShowTheirZeroBytesDecoded) {
    const std::pair<D3DFORMAT, uint32_t> cases[] = {{D3DFMT_R5G6B5, 0xFF000000},
                                                    {D3DFMT_A8, 0x00000000},
                                                    {D3DFMT_L8, 0xFF000000},
                                                    {D3DFMT_DXT1, 0xFF000000},
                                                    {D3DFMT_DXT5, 0x00000000}};
    for (const auto& [format, argb] : cases) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        EXPECT_EQ(seen(texture, 4, 4, false), std::vector<uint32_t>(16, argb & 0xFFFFFF)) << format;
        EXPECT_EQ(seen(texture, 4, 4, true), std::vector<uint32_t>(16, (argb >> 24) * 0x010101u))
            << format;
        texture->Release();
    }
}

// Unlocking after a lock of one block decodes that block again and leaves the others.
TEST_F(SampledFormats, ALockedRectangleIsDecodedAgainAtUnlock) {
    const SampleCase& c = kSampleCases[9];  // DXT1
    ASSERT_EQ(c.format, D3DFMT_DXT1);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), D3D_OK);
    write(texture, c.rows);
    const RECT bottomRight{4, 4, 8, 8};
    write(texture, {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}}, &bottomRight);  // white
    std::vector<uint32_t> expected = rgbOf(c.argb);
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x) expected[y * 8 + x] = 0xFFFFFF;
    EXPECT_EQ(seen(texture, 8, 8, false), expected);
    texture->Release();
}

// The level's surface shares the level's lock, and its UnlockRect brings the sampled copy up to
// date too; a READONLY lock does not (what it might write is not decoded).
TEST_F(SampledFormats, WritesThroughTheSurfaceAreSampledAndReadOnlyLocksAreNot) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        std::memset(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, 0x40, 4);
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    EXPECT_EQ(seen(texture, 4, 4, false), std::vector<uint32_t>(16, 0x404040));

    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    static_cast<uint8_t*>(locked.pBits)[0] = 0x99;
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    EXPECT_EQ(seen(texture, 4, 4, false), std::vector<uint32_t>(16, 0x404040));
    surface->Release();
    texture->Release();
}

// A mip chain in a 16-bit format: each level keeps its own copy, and a mip filter (with its
// LOD bias) reaches them.
TEST_F(SampledFormats, EachLevelOfAChainIsSampledFromItsOwnTexels) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(128, 128, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        const uint16_t colour = level == 1 ? 0x07E0 : 0xF800;  // level 1 green, the others red
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 2, &colour,
                            2);
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    }
    // 128 texels over 64 x 48 pixels: LOD log2(128 / 48) = 1.415 (the longer derivative),
    // level 1 with a point mip filter.
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    EXPECT_EQ(seen(texture, 4, 4, false), std::vector<uint32_t>(16, 0x00FF00));
    // MIPMAPLODBIAS moves the LOD: 0.415 takes level 0, 1.465 still level 1, 1.515 level 2.
    auto bias = [&](float b) {
        DWORD v;
        std::memcpy(&v, &b, sizeof v);
        device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, v);
    };
    bias(-1.0f);
    EXPECT_EQ(seen(texture, 4, 4, false), std::vector<uint32_t>(16, 0xFF0000));
    bias(0.05f);
    EXPECT_EQ(seen(texture, 4, 4, false), std::vector<uint32_t>(16, 0x00FF00));
    bias(0.1f);
    EXPECT_EQ(seen(texture, 4, 4, false), std::vector<uint32_t>(16, 0xFF0000));
    bias(0.0f);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    EXPECT_EQ(seen(texture, 4, 4, false), std::vector<uint32_t>(16, 0xFF0000));
    texture->Release();
}

}  // namespace
