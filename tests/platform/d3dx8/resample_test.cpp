// resample_test.cpp: scaling with the D3DX filters, checked against values worked out by hand.
#include "platform/d3dx8/resample.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <d3d8.h>

namespace {

using d3dx8::Edge;
using d3dx8::ResampleFilter;
using d3dx8::ResampleOptions;
using d3dx8::RgbaImage;
using testing::Each;
using testing::ElementsAre;

// 0xAARRGGBB
using Argb = uint32_t;

RgbaImage imageOf(uint32_t width, uint32_t height, const std::vector<Argb>& texels) {
    RgbaImage image(width, height);
    for (size_t i = 0; i < texels.size(); ++i) {
        const Argb c = texels[i];
        image.texels[4 * i] = static_cast<uint8_t>(c >> 16);
        image.texels[4 * i + 1] = static_cast<uint8_t>(c >> 8);
        image.texels[4 * i + 2] = static_cast<uint8_t>(c);
        image.texels[4 * i + 3] = static_cast<uint8_t>(c >> 24);
    }
    return image;
}

std::vector<Argb> texelsOf(const RgbaImage& image) {
    std::vector<Argb> out;
    for (size_t i = 0; i < image.texels.size(); i += 4) {
        const uint8_t* t = &image.texels[i];
        out.push_back(D3DCOLOR_ARGB(t[3], t[0], t[1], t[2]));
    }
    return out;
}

// The red channel of every texel, row by row.
std::vector<int> redsOf(const RgbaImage& image) {
    std::vector<int> out;
    for (size_t i = 0; i < image.texels.size(); i += 4) out.push_back(image.texels[i]);
    return out;
}

RgbaImage resample(const RgbaImage& source, uint32_t w, uint32_t h, ResampleFilter filter,
                   Edge u = Edge::Wrap, Edge v = Edge::Wrap) {
    return d3dx8::resample(source, w, h, ResampleOptions{filter, u, v});
}

constexpr Argb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// ---------------------------------------------------------------------------------------------
// Area (D3DX_FILTER_TRIANGLE and BOX)
// ---------------------------------------------------------------------------------------------

// Destination texel j spans source [j * 2 / 256, (j + 1) * 2 / 256): wholly inside source
// texel 0 for j < 128 and texel 1 from 128 on, so each quadrant keeps its colour exactly, its
// far corner included, and the result is symmetric about the middle.
TEST(ResampleArea, EnlargingTwoByTwoTo256KeepsEveryQuadrantItsColour) {
    const RgbaImage out =
        resample(imageOf(2, 2, {kRed, kGreen, kBlue, kWhite}), 256, 256, ResampleFilter::Area);
    const std::vector<Argb> t = texelsOf(out);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const Argb expected = y < 128 ? (x < 128 ? kRed : kGreen) : (x < 128 ? kBlue : kWhite);
            ASSERT_EQ(t[y * 256 + x], expected) << "at " << x << ", " << y;
        }
}

// 3 -> 2: destination texel 0 covers source [0, 1.5): all of texel 0 and half of texel 1, so
// (2 * p0 + p1) / 3; texel 1 is (p1 + 2 * p2) / 3.
//   red   0, 90, 255 -> 90 / 3 = 30, (90 + 510) / 3 = 200
//   alpha 255, 0, 255 -> 510 / 3 = 170 both
TEST(ResampleArea, ShrinkingThreeToTwoWeighsEachSourceByTheAreaItCovers) {
    const RgbaImage out =
        resample(imageOf(3, 1, {0xFF000000, 0x005A0000, 0xFFFF0000}), 2, 1, ResampleFilter::Area);
    EXPECT_THAT(texelsOf(out), ElementsAre(0xAA1E0000u, 0xAAC80000u));
}

// 1 x 2^20 (1 Mi texels: 4096 source rows to each of 256): the top half red, the bottom half
// blue, to 256 x 256: rows 0..127 red, rows 128..255 blue, every column the same. And 1 x 2^20
// - 1 of one colour: that colour everywhere (no texel lost or counted twice on the way).
TEST(ResampleArea, AOneTexelWideColumnOfAMillionTexelsTo256) {
    const uint32_t n = 1u << 20;
    std::vector<Argb> column(n, kBlue);
    std::fill(column.begin(), column.begin() + n / 2, kRed);
    const std::vector<Argb> out =
        texelsOf(resample(imageOf(1, n, column), 256, 256, ResampleFilter::Area));
    ASSERT_EQ(out.size(), 256u * 256u);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i < 128 * 256 ? kRed : kBlue) << i;
    const std::vector<Argb> plain(n - 1, 0xFF336699);
    EXPECT_THAT(texelsOf(resample(imageOf(1, n - 1, plain), 256, 256, ResampleFilter::Area)),
                Each(0xFF336699u));
    EXPECT_THAT(texelsOf(resample(imageOf(n - 1, 1, plain), 256, 256, ResampleFilter::Area)),
                Each(0xFF336699u));
}

// Each 2 x 2 footprint holds two black and two white texels: 510 / 4 = 127.5 -> 128.
TEST(ResampleArea, HalvingACheckerOfSingleTexelsGivesEvenGrey) {
    std::vector<Argb> checker;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) checker.push_back((x + y) % 2 ? kWhite : 0xFF000000);
    EXPECT_THAT(texelsOf(resample(imageOf(512, 512, checker), 256, 256, ResampleFilter::Area)),
                Each(0xFF808080u));
}

// With 2 x 2 blocks each footprint is exactly one block: a checker of single texels remains.
TEST(ResampleArea, HalvingACheckerOfTwoByTwoBlocksKeepsOneTexelSquares) {
    std::vector<Argb> checker;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) checker.push_back((x / 2 + y / 2) % 2 ? kWhite : 0xFF000000);
    const std::vector<Argb> t =
        texelsOf(resample(imageOf(512, 512, checker), 256, 256, ResampleFilter::Area));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(t[y * 256 + x], (x + y) % 2 ? kWhite : 0xFF000000u) << x << ", " << y;
}

// The 2 x 2 box of mip levels, channel by channel, halves rounded up:
//   red   10 + 20 + 30 + 41 = 101 -> 25.25 -> 25
//   green  1 +  2 +  2 +  2 =   7 ->  1.75 ->  2
//   blue   0 +  0 +  1 +  1 =   2 ->  0.5  ->  1
//   alpha 255 + 255 + 0 + 0 = 510 -> 127.5 -> 128
TEST(ResampleArea, HalvingIsTheTwoByTwoAverageRoundedHalfUp) {
    const RgbaImage out = resample(imageOf(2, 2, {0xFF0A0100, 0xFF140200, 0x001E0201, 0x00290201}),
                                   1, 1, ResampleFilter::Area);
    EXPECT_THAT(texelsOf(out), ElementsAre(0x80190201u));
}

// ---------------------------------------------------------------------------------------------
// None
// ---------------------------------------------------------------------------------------------
TEST(ResampleNone, CopiesToTheTopLeftAndLeavesTheRestTransparentBlack) {
    const RgbaImage out =
        resample(imageOf(2, 2, {kRed, kGreen, kBlue, kWhite}), 3, 3, ResampleFilter::None);
    EXPECT_THAT(texelsOf(out), ElementsAre(kRed, kGreen, 0u, kBlue, kWhite, 0u, 0u, 0u, 0u));
}

TEST(ResampleNone, CutsOffWhatDoesNotFit) {
    const RgbaImage out = resample(imageOf(3, 2, {kRed, kGreen, kBlue, kWhite, 0xFF000000, kRed}),
                                   2, 1, ResampleFilter::None);
    EXPECT_THAT(texelsOf(out), ElementsAre(kRed, kGreen));
}

// ---------------------------------------------------------------------------------------------
// Rows and columns of reds (alpha FF, green and blue 0), every filter, worked out by hand
// ---------------------------------------------------------------------------------------------
struct RedCase {
    const char* name;
    ResampleFilter filter;
    Edge edgeU, edgeV;
    uint32_t fromWidth, fromHeight;
    std::vector<uint8_t> from;  // the source's reds, row by row
    uint32_t toWidth, toHeight;
    std::vector<int> to;
};

std::ostream& operator<<(std::ostream& os, const RedCase& c) { return os << c.name; }

constexpr Edge W = Edge::Wrap, C = Edge::Clamp;

const RedCase kRedCases[] = {
    // Area. 2 -> 3: the middle texel covers [2/3, 4/3): a third of each source texel,
    // (0 + 255) / 2 = 127.5, rounded up to 128; the outer texels lie wholly in one source
    // texel each.
    {"AreaEnlargingTwoToThreeMixesTheTexelOnTheBoundaryByArea",
     ResampleFilter::Area,
     W,
     W,
     2,
     1,
     {0, 255},
     3,
     1,
     {0, 128, 255}},
    // Long thin images, each way round: the scaling works down the columns first in one case
    // and across the rows first in the other; the values are the same hand-worked means.
    // 6 x 1 reds 0 30 60 90 120 150 to 2 wide: (0 + 30 + 60) / 3 = 30 and (90 + 120 + 150) / 3
    // = 120; to 3 high: the one row repeated.
    {"AreaAWideRowShrinksAcrossAndRepeatsDown",
     ResampleFilter::Area,
     W,
     W,
     6,
     1,
     {0, 30, 60, 90, 120, 150},
     2,
     3,
     {30, 120, 30, 120, 30, 120}},
    {"AreaATallColumnShrinksDownAndRepeatsAcross",
     ResampleFilter::Area,
     W,
     W,
     1,
     6,
     {0, 30, 60, 90, 120, 150},
     3,
     2,
     {30, 30, 30, 120, 120, 120}},
    // A 4 x 1 level halves along x only: (0 + 100) / 2 = 50, (201 + 255) / 2 = 228.
    {"AreaHalvingARowAveragesPairs",
     ResampleFilter::Area,
     W,
     W,
     4,
     1,
     {0, 100, 201, 255},
     2,
     1,
     {50, 228}},
    // Point: source texel floor((2j + 1) * 3 / 10) for 3 -> 5: 0, 0, 1, 2, 2; for 4 -> 2: 1, 3.
    {"PointThreeToFive",
     ResampleFilter::Point,
     W,
     W,
     3,
     1,
     {10, 20, 30},
     5,
     1,
     {10, 10, 20, 30, 30}},
    {"PointFourToTwo", ResampleFilter::Point, W, W, 4, 1, {10, 20, 30, 40}, 2, 1, {20, 40}},
    // Linear, 2 -> 4: destination centres at source positions -0.25, 0.25, 0.75, 1.25 (texel
    // centres at 0 and 1). With red 0 and 200:
    //   wrap:  -0.25 mixes texel 1 (a quarter) and texel 0: 50; 0.25: 50; 0.75: 150; 1.25
    //          mixes texel 1 and texel 0 (a quarter): 150
    //   clamp: 0, 50, 150, 200
    {"LinearWrapsAroundTheEdges",
     ResampleFilter::Linear,
     W,
     W,
     2,
     1,
     {0, 200},
     4,
     1,
     {50, 50, 150, 150}},
    {"LinearClampedRepeatsTheEdges",
     ResampleFilter::Linear,
     C,
     W,
     2,
     1,
     {0, 200},
     4,
     1,
     {0, 50, 150, 200}},
    // The vertical edge mode is separate from the horizontal one.
    {"LinearColumnWrapsWhateverTheHorizontalMode",
     ResampleFilter::Linear,
     C,
     W,
     1,
     2,
     {0, 200},
     1,
     4,
     {50, 50, 150, 150}},
    {"LinearColumnClamped", ResampleFilter::Linear, W, C, 1, 2, {0, 200}, 1, 4, {0, 50, 150, 200}},
    // 4 -> 2: centres at 0.5 and 2.5, halfway between two texels: (0 + 100) / 2,
    // (201 + 255) / 2.
    {"LinearShrinkingByTwoAveragesNeighbours",
     ResampleFilter::Linear,
     W,
     W,
     4,
     1,
     {0, 100, 201, 255},
     2,
     1,
     {50, 228}},
};

class RedChannel : public testing::TestWithParam<RedCase> {};

TEST_P(RedChannel, ScalesAsWorkedOut) {
    const RedCase& c = GetParam();
    std::vector<Argb> texels;
    for (uint8_t r : c.from) texels.push_back(0xFF000000u | uint32_t{r} << 16);
    const RgbaImage out = resample(imageOf(c.fromWidth, c.fromHeight, texels), c.toWidth,
                                   c.toHeight, c.filter, c.edgeU, c.edgeV);
    ASSERT_EQ(out.width, c.toWidth);
    ASSERT_EQ(out.height, c.toHeight);
    EXPECT_EQ(redsOf(out), c.to);
}

INSTANTIATE_TEST_SUITE_P(Rows, RedChannel, testing::ValuesIn(kRedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Every filter
// ---------------------------------------------------------------------------------------------
struct SizeCase {
    ResampleFilter filter;
    uint32_t fromWidth, fromHeight, toWidth, toHeight;
};

class EveryFilter : public testing::TestWithParam<SizeCase> {};

// Weights of every filter sum to its total, so a plain colour stays exactly that colour.
TEST_P(EveryFilter, KeepsAPlainColourExactly) {
    const SizeCase& c = GetParam();
    const RgbaImage source = imageOf(c.fromWidth, c.fromHeight,
                                     std::vector<Argb>(c.fromWidth * c.fromHeight, 0x7B2D91E3));
    const RgbaImage out = resample(source, c.toWidth, c.toHeight, c.filter);
    ASSERT_EQ(out.width, c.toWidth);
    ASSERT_EQ(out.height, c.toHeight);
    EXPECT_THAT(texelsOf(out), Each(0x7B2D91E3u));
}

TEST_P(EveryFilter, TheSameSizeIsACopy) {
    const SizeCase& c = GetParam();
    std::vector<Argb> texels;
    for (uint32_t i = 0; i < c.fromWidth * c.fromHeight; ++i) texels.push_back(i * 0x01030507u);
    const RgbaImage source = imageOf(c.fromWidth, c.fromHeight, texels);
    EXPECT_EQ(texelsOf(resample(source, c.fromWidth, c.fromHeight, c.filter)), texels);
}

std::string sizeCaseName(const testing::TestParamInfo<SizeCase>& info) {
    static const char* const kNames[] = {"None", "Point", "Linear", "Area"};
    const SizeCase& c = info.param;
    return std::string(kNames[static_cast<int>(c.filter)]) + "_" + std::to_string(c.fromWidth) +
           "x" + std::to_string(c.fromHeight) + "_to_" + std::to_string(c.toWidth) + "x" +
           std::to_string(c.toHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryFilter,
                         testing::Values(SizeCase{ResampleFilter::Area, 3, 5, 8, 2},
                                         SizeCase{ResampleFilter::Area, 7, 1, 1, 1},
                                         SizeCase{ResampleFilter::Area, 1, 1, 13, 9},
                                         SizeCase{ResampleFilter::Linear, 3, 5, 8, 2},
                                         SizeCase{ResampleFilter::Linear, 1, 1, 13, 9},
                                         SizeCase{ResampleFilter::Linear, 9, 4, 2, 3},
                                         SizeCase{ResampleFilter::Point, 3, 5, 8, 2},
                                         SizeCase{ResampleFilter::Point, 9, 4, 2, 3}),
                         sizeCaseName);

}  // namespace
