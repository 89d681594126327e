// The stage-0 combiner: operations with no texture bound, the operations that blend two
// arguments by an alpha (rounded once), those of three arguments and the dot product, and the
// interpolated diffuse read with its fraction. Every case runs on the specialised span
// functions and on the general one.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

constexpr uint32_t kDiffuse = 0x80604020u;
constexpr uint32_t kFactor = 0x40C08010u;

struct NoTextureCase {
    const char* name;
    uint32_t colorOp, colorArg1, colorArg2;
    uint32_t alphaOp, alphaArg1, alphaArg2;
    uint32_t expected;
    uint32_t colorArg0 = D3DTA_CURRENT;
    uint32_t alphaArg0 = D3DTA_CURRENT;
};

// Stage 0's operations and arguments from a case of either table.
template <class Case>
void setStage(raster::StageState& s, const Case& c) {
    s.colorOp = c.colorOp;
    s.colorArg0 = c.colorArg0;
    s.colorArg1 = c.colorArg1;
    s.colorArg2 = c.colorArg2;
    s.alphaOp = c.alphaOp;
    s.alphaArg0 = c.alphaArg0;
    s.alphaArg1 = c.alphaArg1;
    s.alphaArg2 = c.alphaArg2;
}

void PrintTo(const NoTextureCase& c, std::ostream* os) { *os << c.name; }

class NoTexture : public ::testing::TestWithParam<std::tuple<NoTextureCase, Path>> {};

// A quad over the 8 x 8 target with diffuse kDiffuse and TFACTOR kFactor, no texture bound.
TEST_P(NoTexture, StageReadingTheTextureActsAsDisable) {
    const auto& [c, path] = GetParam();
    Target t(8, 8);
    std::vector<Vertex> v;
    raster::DrawCall call = coloredQuad(t, v, kDiffuse, general(path));
    call.state.textureFactor = kFactor;
    setStage(call.stage0, c);
    raster::draw(call);
    EXPECT_TRUE(everyPixelIs(t, c.expected));
}

constexpr uint32_t TEX = D3DTA_TEXTURE, DIF = D3DTA_DIFFUSE, CUR = D3DTA_CURRENT,
                   TF = D3DTA_TFACTOR;
constexpr uint32_t OFF = D3DTOP_DISABLE, SEL1 = D3DTOP_SELECTARG1;

// Reading TEXTURE in an argument the operation uses, with any modifier, or blending by the
// texture's alpha: the stage is skipped, and kDiffuse comes out, alpha included. Otherwise
// the operation runs as usual: SELECTARG1(TFACTOR) gives 0xC08010 with the diffuse alpha 0x80
// (alpha DISABLE); MODULATE(DIFFUSE, TFACTOR): 0x60 * 0xC0 / 255 = 72.3 -> 0x48,
// 0x40 * 0x80 / 255 = 32.1 -> 0x20, 0x20 * 0x10 / 255 = 2.0 -> 0x02. An alpha operation that
// reads TEXTURE gives the diffuse alpha 0x80.
INSTANTIATE_TEST_SUITE_P(
    Operations, NoTexture,
    ::testing::Combine(
        ::testing::Values(
            NoTextureCase{"SelectArg1Texture", SEL1, TEX, CUR, OFF, DIF, CUR, kDiffuse},
            NoTextureCase{"SelectArg2Texture", D3DTOP_SELECTARG2, DIF, TEX, OFF, DIF, CUR,
                          kDiffuse},
            NoTextureCase{"ModulateTextureDiffuse", D3DTOP_MODULATE, TEX, DIF, OFF, DIF, CUR,
                          kDiffuse},
            NoTextureCase{"AddTextureDiffuse", D3DTOP_ADD, TEX, DIF, OFF, DIF, CUR, kDiffuse},
            NoTextureCase{"SubtractDiffuseTexture", D3DTOP_SUBTRACT, DIF, TEX, OFF, DIF, CUR,
                          kDiffuse},
            NoTextureCase{"ComplementOfTexture", SEL1, TEX | D3DTA_COMPLEMENT, CUR, OFF, DIF, CUR,
                          kDiffuse},
            NoTextureCase{"ModulateTextureTfactor", D3DTOP_MODULATE, TEX, TF, OFF, DIF, CUR,
                          kDiffuse},
            NoTextureCase{"BlendByTextureAlpha", D3DTOP_BLENDTEXTUREALPHA, TF, DIF, OFF, DIF, CUR,
                          kDiffuse},
            NoTextureCase{"DisabledWhateverTheAlphaOperation", SEL1, TEX, CUR, SEL1, TF, CUR,
                          kDiffuse},
            NoTextureCase{"MultiplyAddReadsTextureAsItsThirdArgument", D3DTOP_MULTIPLYADD, TF, DIF,
                          OFF, DIF, CUR, kDiffuse, TEX},
            NoTextureCase{"LerpByTexture", D3DTOP_LERP, TF, DIF, OFF, DIF, CUR, kDiffuse, TEX},
            NoTextureCase{"DotProductOfTexture", D3DTOP_DOTPRODUCT3, TEX, DIF, OFF, DIF, CUR,
                          kDiffuse},
            NoTextureCase{"SelectArg1Tfactor", SEL1, TF, TEX, OFF, DIF, CUR, 0x80C08010u},
            NoTextureCase{"SelectArg2Tfactor", D3DTOP_SELECTARG2, TEX, TF, OFF, DIF, CUR,
                          0x80C08010u},
            NoTextureCase{"ModulateDiffuseTfactor", D3DTOP_MODULATE, DIF, TF, OFF, DIF, CUR,
                          0x80482002u},
            NoTextureCase{"AlphaOfTfactor", SEL1, TF, CUR, SEL1, TF, CUR, 0x40C08010u},
            NoTextureCase{"AlphaReadingTextureIsDiffuseAlpha", SEL1, TF, CUR, SEL1, TEX, CUR,
                          0x80C08010u},
            NoTextureCase{"AlphaModulateTextureIsDiffuseAlpha", SEL1, TF, CUR, D3DTOP_MODULATE, TEX,
                          TF, 0x80C08010u}),
        ::testing::Values(Path::Fast, Path::General)),
    CaseAndPathName());

// A Gouraud quad keeps its gradient under SELECTARG1(TEXTURE) with no texture: blue 0 at x = 0
// to 240 at x = 16 gives blue 15 i at column i.
TEST(NoTextureGouraud, KeepsTheInterpolatedColour) {
    for (Path path : {Path::Fast, Path::General}) {
        Target t(16, 4);
        auto c = [](int b) { return 0xFF000000u | static_cast<uint32_t>(b); };
        std::vector<Vertex> v;
        raster::DrawCall call = rampQuad(t, v, c(0), c(240), general(path));
        call.stage0.colorOp = D3DTOP_SELECTARG1;
        call.stage0.colorArg1 = D3DTA_TEXTURE;
        call.stage0.alphaOp = D3DTOP_DISABLE;
        raster::draw(call);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(t.color(i, 2), c(15 * i)) << pathName(path) << " " << i;
    }
}

// The operations that blend their two arguments by an alpha f round once, on the sum:
// round((arg1 * f + arg2 * (255 - f)) / 255). Texel 0xFF10EEFF (X8R8G8B8 reads alpha 255),
// diffuse 0x__808000, blend alpha f = 0x60 (96) from the source the operation names:
//   green: (238 * 96 + 128 * 159) / 255 = 169.41 -> 169 (each product rounded: 90 + 80 = 170),
//   red:   (16 * 96 + 128 * 159) / 255 = 85.84 -> 86,
//   blue:  (255 * 96 + 0 * 159) / 255 = 96.
// The alpha operation is DISABLE: the diffuse alpha comes out.
struct BlendCase {
    const char* name;
    uint32_t op;
    uint32_t texelAlpha, diffuseAlpha, factorAlpha;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class BlendByAlpha : public ::testing::TestWithParam<std::tuple<BlendCase, Path>> {};

TEST_P(BlendByAlpha, RoundsOnceOnTheSum) {
    const auto& [c, path] = GetParam();
    const uint32_t texel = c.texelAlpha << 24 | 0x10EEFFu;
    const raster::TextureLevel level{&texel, 1, 1, 1};
    const raster::Texture tex{&level, 1, true};
    const uint32_t diffuse = c.diffuseAlpha << 24 | 0x808000u;
    Target t(8, 8);
    std::vector<Vertex> v = {
        screenVertex(8, 8, 0, 8, 0.5, diffuse), screenVertex(8, 8, 0, 0, 0.5, diffuse),
        screenVertex(8, 8, 8, 8, 0.5, diffuse), screenVertex(8, 8, 8, 0, 0.5, diffuse)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(path));
    call.texture = &tex;
    call.state.textureFactor = c.factorAlpha << 24 | 0x123456u;
    call.stage0.colorOp = c.op;
    call.stage0.colorArg1 = D3DTA_TEXTURE;
    call.stage0.colorArg2 = D3DTA_DIFFUSE;
    call.stage0.alphaOp = D3DTOP_DISABLE;
    raster::draw(call);
    EXPECT_EQ(t.color(3, 4), c.diffuseAlpha << 24 | 0x56A960u);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, BlendByAlpha,
    ::testing::Combine(
        ::testing::Values(BlendCase{"DiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA, 0xFF, 0x60, 0xFF},
                          BlendCase{"TextureAlpha", D3DTOP_BLENDTEXTUREALPHA, 0x60, 0xFF, 0xFF},
                          BlendCase{"FactorAlpha", D3DTOP_BLENDFACTORALPHA, 0xFF, 0xFF, 0x60},
                          BlendCase{"CurrentAlpha", D3DTOP_BLENDCURRENTALPHA, 0xFF, 0x60, 0xFF}),
        ::testing::Values(Path::Fast, Path::General)),
    CaseAndPathName());

// The operations of three arguments (the third is COLORARG0 / ALPHAARG0) and the dot product.
// Texel 0x80E09010 (a texture with alpha), diffuse 0x60C0A080, TFACTOR 0x40FF8000.
//   MULTIPLYADD(TFACTOR + TEXTURE * DIFFUSE): red 255 + ... -> 255; green 128 + 144 * 160 / 255
//     (90.35 -> 90) = 218; blue 0 + 16 * 128 / 255 (8.03 -> 8) = 8.
//   LERP(by TFACTOR, of TEXTURE and DIFFUSE), rounded once: red f 255: 224; green f 128:
//     (128 * 144 + 127 * 160) / 255 = 151.97 -> 152; blue f 0: 128.
//   DOTPRODUCT3(TEXTURE, DIFFUSE): 2x - 255 is (193, 33, -223) and (129, 65, 1): the sum
//     24897 + 2145 - 223 = 26819, / 255 = 105.17 -> 105 in every channel, alpha included,
//     whatever the alpha operation (SELECTARG1 of the diffuse here).
//   DOTPRODUCT3(DIFFUSE, TFACTOR), nothing read from the texture (one colour per triangle):
//     (129, 65, 1) and (255, 1, -255): 32895 + 65 - 255 = 32705, / 255 = 128.25 -> 128.
//   The alpha operations: MULTIPLYADD 64 + 128 * 96 / 255 (48.19 -> 48) = 112; LERP
//     (64 * 128 + 191 * 96) / 255 = 104.03 -> 104; DOTPRODUCT3 of the two arguments' colours:
//     105, the colour SELECTARG1 of the texture.
struct ThreeArgumentCase {
    const char* name;
    uint32_t colorOp, colorArg0, colorArg1, colorArg2;
    uint32_t alphaOp, alphaArg0, alphaArg1, alphaArg2;
    uint32_t expected;
};

void PrintTo(const ThreeArgumentCase& c, std::ostream* os) { *os << c.name; }

class ThreeArguments : public ::testing::TestWithParam<std::tuple<ThreeArgumentCase, Path>> {};

TEST_P(ThreeArguments, CombineAsDocumented) {
    const auto& [c, path] = GetParam();
    const uint32_t texel = 0x80E09010u;
    const raster::TextureLevel level{&texel, 1, 1, 1};
    const raster::Texture tex{&level, 1, true};
    const uint32_t diffuse = 0x60C0A080u;
    Target t(8, 8);
    std::vector<Vertex> v = {
        screenVertex(8, 8, 0, 8, 0.5, diffuse), screenVertex(8, 8, 0, 0, 0.5, diffuse),
        screenVertex(8, 8, 8, 8, 0.5, diffuse), screenVertex(8, 8, 8, 0, 0.5, diffuse)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(path));
    call.texture = &tex;
    call.state.textureFactor = 0x40FF8000u;
    setStage(call.stage0, c);
    raster::draw(call);
    EXPECT_TRUE(everyPixelIs(t, c.expected));
}

constexpr uint32_t MAD = D3DTOP_MULTIPLYADD, LERP = D3DTOP_LERP, DOT3 = D3DTOP_DOTPRODUCT3;

INSTANTIATE_TEST_SUITE_P(
    Operations, ThreeArguments,
    ::testing::Combine(
        ::testing::Values(
            ThreeArgumentCase{"MultiplyAdd", MAD, TF, TEX, DIF, SEL1, CUR, DIF, CUR, 0x60FFDA08u},
            ThreeArgumentCase{"Lerp", LERP, TF, TEX, DIF, SEL1, CUR, DIF, CUR, 0x60E09880u},
            ThreeArgumentCase{"DotProductGivesTheAlphaToo", DOT3, CUR, TEX, DIF, SEL1, CUR, DIF,
                              CUR, 0x69696969u},
            ThreeArgumentCase{"DotProductOfConstants", DOT3, CUR, DIF, TF, SEL1, CUR, TEX, CUR,
                              0x80808080u},
            ThreeArgumentCase{"AlphaMultiplyAdd", SEL1, CUR, TEX, CUR, MAD, TF, TEX, DIF,
                              0x70E09010u},
            ThreeArgumentCase{"AlphaLerp", SEL1, CUR, TEX, CUR, LERP, TF, TEX, DIF, 0x68E09010u},
            ThreeArgumentCase{"AlphaDotProduct", SEL1, CUR, TEX, CUR, DOT3, CUR, TEX, DIF,
                              0x69E09010u}),
        ::testing::Values(Path::Fast, Path::General)),
    CaseAndPathName());

// The stage reads the interpolated diffuse with its fraction and rounds once, at its output.
// A 16 x 4 quad whose diffuse runs from `left` at x = 0 to `right` at x = 16: a channel going
// from 0 to 255 is 255 i / 16 = 15.9375 i at column i, 111.5625 at column 7 and 143.4375 at
// column 9 (binary fractions, exact in every path). Texel 0xCCCCCCCC (204 = 0.8 * 255, a
// texture with alpha), TFACTOR 0x22222222 (34). Each expected value is off by one where the
// diffuse is rounded to 112 and 143 first:
//   MODULATE(TEXTURE, DIFFUSE), colour and alpha: 0.8 * 111.5625 = 89.25 -> 89 (0x59), and
//     0.8 * 143.4375 = 114.75 -> 115 (0x73); first rounded: 89.6 -> 90, 114.4 -> 114.
//   LERP(by DIFFUSE | COMPLEMENT, of TEXTURE and TFACTOR), colour and alpha:
//     ((255 - d) 204 + d 34) / 255 = 204 - 2d/3: 129.625 -> 130 (0x82) and 108.375 -> 108
//     (0x6C); first rounded: 129.33 -> 129, 108.67 -> 109.
//   BLENDDIFFUSEALPHA(TEXTURE, TFACTOR), blending by the unrounded diffuse alpha:
//     (204 d + 34 (255 - d)) / 255 = 34 + 2d/3: 108.375 -> 108 and 129.625 -> 130; first
//     rounded: 108.67 -> 109, 129.33 -> 129. Alpha DISABLE: the diffuse alpha, 112 (0x70)
//     and 143 (0x8F).
//   Alpha MULTIPLYADD(TFACTOR + TEXTURE * DIFFUSE): 34 + 0.8 d = 123.25 -> 123 (0x7B) and
//     148.75 -> 149 (0x95); first rounded: 123.6 -> 124, 148.4 -> 148. Colour TFACTOR.
//   MODULATE(TEXTURE, DIFFUSE | ALPHAREPLICATE) with only the alpha ramping (0x00102030 to
//     0xFF102030): 0.8 times the alpha in r, g and b, 0x59 and 0x73 as above; alpha TFACTOR.
struct RampCase {
    const char* name;
    uint32_t colorOp, colorArg0, colorArg1, colorArg2;
    uint32_t alphaOp, alphaArg0, alphaArg1, alphaArg2;
    uint32_t left, right;
    uint32_t column7, column9;
};

void PrintTo(const RampCase& c, std::ostream* os) { *os << c.name; }

class UnroundedDiffuse : public ::testing::TestWithParam<std::tuple<RampCase, Path>> {};

TEST_P(UnroundedDiffuse, RoundsOnceAtTheStageOutput) {
    const auto& [c, path] = GetParam();
    const uint32_t texel = 0xCCCCCCCCu;
    const raster::TextureLevel level{&texel, 1, 1, 1};
    const raster::Texture tex{&level, 1, true};
    Target t(16, 4);
    std::vector<Vertex> v;
    raster::DrawCall call = rampQuad(t, v, c.left, c.right, general(path));
    call.texture = &tex;
    call.state.textureFactor = 0x22222222u;
    setStage(call.stage0, c);
    raster::draw(call);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(t.color(7, j), c.column7) << "row " << j;
        EXPECT_EQ(t.color(9, j), c.column9) << "row " << j;
    }
}

constexpr uint32_t MOD = D3DTOP_MODULATE, COMP = D3DTA_COMPLEMENT, REP = D3DTA_ALPHAREPLICATE;

INSTANTIATE_TEST_SUITE_P(
    Operations, UnroundedDiffuse,
    ::testing::Combine(
        ::testing::Values(
            RampCase{"ModulateColourAndAlpha", MOD, CUR, TEX, DIF, MOD, CUR, TEX, DIF, 0x00000000u,
                     0xFFFFFFFFu, 0x59595959u, 0x73737373u},
            RampCase{"LerpByComplementedDiffuse", LERP, DIF | COMP, TEX, TF, LERP, DIF | COMP, TEX,
                     TF, 0x00000000u, 0xFFFFFFFFu, 0x82828282u, 0x6C6C6C6Cu},
            RampCase{"BlendByDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA, CUR, TEX, TF, OFF, CUR, DIF,
                     CUR, 0x00000000u, 0xFFFFFFFFu, 0x706C6C6Cu, 0x8F828282u},
            RampCase{"AlphaMultiplyAdd", SEL1, CUR, TF, CUR, MAD, TF, TEX, DIF, 0x00000000u,
                     0xFFFFFFFFu, 0x7B222222u, 0x95222222u},
            RampCase{"ModulateByReplicatedAlpha", MOD, CUR, TEX, DIF | REP, SEL1, CUR, TF, CUR,
                     0x00102030u, 0xFF102030u, 0x22595959u, 0x22737373u}),
        ::testing::Values(Path::Fast, Path::General)),
    CaseAndPathName());

}  // namespace
}  // namespace rastertest
