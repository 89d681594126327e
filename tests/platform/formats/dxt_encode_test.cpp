// dxt_encode_test.cpp: blocks encoded and decoded again: what must come back exactly (one or two
// colours R5G6B5 holds, alphas the format holds, a block's own palette), DXT1's transparent
// texels, and how close a smooth block comes.
#include "platform/formats/dxt_encode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/formats/dxt_decode.h"

namespace {

using Texels = std::array<uint32_t, 16>;

Texels roundTrip(D3DFORMAT format, const Texels& in) {
    uint8_t block[16] = {};
    formats::encodeBlock(format, in.data(), block);
    Texels out{};
    formats::decodeBlock(format, block, out.data());
    return out;
}

// Colours R5G6B5 holds exactly: endpoints expanded from 5 and 6 bits.
constexpr uint32_t kRed = 0xFFFF0000, kDeepBlue = 0xFF0000FF,
                   kGrey = 0xFF848284;   // 0xF800, 0x001F, 0x8410
constexpr uint32_t kOlive = 0xFF7B7D00;  // 0x7BE0: r 15 -> 123, g 31 -> 125, b 0

Texels twoColourPattern(uint32_t a, uint32_t b) {
    Texels t;
    for (int i = 0; i < 16; ++i) t[i] = (i * 7 + i / 3) % 3 == 0 ? a : b;
    return t;
}

struct ExactCase {
    const char* name;
    D3DFORMAT format;
    Texels texels;
};

std::ostream& operator<<(std::ostream& os, const ExactCase& c) { return os << c.name; }

Texels filled(uint32_t c) {
    Texels t;
    t.fill(c);
    return t;
}

// DXT3 keeps alphas that are multiples of 17; DXT5 any one or two alphas.
Texels withAlpha(Texels t, uint32_t a0, uint32_t a1) {
    for (int i = 0; i < 16; ++i) t[i] = (t[i] & 0x00FFFFFF) | ((i % 5 == 0) ? a0 : a1) << 24;
    return t;
}

const ExactCase kExact[] = {
    {"Dxt1OneColour", D3DFMT_DXT1, filled(kGrey)},
    {"Dxt1Black", D3DFMT_DXT1, filled(0xFF000000)},
    {"Dxt1White", D3DFMT_DXT1, filled(0xFFFFFFFF)},
    {"Dxt1TwoColours", D3DFMT_DXT1, twoColourPattern(kRed, kDeepBlue)},
    {"Dxt1TwoCloseColours", D3DFMT_DXT1, twoColourPattern(kGrey, 0xFF8C8284)},  // r 17 -> 140
    {"Dxt3OneColourOneAlpha", D3DFMT_DXT3, filled(0x88848284)},
    {"Dxt3TwoColoursTwoAlphas", D3DFMT_DXT3, withAlpha(twoColourPattern(kRed, kOlive), 0x11, 0xEE)},
    {"Dxt2TwoColours", D3DFMT_DXT2, withAlpha(twoColourPattern(kOlive, kGrey), 0xFF, 0x00)},
    {"Dxt5OneColourAnyAlpha", D3DFMT_DXT5, filled(0x4D848284)},
    {"Dxt5TwoColoursTwoAlphas", D3DFMT_DXT5, withAlpha(twoColourPattern(kRed, kDeepBlue), 200, 3)},
    {"Dxt5AlphaZeroAndOpaque", D3DFMT_DXT5, withAlpha(filled(kOlive), 0, 255)},
    {"Dxt4TwoAlphas", D3DFMT_DXT4, withAlpha(filled(kRed), 1, 2)},
    // The four colours of a palette (c0 = red, c1 = blue, thirds between) come back as they are.
    {"Dxt1AWholePalette",
     D3DFMT_DXT1,
     {kRed, kDeepBlue, 0xFFAA0055, 0xFF5500AA, kRed, kRed, kDeepBlue, 0xFF5500AA, 0xFFAA0055, kRed,
      kDeepBlue, kDeepBlue, 0xFF5500AA, 0xFFAA0055, kRed, kDeepBlue}},
};

class ExactRoundTrip : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactRoundTrip, DecodesToTheSameTexels) {
    const ExactCase& c = GetParam();
    EXPECT_EQ(roundTrip(c.format, c.texels), c.texels);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ExactRoundTrip, testing::ValuesIn(kExact),
                         [](const auto& info) { return std::string(info.param.name); });

// DXT1: texels with alpha below 128 become transparent black (three-colour mode); the others
// keep their colour, and alpha 128 already counts as opaque.
TEST(EncodeDxt1, TexelsBelowHalfAlphaBecomeTransparent) {
    Texels in = twoColourPattern(kRed, kGrey);
    in[0] = 0x7F00FF00;
    in[7] = 0x00123456;
    in[9] = 0x80FF0000;  // opaque red
    const Texels out = roundTrip(D3DFMT_DXT1, in);
    for (int i = 0; i < 16; ++i) {
        const uint32_t expected = i == 0 || i == 7 ? 0x00000000u : (in[i] | 0xFF000000u);
        EXPECT_EQ(out[i], expected) << i;
    }
    uint8_t block[8];
    formats::encodeBlock(D3DFMT_DXT1, in.data(), block);
    EXPECT_LE(block[0] | block[1] << 8, block[2] | block[3] << 8)
        << "three-colour mode needs c0 <= c1";
}

TEST(EncodeDxt1, AWhollyTransparentBlockIsTransparentBlack) {
    EXPECT_EQ(roundTrip(D3DFMT_DXT1, filled(0x00FFFFFF)), filled(0));
}

// An opaque block never uses DXT1's transparent index, even when its colour fits c0 == c1.
TEST(EncodeDxt1, OpaqueBlocksStayOpaque) {
    for (uint32_t c : {kGrey, 0xFF010203u, 0xFFFEFEFEu, 0xFF000000u}) {
        for (uint32_t t : roundTrip(D3DFMT_DXT1, filled(c)))
            EXPECT_EQ(t >> 24, 0xFFu) << std::hex << c;
    }
}

// DXT3 alpha is round(a * 15 / 255) * 17: 100 -> round(5.88) = 6 -> 102; 8 -> 0; 9 -> 1 -> 17.
TEST(EncodeDxt3, RoundsAlphaToFourBits) {
    Texels in = filled(kGrey);
    in[0] = (in[0] & 0xFFFFFF) | 100u << 24;
    in[1] = (in[1] & 0xFFFFFF) | 8u << 24;
    in[2] = (in[2] & 0xFFFFFF) | 9u << 24;
    const Texels out = roundTrip(D3DFMT_DXT3, in);
    EXPECT_EQ(out[0] >> 24, 102u);
    EXPECT_EQ(out[1] >> 24, 0u);
    EXPECT_EQ(out[2] >> 24, 17u);
    EXPECT_EQ(out[3] >> 24, 255u);
}

// A smooth ramp of 16 greys 0, 17, ..., 255 in DXT5 alpha (eight values between 0 and 255 in
// steps of 36.4) and in colour (four greys in steps of 85): no texel is off by more than half a
// step.
TEST(EncodeDxt5, ARampComesWithinHalfAStep) {
    Texels in;
    for (int i = 0; i < 16; ++i) {
        const uint32_t v = static_cast<uint32_t>(i) * 17;
        in[i] = v << 24 | v << 16 | v << 8 | v;
    }
    const Texels out = roundTrip(D3DFMT_DXT5, in);
    for (int i = 0; i < 16; ++i) {
        const int v = i * 17;
        EXPECT_LE(std::abs(static_cast<int>(out[i] >> 24) - v), 19) << i;
        for (int shift : {0, 8, 16})
            EXPECT_LE(std::abs(static_cast<int>((out[i] >> shift) & 0xFF) - v), 43) << i;
    }
}

}  // namespace
