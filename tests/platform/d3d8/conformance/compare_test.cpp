// The matching rule: which differences a frame may have from its reference, worked out on
// small frames by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/d3d8/conformance/compare.h"

namespace conformance {
namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000;

// A w x h frame of one colour.
Frame solid(int w, int h, uint32_t c) {
    return {w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, c)};
}

void set(Frame& f, int x, int y, uint32_t c) { f.pixels[static_cast<size_t>(y) * f.width + x] = c; }

// A 20 x 20 frame (400 pixels: 2 may differ for 99.5 %) with a white block from column 10.
Frame edge(int firstWhiteColumn) {
    Frame f = solid(20, 20, kBlack);
    for (int y = 0; y < 20; ++y)
        for (int x = firstWhiteColumn; x < 20; ++x) set(f, x, y, kWhite);
    return f;
}

TEST(Compare, IdenticalFramesMatch) {
    const Comparison c = compareFrames(edge(10), edge(10));
    EXPECT_TRUE(c.matches());
    EXPECT_EQ(c.identical, 400);
}

TEST(Compare, AlphaByteIsIgnored) {
    Frame a = solid(4, 4, 0xFF123456u), b = solid(4, 4, 0x00123456u);
    EXPECT_EQ(compareFrames(a, b).identical, 16);
}

// The edge moved one column over two rows: its pixels are explained both ways.
TEST(Compare, EdgeShiftedByOnePixelIsExplained) {
    Frame ours = edge(10);
    set(ours, 9, 3, kWhite);
    set(ours, 9, 4, kWhite);
    const Comparison c = compareFrames(ours, edge(10));
    EXPECT_EQ(c.explained, 2);
    EXPECT_EQ(c.unexplained, 0);
    EXPECT_TRUE(c.matches());
}

// A pixel of a colour found nowhere near it in the reference is unexplained, and is named.
TEST(Compare, ColourAbsentFromTheNeighbourhoodIsUnexplained) {
    Frame ours = edge(10);
    set(ours, 4, 7, kRed);
    const Comparison c = compareFrames(ours, edge(10));
    EXPECT_EQ(c.unexplained, 1);
    EXPECT_EQ(c.firstX, 4);
    EXPECT_EQ(c.firstY, 7);
    EXPECT_EQ(c.firstOurs, kRed);
    EXPECT_EQ(c.firstReference, kBlack);
    EXPECT_FALSE(c.matches());
    EXPECT_NE(
        c.report().find(
            "FAILED unexplained pixels: 1, the first at (4, 7): ours #FF0000, reference #000000"),
        std::string::npos)
        << c.report();
}

// Explained needs both ways: a one-pixel black line in white, drawn white (missing), is not
// explained although white surrounds it in the reference, because black is nowhere near it in
// our frame.
TEST(Compare, MissingThinLineIsUnexplained) {
    Frame reference = solid(20, 20, kWhite);
    for (int x = 0; x < 20; ++x) set(reference, x, 10, kBlack);
    const Comparison c = compareFrames(solid(20, 20, kWhite), reference);
    EXPECT_EQ(c.unexplained, 20);
    EXPECT_FALSE(c.unexplainedOk());
}

// Off by one unit in one channel, a colour found nowhere near in the reference: allowed 16
// times, failing at 17.
TEST(Compare, AtMostSixteenPixelsOffByOne) {
    Frame reference = solid(100, 100, 0x808080), ours = reference;
    for (int i = 0; i < 16; ++i) set(ours, i, 0, 0x808180);
    EXPECT_TRUE(compareFrames(ours, reference).matches());
    set(ours, 50, 50, 0x7F8080);
    const Comparison c = compareFrames(ours, reference);
    EXPECT_EQ(c.offByOne, 17);
    EXPECT_FALSE(c.offByOneOk());
    EXPECT_TRUE(c.unexplainedOk());
}

// A ramp rising one unit every two columns (red x / 2) whose step at column 11 comes one
// column early in our frame (6 where the reference has 5) along all 20 rows: each such pixel
// is off by one, and counts against the 16 even though 6 stands at column 12 of the reference
// and 5 at column 10 of ours (a tie the frame rounds the other way on every row is a rule
// broken, not an edge shifted): 20 of them fail the frame, though none is unexplained.
TEST(Compare, RampStepShiftedByOneColumnCountsAsOffByOne) {
    Frame reference = solid(20, 20, 0), ours = reference;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            set(reference, x, y, static_cast<uint32_t>(x / 2) << 16);
            set(ours, x, y, static_cast<uint32_t>(x == 11 ? 6 : x / 2) << 16);
        }
    const Comparison c = compareFrames(ours, reference);
    EXPECT_EQ(c.offByOne, 20);
    EXPECT_EQ(c.explained, 0);
    EXPECT_TRUE(c.unexplainedOk());
    EXPECT_FALSE(c.offByOneOk());
}

// Two units is not a rounding tie: with no such colour nearby it is unexplained.
TEST(Compare, TwoUnitsOffIsNotATie) {
    Frame reference = solid(10, 10, 0x808080), ours = reference;
    set(ours, 5, 5, 0x828080);
    EXPECT_EQ(compareFrames(ours, reference).unexplained, 1);
}

// Explained shifts still count against the 99.5 %: 3 of 400 pixels is 99.25 %.
TEST(Compare, AtLeastNinetyNineAndAHalfPercentIdentical) {
    Frame ours = edge(10);
    for (int y = 0; y < 3; ++y) set(ours, 9, y, kWhite);
    const Comparison c = compareFrames(ours, edge(10));
    EXPECT_TRUE(c.unexplainedOk());
    EXPECT_FALSE(c.identicalOk());
    EXPECT_FALSE(c.matches());
}

TEST(Compare, DifferentSizesNeverMatch) {
    const Comparison c = compareFrames(solid(4, 4, 0), solid(4, 5, 0));
    EXPECT_FALSE(c.sameSize);
    EXPECT_FALSE(c.matches());
}

TEST(Compare, DiffImageMarksEachClass) {
    Frame ours = edge(10);
    set(ours, 9, 3, kWhite);    // explained
    set(ours, 2, 2, 0x000001);  // off by one
    set(ours, 4, 7, kRed);      // unexplained
    const Comparison c = compareFrames(ours, edge(10));
    const Frame d = diffImage(edge(10), c);
    EXPECT_EQ(d.at(9, 3), 0xFFD000u);
    EXPECT_EQ(d.at(2, 2), 0x0000FFu);
    EXPECT_EQ(d.at(4, 7), 0xFF0000u);
    EXPECT_EQ(d.at(0, 0), 0xBFBFBFu);  // black faded: (0 + 3 * 255) / 4
    EXPECT_EQ(d.at(15, 0), 0xFFFFFFu);
}

}  // namespace
}  // namespace conformance
