// Texel selection (point sampling at integer pixel centres, wrap), the stage without texture,
// the stage-0 combiner with the diffuse colour, Gouraud and flat colours, and
// perspective-correct texture coordinates. Every case runs on the specialised span functions
// and on the general one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

// A texture of w x h whose texel (a, b) is 0x00AABB00-ish: red = 16 a + 1, green = 16 b + 1,
// so every texel is distinct and its coordinates readable from a pixel; alpha 0 (an X8R8G8B8
// texture, whose alpha reads as 255).
struct GridTexture {
    GridTexture(int w, int h) : texels(static_cast<size_t>(w * h)) {
        for (int b = 0; b < h; ++b)
            for (int a = 0; a < w; ++a) texels[static_cast<size_t>(b * w + a)] = texel(a, b);
        level = {texels.data(), w, h, w};
        texture = {&level, 1, false};
    }
    static uint32_t texel(int a, int b) {
        return (static_cast<uint32_t>(16 * a + 1) << 16) | (static_cast<uint32_t>(16 * b + 1) << 8);
    }
    std::vector<uint32_t> texels;
    raster::TextureLevel level;
    raster::Texture texture;
};

// A quad over screen [x0, x1] x [y0, y1] with u from u0 to u1 left to right and v from v0 to
// v1 top to bottom, drawn as a strip, stage 0 selecting the texture.
raster::DrawCall texturedQuad(Path path, Target& t, std::vector<Vertex>& v, double x0, double y0,
                              double x1, double y1, float u0, float u1, float v0, float v1,
                              uint32_t color = 0xFFFFFFFFu) {
    const int w = t.width(), h = t.height();
    v = {screenVertex(w, h, x0, y1, 0.5, color, u0, v1),
         screenVertex(w, h, x0, y0, 0.5, color, u0, v0),
         screenVertex(w, h, x1, y1, 0.5, color, u1, v1),
         screenVertex(w, h, x1, y0, 0.5, color, u1, v0)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(path));
    call.stage0.colorOp = D3DTOP_SELECTARG1;
    call.stage0.colorArg1 = D3DTA_TEXTURE;
    call.stage0.alphaOp = D3DTOP_DISABLE;
    return call;
}

class Texturing : public ::testing::TestWithParam<Path> {
protected:
    raster::DrawCall quad(Target& t, std::vector<Vertex>& v, double x0, double y0, double x1,
                          double y1, float u0, float u1, float v0, float v1,
                          uint32_t color = 0xFFFFFFFFu) {
        return texturedQuad(GetParam(), t, v, x0, y0, x1, y1, u0, u1, v0, v1, color);
    }
};

// Point sampling of a 4 x 4 texture on a 16 x 16 target, the quad and its coordinates per row;
// pixel (i, j) shows texel ((i / pixelsPerTexel) mod 4, (j / pixelsPerTexel) mod 4).
//   MagnifiedTexelsCoverBlocks: quad (0,0)-(16,16), u and v from 0 to 1: the centre of pixel
//     (i, j) is at u = i/16, so s = 4u = i/4 and the texel is (floor(i/4), floor(j/4)): each
//     texel covers a 4 x 4 block, and pixel 4 (s = 1 exactly) already shows texel 1.
//   HalfPixelShiftedQuad: quad (-0.5,-0.5)-(15.5,15.5): pixel i sits at u = (i + 0.5)/16,
//     s = (i + 0.5)/4: texel floor((i + 0.5)/4) = floor(i/4) again (no centre on a boundary).
//   WrapRepeatsTheTexture: u and v from 0 to 2 over 16 pixels: s = 8 i / 16 = i / 2, texel
//     floor(i/2) mod 4, so the texture shows twice across; u = 1 (pixel 8) lands on texel 0.
//   NegativeCoordinatesWrap: u from -1 to 0 gives s = -4 + i/4, floor mod 4 = floor(i/4); v
//     from -3 to -2 likewise.
struct TexelCase {
    const char* name;
    double x0, y0, x1, y1;
    float u0, u1, v0, v1;
    int pixelsPerTexel;
};

void PrintTo(const TexelCase& c, std::ostream* os) { *os << c.name; }

class TexelSelection : public ::testing::TestWithParam<std::tuple<TexelCase, Path>> {};

TEST_P(TexelSelection, EveryPixelShowsItsTexel) {
    const auto& [c, path] = GetParam();
    GridTexture tex(4, 4);
    Target t(16, 16);
    std::vector<Vertex> v;
    raster::DrawCall call =
        texturedQuad(path, t, v, c.x0, c.y0, c.x1, c.y1, c.u0, c.u1, c.v0, c.v1);
    call.texture = &tex.texture;
    raster::draw(call);
    const int n = c.pixelsPerTexel;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(t.color(i, j), 0xFF000000u | GridTexture::texel((i / n) % 4, (j / n) % 4))
                << i << "," << j;
    EXPECT_TRUE(t.bordersIntact());
}

INSTANTIATE_TEST_SUITE_P(
    Quads, TexelSelection,
    ::testing::Combine(
        ::testing::Values(TexelCase{"MagnifiedTexelsCoverBlocks", 0, 0, 16, 16, 0, 1, 0, 1, 4},
                          TexelCase{"HalfPixelShiftedQuad", -0.5, -0.5, 15.5, 15.5, 0, 1, 0, 1, 4},
                          TexelCase{"WrapRepeatsTheTexture", 0, 0, 16, 16, 0, 2, 0, 2, 2},
                          TexelCase{"NegativeCoordinatesWrap", 0, 0, 16, 16, -1, 0, -3, -2, 4}),
        ::testing::Values(Path::Fast, Path::General)),
    CaseAndPathName());

// Address modes other than WRAP, u from -1 to 2 over 12 pixels on a 4-texel row: pixel i has
// s = -4 + i (whole texels, no boundary ambiguity: s is an integer, floor(s) = s).
//   CLAMP: clamp(s, 0, 3); MIRROR: period 8, 0 1 2 3 3 2 1 0; BORDER: the border colour
//   outside [0, 4); MIRRORONCE: |s| mirrored once (-1 -> 0, -4 -> 3), then clamped.
struct AddressCase {
    const char* name;
    uint32_t mode;
    int texel[12];  // texel column for pixels 0..11, -1 = border colour
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class AddressModes : public ::testing::TestWithParam<std::tuple<AddressCase, Path>> {};

TEST_P(AddressModes, PickTheTexelOutsideZeroToOne) {
    const auto& [c, path] = GetParam();
    GridTexture tex(4, 1);
    Target t(16, 16);
    std::vector<Vertex> v;
    // x from 0 to 12 with u from -1 to 2: s = 4u = -4 + i at pixel i.
    raster::DrawCall call = texturedQuad(path, t, v, 0, 0, 12, 16, -1, 2, 0, 1);
    call.texture = &tex.texture;
    call.stage0.addressU = c.mode;
    call.stage0.addressV = D3DTADDRESS_CLAMP;
    call.stage0.borderColor = 0xFF123456u;
    raster::draw(call);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(t.color(i, 5),
                  c.texel[i] < 0 ? 0xFF123456u : 0xFF000000u | GridTexture::texel(c.texel[i], 0))
            << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AddressModes,
    ::testing::Combine(
        ::testing::Values(
            AddressCase{"Clamp", D3DTADDRESS_CLAMP, {0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3}},
            AddressCase{"Mirror", D3DTADDRESS_MIRROR, {3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0}},
            AddressCase{"Border", D3DTADDRESS_BORDER, {-1, -1, -1, -1, 0, 1, 2, 3, -1, -1, -1, -1}},
            AddressCase{
                "MirrorOnce", D3DTADDRESS_MIRRORONCE, {3, 2, 1, 0, 0, 1, 2, 3, 3, 3, 3, 3}}),
        ::testing::Values(Path::Fast, Path::General)),
    CaseAndPathName());

// The mapping turned a quarter: u runs down the quad and v across, so the texel row changes
// from pixel to pixel along a span. Pixel (i, j): u = j/16, v = i/16, texel (floor(j/4),
// floor(i/4)).
TEST_P(Texturing, TransposedMappingChangesRowAlongTheSpan) {
    GridTexture tex(4, 4);
    Target t(16, 16);
    std::vector<Vertex> v = {screenVertex(16, 16, 0, 16, 0.5, 0xFFFFFFFFu, 1, 0),
                             screenVertex(16, 16, 0, 0, 0.5, 0xFFFFFFFFu, 0, 0),
                             screenVertex(16, 16, 16, 16, 0.5, 0xFFFFFFFFu, 1, 1),
                             screenVertex(16, 16, 16, 0, 0.5, 0xFFFFFFFFu, 0, 1)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam()));
    call.texture = &tex.texture;
    call.stage0.colorOp = D3DTOP_SELECTARG1;
    call.stage0.colorArg1 = D3DTA_TEXTURE;
    call.stage0.alphaOp = D3DTOP_DISABLE;
    raster::draw(call);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(t.color(i, j), 0xFF000000u | GridTexture::texel(j / 4, i / 4))
                << i << "," << j;
}

// A textured quad at z = 0.5 over a depth buffer holding 0 (nearer) where (i + 3j) % 5 == 0
// and 65535 elsewhere: with LESSEQUAL exactly the other pixels take the texel (and depth
// round(0.5 * 65535) = 32768); the near ones keep background and depth. Runs of passing and
// failing pixels of every length, in every position of an 8-pixel group; once with the
// texel row fixed along the span, once with it changing (transposed mapping).
TEST_P(Texturing, DepthTestedPerPixelInsideTexturedSpans) {
    GridTexture tex(4, 4);
    for (bool transposed : {false, true}) {
        SCOPED_TRACE(transposed ? "transposed" : "straight");
        Target t(16, 16);
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i) t.depth(i, j) = (i + 3 * j) % 5 == 0 ? 0 : 65535;
        std::vector<Vertex> v;
        raster::DrawCall call = quad(t, v, 0, 0, 16, 16, 0, 1, 0, 1);
        if (transposed) {
            std::swap(v[0].u, v[0].v);
            std::swap(v[1].u, v[1].v);
            std::swap(v[2].u, v[2].v);
            std::swap(v[3].u, v[3].v);
        }
        call.texture = &tex.texture;
        raster::draw(call);
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i) {
                const bool near = (i + 3 * j) % 5 == 0;
                const uint32_t texel = transposed ? GridTexture::texel(j / 4, i / 4)
                                                  : GridTexture::texel(i / 4, j / 4);
                ASSERT_EQ(t.color(i, j), near ? kBackground : 0xFF000000u | texel) << i << "," << j;
                ASSERT_EQ(t.depth(i, j), near ? 0 : 32768) << i << "," << j;
            }
    }
}

// No texture bound. This test expected opaque white from D3DTA_TEXTURE; frames of a real
// Direct3D 8 show instead that a stage whose colour operation reads TEXTURE with no texture
// acts as DISABLE: the diffuse colour and alpha come out (combine_test.cpp has the table of
// operations). A textured square with its image missing is still white, as XYZ|TEX1 vertices
// have no diffuse and that reads 0xFFFFFFFF.
TEST_P(Texturing, NoTextureDisablesTheStage) {
    Target t(8, 8);
    std::vector<Vertex> v;
    raster::DrawCall call = quad(t, v, 0, 0, 8, 8, 0, 1, 0, 1, 0x80102030u);
    call.stage0.alphaOp = D3DTOP_SELECTARG1;
    call.stage0.alphaArg1 = D3DTA_TEXTURE;
    raster::draw(call);
    EXPECT_TRUE(everyPixelIs(t, 0x80102030u));
}

// MODULATE of a texel and the diffuse, per channel round(a * b / 255):
//   texel 0x808080, diffuse 0x4080C0: 128*64/255 = 32.1 -> 0x20, 128*128/255 = 64.3 -> 0x40,
//   128*192/255 = 96.4 -> 0x60. Alpha SELECTARG1 TEXTURE of an X8R8G8B8 texture: 255.
// And with a white texel MODULATE passes the diffuse through unchanged.
TEST_P(Texturing, ModulateWithDiffuse) {
    std::vector<uint32_t> grey(4, 0x00808080u), white(4, 0x00FFFFFFu);
    raster::TextureLevel greyLevel{grey.data(), 2, 2, 2}, whiteLevel{white.data(), 2, 2, 2};
    raster::Texture greyTex{&greyLevel, 1, false}, whiteTex{&whiteLevel, 1, false};
    for (auto [tex, expected] : {std::pair{&greyTex, 0xFF204060u}, {&whiteTex, 0xFF4080C0u}}) {
        Target t(8, 8);
        std::vector<Vertex> v;
        raster::DrawCall call = quad(t, v, 0, 0, 8, 8, 0, 1, 0, 1, 0x774080C0u);
        call.texture = tex;
        call.stage0 =
            raster::StageState{};  // the defaults: MODULATE TEXTURE CURRENT, alpha TEXTURE
        raster::draw(call);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) ASSERT_EQ(t.color(i, j), expected) << i << "," << j;
    }
}

// TFACTOR and the argument modifiers: colour = MODULATE(TEXTURE, TFACTOR COMPLEMENT),
// alpha = SELECTARG1(TFACTOR ALPHAREPLICATE). Texel 0xFF8040 with tfactor 0x40C0FF00:
// complement 0xBF3F00FF; 255*63/255 = 63 (0x3F), 128*0/255 = 0, 64*255/255 = 64 (0x40);
// alpha 0x40.
TEST_P(Texturing, TextureFactorWithModifiers) {
    std::vector<uint32_t> texel(1, 0x00FF8040u);
    raster::TextureLevel level{texel.data(), 1, 1, 1};
    raster::Texture tex{&level, 1, false};
    Target t(8, 8);
    std::vector<Vertex> v;
    raster::DrawCall call = quad(t, v, 0, 0, 8, 8, 0, 1, 0, 1);
    call.texture = &tex;
    call.state.textureFactor = 0x40C0FF00u;
    call.stage0.colorOp = D3DTOP_MODULATE;
    call.stage0.colorArg1 = D3DTA_TEXTURE;
    call.stage0.colorArg2 = D3DTA_TFACTOR | D3DTA_COMPLEMENT;
    call.stage0.alphaOp = D3DTOP_SELECTARG1;
    call.stage0.alphaArg1 = D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE;
    raster::draw(call);
    EXPECT_EQ(t.color(3, 3), 0x403F0040u);
}

// COLOROP DISABLE on stage 0: the diffuse passes through, texture or not.
TEST_P(Texturing, DisabledStageShowsDiffuse) {
    GridTexture tex(4, 4);
    Target t(8, 8);
    std::vector<Vertex> v;
    raster::DrawCall call = quad(t, v, 0, 0, 8, 8, 0, 1, 0, 1, 0x11223344u);
    call.texture = &tex.texture;
    call.stage0.colorOp = D3DTOP_DISABLE;
    raster::draw(call);
    EXPECT_EQ(t.color(4, 4), 0x11223344u);
}

// Gouraud: a 16 x 16 quad with blue 0 at x = 0 rising to 240 at x = 16 and green 0 at y = 0
// rising to 240 at y = 16. The colour is linear in x and y across both triangles (the same
// plane), so pixel (i, j) has blue 15 i and green 15 j exactly.
TEST_P(Texturing, GouraudInterpolatesColours) {
    Target t(16, 16);
    auto c = [](int g, int b) {
        return 0xFF000000u | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    };
    std::vector<Vertex> v = {screenVertex(16, 16, 0, 16, 0.5, c(240, 0)),
                             screenVertex(16, 16, 0, 0, 0.5, c(0, 0)),
                             screenVertex(16, 16, 16, 16, 0.5, c(240, 240)),
                             screenVertex(16, 16, 16, 0, 0.5, c(0, 240))};
    raster::draw(makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam())));
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) ASSERT_EQ(t.color(i, j), c(15 * j, 15 * i)) << i << "," << j;
}

// Gouraud combined with a texture (MODULATE): white texels give the diffuse gradient back.
TEST_P(Texturing, GouraudModulatedByWhiteTexture) {
    std::vector<uint32_t> white(16, 0x00FFFFFFu);
    raster::TextureLevel level{white.data(), 4, 4, 4};
    raster::Texture tex{&level, 1, false};
    Target t(16, 16);
    auto c = [](int b) { return 0xFF000000u | static_cast<uint32_t>(b); };
    std::vector<Vertex> v = {
        screenVertex(16, 16, 0, 16, 0.5, c(0)), screenVertex(16, 16, 0, 0, 0.5, c(0)),
        screenVertex(16, 16, 16, 16, 0.5, c(240)), screenVertex(16, 16, 16, 0, 0.5, c(240))};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam()));
    call.texture = &tex;
    call.stage0 = raster::StageState{};
    raster::draw(call);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(t.color(i, 7), c(15 * i)) << i;
}

// Flat shading: each triangle takes its first vertex's colour. Strip triangle 0 is
// (v0, v1, v2), triangle 1 is (v1, v3, v2), so it shows v1's colour.
TEST_P(Texturing, FlatShadingUsesEachTrianglesFirstVertex) {
    Target t(16, 16);
    std::vector<Vertex> v = {screenVertex(16, 16, 0, 16, 0.5, 0xFF0000FFu),
                             screenVertex(16, 16, 0, 0, 0.5, 0xFF00FF00u),
                             screenVertex(16, 16, 16, 16, 0.5, 0xFFFF0000u),
                             screenVertex(16, 16, 16, 0, 0.5, 0xFFFFFFFFu)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam()));
    call.state.shadeMode = D3DSHADE_FLAT;
    raster::draw(call);
    // Triangle 0: (0,16), (0,0), (16,16), the lower left half; triangle 1 the upper right.
    EXPECT_EQ(t.color(2, 12), 0xFF0000FFu);
    EXPECT_EQ(t.color(12, 2), 0xFF00FF00u);
}

// Lighting on without normals: no light reaches the vertices, so their colour is black
// (the alpha stays).
TEST_P(Texturing, LightingWithoutNormalsIsBlack) {
    Target t(8, 8);
    t.fill(0xFF808080u, 65535);
    std::vector<Vertex> v = {
        screenVertex(8, 8, 0, 8, 0.5, 0xFF4080C0u), screenVertex(8, 8, 0, 0, 0.5, 0xFF4080C0u),
        screenVertex(8, 8, 8, 8, 0.5, 0xFF4080C0u), screenVertex(8, 8, 8, 0, 0.5, 0xFF4080C0u)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam()));
    call.state.lighting = true;
    raster::draw(call);
    EXPECT_EQ(t.color(3, 3), 0xFF000000u);
}

// Perspective-correct texture coordinates. The projection keeps x and y and sets w = z (and
// clip z = z - 1), so a model point (x, y, z) lands at NDC (x/z, y/z). The quad has its left
// side at z = 1 (x = -1, y = +-1) and its right side at z = 3 (x = 3, y = +-3): on screen it
// fills the 16 x 16 target exactly. Along its width the model point at parameter t is
// x = -1 + 4t, z = 1 + 2t, so NDC X = (4t - 1)/(1 + 2t), i.e. t = (X + 1)/(4 - 2X); pixel i
// has X = i/8 - 1, so t = i/(48 - 2i) and, with u = t on a 4-texel texture, s = 2i/(24 - i):
//   i:      0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15
//   floor:  0 0 0 0 0 0 0 0 1 1  1  1  2  2  2  3     (i = 8: s = 1 and i = 12: s = 2 exactly)
// (affine interpolation would give floor(i/4)). u is one linear function over the quad's
// plane (it depends on t alone), so both strip triangles agree; v is 0.6 everywhere (row 2).
TEST_P(Texturing, PerspectiveCorrectCoordinates) {
    GridTexture tex(4, 4);
    Target t(16, 16);
    std::vector<Vertex> v = {{-1, -1, 1, 0xFFFFFFFFu, 0, 0.6f},
                             {-1, 1, 1, 0xFFFFFFFFu, 0, 0.6f},
                             {3, -3, 3, 0xFFFFFFFFu, 1, 0.6f},
                             {3, 3, 3, 0xFFFFFFFFu, 1, 0.6f}};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam()));
    call.projection = identity();
    call.projection._34 = 1.0f;  // w = z
    call.projection._44 = 0.0f;
    call.projection._43 = -1.0f;  // clip z = z - 1
    call.texture = &tex.texture;
    call.stage0.colorOp = D3DTOP_SELECTARG1;
    call.stage0.colorArg1 = D3DTA_TEXTURE;
    call.stage0.alphaOp = D3DTOP_DISABLE;
    raster::draw(call);
    const int column[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3};
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(t.color(i, j), 0xFF000000u | GridTexture::texel(column[i], 2))
                << i << "," << j;
}

// Colours are interpolated perspective-correctly as well: in the same quad, blue 0 on the
// left side and 240 on the right gives blue 240 t = 240 i / (48 - 2i) at pixel i; for
// i = 8 that is 60, for i = 12 it is 120 (affine would give 120 and 180).
TEST_P(Texturing, PerspectiveCorrectColours) {
    Target t(16, 16);
    std::vector<Vertex> v = {{-1, -1, 1, 0xFF000000u, 0, 0},
                             {-1, 1, 1, 0xFF000000u, 0, 0},
                             {3, -3, 3, 0xFF0000F0u, 0, 0},
                             {3, 3, 3, 0xFF0000F0u, 0, 0}};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam()));
    call.projection = identity();
    call.projection._34 = 1.0f;
    call.projection._44 = 0.0f;
    call.projection._43 = -1.0f;
    raster::draw(call);
    EXPECT_EQ(t.color(8, 5), 0xFF00003Cu);
    EXPECT_EQ(t.color(12, 5), 0xFF000078u);
    EXPECT_EQ(t.color(0, 5), 0xFF000000u);
}

// Non-finite texture coordinates with a texture bound drop the triangle.
TEST_P(Texturing, NonFiniteTextureCoordinatesDrawNothing) {
    GridTexture tex(4, 4);
    Target t(8, 8);
    std::vector<Vertex> v;
    raster::DrawCall call = quad(t, v, 0, 0, 8, 8, 0, 1, 0, 1);
    v[0].u = std::numeric_limits<float>::quiet_NaN();
    v[1].u = v[2].v = v[3].v = std::numeric_limits<float>::infinity();
    call.texture = &tex.texture;
    raster::draw(call);
    EXPECT_EQ(t.drawnCount(), 0);
    EXPECT_TRUE(t.bordersIntact());
}

// Huge finite texture coordinates still pick valid texels and write nothing outside.
TEST_P(Texturing, HugeTextureCoordinatesStayInsideTheTexture) {
    GridTexture tex(4, 4);
    Target t(8, 8);
    std::vector<Vertex> v;
    raster::DrawCall call = quad(t, v, 0, 0, 8, 8, -1e30f, 1e30f, 3e38f, -3e38f);
    call.texture = &tex.texture;
    raster::draw(call);
    EXPECT_EQ(t.drawnCount(), 64);
    EXPECT_TRUE(t.bordersIntact());
}

// TEXCOORDINDEX picks the coordinate set stage 0 reads. XYZ|DIFFUSE|TEX2 vertices on a 16 x 16
// quad: set 0 spans the 4 x 4 grid texture (texel (i/4, j/4) at pixel (i, j)), set 1 is
// (0.9, 0.1) at every vertex, texel (3, 0). A set the vertices do not have reads (0, 0):
// texel (0, 0) everywhere. The generation modes in the high word are not drawn: the set alone
// counts.
struct TwoSetVertex {
    float x, y, z;
    uint32_t color;
    float u0, v0, u1, v1;
};

struct TexCoordCase {
    const char* name;
    uint32_t fvf;     // two sets, or one (the second pair is then never read)
    uint32_t index;   // TEXCOORDINDEX
    int column, row;  // the texel every pixel shows, or -1: the grid
};

void PrintTo(const TexCoordCase& c, std::ostream* os) { *os << c.name; }

class TexCoordIndex : public ::testing::TestWithParam<std::tuple<TexCoordCase, Path>> {};

TEST_P(TexCoordIndex, SelectsTheSet) {
    const auto& [c, path] = GetParam();
    GridTexture tex(4, 4);
    Target t(16, 16);
    auto vertex = [](double sx, double sy, float u, float v) {
        const Vertex p = screenVertex(16, 16, sx, sy, 0.5);
        return TwoSetVertex{p.x, p.y, p.z, 0xFFFFFFFFu, u, v, 0.9f, 0.1f};
    };
    std::vector<TwoSetVertex> v = {vertex(0, 16, 0, 1), vertex(0, 0, 0, 0), vertex(16, 16, 1, 1),
                                   vertex(16, 0, 1, 0)};
    std::vector<Vertex> unused;
    raster::DrawCall call = makeCall(t, unused, D3DPT_TRIANGLESTRIP, 2, general(path));
    call.vertices = reinterpret_cast<const uint8_t*>(v.data());
    call.stride = sizeof(TwoSetVertex);  // with one set the second pair is padding
    call.fvf = c.fvf;
    call.texture = &tex.texture;
    call.stage0.colorOp = D3DTOP_SELECTARG1;
    call.stage0.colorArg1 = D3DTA_TEXTURE;
    call.stage0.alphaOp = D3DTOP_DISABLE;
    call.stage0.texCoordIndex = c.index;
    raster::draw(call);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            const uint32_t texel = c.column < 0 ? GridTexture::texel(i / 4, j / 4)
                                                : GridTexture::texel(c.column, c.row);
            ASSERT_EQ(t.color(i, j), 0xFF000000u | texel) << i << "," << j;
        }
}

constexpr uint32_t kTwoSets = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
constexpr uint32_t kOneSet = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

INSTANTIATE_TEST_SUITE_P(
    Sets, TexCoordIndex,
    ::testing::Combine(::testing::Values(TexCoordCase{"FirstSet", kTwoSets, 0, -1, -1},
                                         TexCoordCase{"SecondSet", kTwoSets, 1, 3, 0},
                                         TexCoordCase{"PastTheSets", kTwoSets, 2, 0, 0},
                                         TexCoordCase{"PastTheOnlySet", kOneSet, 1, 0, 0},
                                         TexCoordCase{"GenerationModeIgnored", kTwoSets,
                                                      1 | D3DTSS_TCI_CAMERASPACENORMAL, 3, 0}),
                       ::testing::Values(Path::Fast, Path::General)),
    CaseAndPathName());

INSTANTIATE_TEST_SUITE_P(Paths, Texturing, ::testing::Values(Path::Fast, Path::General),
                         [](const auto& info) { return pathName(info.param); });

}  // namespace
}  // namespace rastertest
