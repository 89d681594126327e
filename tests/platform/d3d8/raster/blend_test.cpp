// Alpha test and alpha blending against the X8R8G8B8 colour buffer, bilinear filtering and
// mip levels. These states always take the general path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "raster_fixture.h"

namespace rastertest {
namespace {

// A quad over the whole 8 x 8 target in one colour, stage 0 passing the diffuse through.
raster::DrawCall coloredQuad(Target& t, std::vector<Vertex>& v, uint32_t color) {
    v = {screenVertex(8, 8, 0, 8, 0.5, color), screenVertex(8, 8, 0, 0, 0.5, color),
         screenVertex(8, 8, 8, 8, 0.5, color), screenVertex(8, 8, 8, 0, 0.5, color)};
    return makeCall(t, v, D3DPT_TRIANGLESTRIP, 2);
}

// SRCALPHA / INVSRCALPHA with alpha 0x40 (64/255) of red 0xFF over blue 0xFF:
//   red = round(255 * 64/255) + round(0 * 191/255) = 64 = 0x40,
//   blue = 0 + round(255 * 191/255) = 191 = 0xBF; alpha, blended the same way,
//   round(64 * 64/255) + round(255 * 191/255) = 16 + 191 = 207 = 0xCF.
TEST(Blend, SourceAlphaOverDestination) {
    Target t(8, 8);
    t.fill(0xFF0000FFu, 65535);
    std::vector<Vertex> v;
    raster::DrawCall call = coloredQuad(t, v, 0x40FF0000u);
    call.state.alphaBlend = true;
    call.state.srcBlend = D3DBLEND_SRCALPHA;
    call.state.destBlend = D3DBLEND_INVSRCALPHA;
    raster::draw(call);
    EXPECT_EQ(t.color(3, 3), 0xCF4000BFu);
}

// The frame-buffer blend rounds each product on its own, as the frames of a real Direct3D 8
// show along an alpha ramp (rounding the sum once is off by one on about a third of it):
// source (255, 160, 32) alpha 1 over (40, 90, 160):
//   red   round(255 * 1/255) + round(40 * 254/255)  = 1 + 40 = 41 (0x29)
//   green round(160 * 1/255) + round(90 * 254/255)  = 1 + 90 = 91 (0x5B; once: 90.3 -> 90)
//   blue  round(32 * 1/255)  + round(160 * 254/255) = 0 + 159 = 159 (0x9F)
//   alpha round(1 * 1/255)   + round(255 * 254/255) = 0 + 254 (0xFE)
TEST(Blend, EachProductRoundedOnItsOwn) {
    Target t(8, 8);
    t.fill(0xFF285AA0u, 65535);
    std::vector<Vertex> v;
    raster::DrawCall call = coloredQuad(t, v, 0x01FFA020u);
    call.state.alphaBlend = true;
    call.state.srcBlend = D3DBLEND_SRCALPHA;
    call.state.destBlend = D3DBLEND_INVSRCALPHA;
    raster::draw(call);
    EXPECT_EQ(t.color(3, 3), 0xFE295B9Fu);
}

// ONE / ONE adds and saturates: 0x80C0FF + 0x80C001 = 0xFFFFFF, alpha 0xFF.
TEST(Blend, AdditiveSaturates) {
    Target t(8, 8);
    t.fill(0xFF80C001u, 65535);
    std::vector<Vertex> v;
    raster::DrawCall call = coloredQuad(t, v, 0xFF80C0FFu);
    call.state.alphaBlend = true;
    call.state.srcBlend = D3DBLEND_ONE;
    call.state.destBlend = D3DBLEND_ONE;
    raster::draw(call);
    EXPECT_EQ(t.color(0, 0), 0xFFFFFFFFu);
}

// The buffer has no alpha: DESTALPHA reads 1, so ZERO / DESTALPHA keeps the destination
// whatever its stored alpha byte.
TEST(Blend, DestinationAlphaReadsOne) {
    Target t(8, 8);
    t.fill(0x00123456u, 65535);
    std::vector<Vertex> v;
    raster::DrawCall call = coloredQuad(t, v, 0xFFFFFFFFu);
    call.state.alphaBlend = true;
    call.state.srcBlend = D3DBLEND_ZERO;
    call.state.destBlend = D3DBLEND_DESTALPHA;
    raster::draw(call);
    EXPECT_EQ(t.color(5, 5), 0xFF123456u);
}

// Alpha test GREATEREQUAL 0x80: a Gouraud quad with alpha 0 on the left and 240 on the right
// (alpha 15 i at column i, as in the Gouraud test) keeps columns with 15 i >= 128, i >= 9;
// the rejected pixels write neither colour nor depth.
TEST(AlphaTest, RejectsPixelsBelowTheReference) {
    Target t(16, 4);
    std::vector<Vertex> v = {screenVertex(16, 4, 0, 4, 0.5, 0x00FFFFFFu), screenVertex(16, 4, 0, 0, 0.5, 0x00FFFFFFu),
                             screenVertex(16, 4, 16, 4, 0.5, 0xF0FFFFFFu), screenVertex(16, 4, 16, 0, 0.5, 0xF0FFFFFFu)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2);
    call.state.alphaTest = true;
    call.state.alphaFunc = D3DCMP_GREATEREQUAL;
    call.state.alphaRef = 0x80;
    raster::draw(call);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(t.drawn(i, 2), i >= 9) << i;
        EXPECT_EQ(t.depth(i, 2), i >= 9 ? 32768 : 65535) << i;
    }
}

// Bilinear magnification of a 2 x 1 texture (black, white) over a 16-pixel row, u from 0 to 1:
// s = i / 8 at pixel i, sample point s - 0.5 = i/8 - 0.5 between texel centres 0.5 and 1.5.
// Left of the first centre and right of the last, WRAP blends with the other texel:
//   i = 4: s = 0.5, exactly on texel 0's centre: black.
//   i = 8: s = 1.0, halfway between the centres: 128 (255 * 128/256 = 127.5 -> 128).
//   i = 12: s = 1.5, texel 1's centre: white.
TEST(Filter, LinearMagnificationBlendsNeighbours) {
    std::vector<uint32_t> texels = {0x00000000u, 0x00FFFFFFu};
    raster::TextureLevel level{texels.data(), 2, 1, 2};
    raster::Texture tex{&level, 1, false};
    Target t(16, 4);
    std::vector<Vertex> v = {screenVertex(16, 4, 0, 4, 0.5, 0xFFFFFFFFu, 0, 1), screenVertex(16, 4, 0, 0, 0.5, 0xFFFFFFFFu, 0, 0),
                             screenVertex(16, 4, 16, 4, 0.5, 0xFFFFFFFFu, 1, 1), screenVertex(16, 4, 16, 0, 0.5, 0xFFFFFFFFu, 1, 0)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2);
    call.texture = &tex;
    call.stage0.colorOp = D3DTOP_SELECTARG1;
    call.stage0.colorArg1 = D3DTA_TEXTURE;
    call.stage0.alphaOp = D3DTOP_DISABLE;
    call.stage0.magFilter = D3DTEXF_LINEAR;
    call.stage0.minFilter = D3DTEXF_LINEAR;
    raster::draw(call);
    EXPECT_EQ(t.color(4, 1), 0xFF000000u);
    EXPECT_EQ(t.color(8, 1), 0xFF808080u);
    EXPECT_EQ(t.color(12, 1), 0xFFFFFFFFu);
}

// Mip levels: an 8 x 8 level 0 in red, a 4 x 4 level 1 in green, 2 x 2 level 2 in blue, drawn
// on a 2 x 2 pixel quad (4 texels per pixel of level 0: LOD log2(4) = 2).
//  - MIPFILTER NONE: level 0 only, red.
//  - MIPFILTER POINT: the nearest level to LOD 2, blue.
//  - POINT with MAXMIPLEVEL 3 beyond the chain: clamped to the last level, blue.
TEST(Filter, MipLevelsFollowTheLevelOfDetail) {
    std::vector<uint32_t> l0(64, 0x00FF0000u), l1(16, 0x0000FF00u), l2(4, 0x000000FFu);
    const raster::TextureLevel levels[3] = {{l0.data(), 8, 8, 8}, {l1.data(), 4, 4, 4}, {l2.data(), 2, 2, 2}};
    raster::Texture tex{levels, 3, false};
    struct Case {
        uint32_t mipFilter, maxMipLevel, expected;
    };
    for (const Case& c : {Case{D3DTEXF_NONE, 0, 0xFFFF0000u}, Case{D3DTEXF_POINT, 0, 0xFF0000FFu},
                          Case{D3DTEXF_POINT, 3, 0xFF0000FFu}}) {
        Target t(8, 8);
        std::vector<Vertex> v = {screenVertex(8, 8, 0, 2, 0.5, 0xFFFFFFFFu, 0, 1), screenVertex(8, 8, 0, 0, 0.5, 0xFFFFFFFFu, 0, 0),
                                 screenVertex(8, 8, 2, 2, 0.5, 0xFFFFFFFFu, 1, 1), screenVertex(8, 8, 2, 0, 0.5, 0xFFFFFFFFu, 1, 0)};
        raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2);
        call.texture = &tex;
        call.stage0.colorOp = D3DTOP_SELECTARG1;
        call.stage0.colorArg1 = D3DTA_TEXTURE;
        call.stage0.alphaOp = D3DTOP_DISABLE;
        call.stage0.mipFilter = c.mipFilter;
        call.stage0.maxMipLevel = c.maxMipLevel;
        raster::draw(call);
        EXPECT_EQ(t.color(1, 1), c.expected) << "mip filter " << c.mipFilter << " max level " << c.maxMipLevel;
    }
}

}  // namespace
}  // namespace rastertest
