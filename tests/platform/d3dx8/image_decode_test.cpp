// image_decode_test.cpp: image files of every supported type to RGBA texels, file reading, and
// the refusal of cut, corrupt, unknown and oversized files.
#include "platform/d3dx8/image_decode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <functional>

#include "tests/platform/d3dx8/test_images.h"

namespace {

using d3dx8::DecodedImage;
using d3dx8::DecodeResult;
using testimg::Argb;
using testimg::bmp24;
using testimg::bmp32Alpha;
using testimg::Bytes;
using testimg::Rows;

std::vector<Argb> texelsOf(const d3dx8::RgbaImage& image) {
    std::vector<Argb> out;
    for (size_t i = 0; i < image.texels.size(); i += 4) {
        const uint8_t* t = &image.texels[i];
        out.push_back(D3DCOLOR_ARGB(t[3], t[0], t[1], t[2]));
    }
    return out;
}

const char* nameOf(DecodeResult r) {
    switch (r) {
        case DecodeResult::Ok: return "Ok";
        case DecodeResult::Unreadable: return "Unreadable";
        case DecodeResult::FileTooLarge: return "FileTooLarge";
        case DecodeResult::UnknownFormat: return "UnknownFormat";
        case DecodeResult::Unsupported: return "Unsupported";
        case DecodeResult::Corrupt: return "Corrupt";
        case DecodeResult::ImageTooLarge: return "ImageTooLarge";
        case DecodeResult::OutOfMemory: return "OutOfMemory";
    }
    return "?";
}

}  // namespace

namespace d3dx8 {
void PrintTo(DecodeResult r, std::ostream* os) { *os << nameOf(r); }
}  // namespace d3dx8

namespace {

// The 3 x 2 picture most files below store (row 0 is the top):
//   red    green  blue
//   white  black  0x804020
constexpr Argb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr Argb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kBrown = 0xFF804020;
const std::vector<Argb> kPicture = {kRed, kGreen, kBlue, kWhite, kBlack, kBrown};

std::vector<uint32_t> rgbValues(const std::vector<Argb>& picture) {
    std::vector<uint32_t> v;
    for (Argb c : picture) v.push_back(c & 0xFFFFFF);
    return v;
}

int32_t storedHeight(int32_t h, Rows rows) { return rows == Rows::TopDown ? -h : h; }

// 32-bit BI_RGB: the fourth byte is unused; it holds 0x7F here and must not become alpha.
Bytes bmp32(Rows rows) {
    std::vector<uint32_t> values;
    for (Argb c : kPicture) values.push_back(0x7F000000u | (c & 0xFFFFFF));
    return testimg::writeBmp(
        {.width = 3, .height = storedHeight(2, rows), .bits = 32, .values = values});
}

Bytes bmpIndexed(uint16_t bits, Rows rows) {
    return testimg::writeBmp({.width = 3,
                              .height = storedHeight(2, rows),
                              .bits = bits,
                              .palette = kPicture,
                              .colorsUsed = 6,
                              .values = {0, 1, 2, 3, 4, 5}});
}

// 10 x 2 at one bit: crosses a byte boundary; leftmost pixel in the top bit.
//   row 0: 1 0 1 1 0 0 1 0 | 1 1      row 1: 0 1 0 0 1 1 0 1 | 0 0
const std::vector<uint32_t> kBits = {1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0};
std::vector<Argb> bitsPicture() {
    std::vector<Argb> out;
    for (uint32_t b : kBits) out.push_back(b ? kBlue : kRed);
    return out;
}
Bytes bmp1(Rows rows) {
    return testimg::writeBmp({.width = 10,
                              .height = storedHeight(2, rows),
                              .bits = 1,
                              .palette = {kRed, kBlue},
                              .values = kBits});
}

// 16-bit X1R5G5B5 (BI_RGB). 5-bit v becomes round(v * 255 / 31): 31 -> 255, 16 -> 132 (0x84),
// 8 -> 66 (0x42), 4 -> 33 (0x21).
Bytes bmp16(Rows rows) {
    return testimg::writeBmp(
        {.width = 3,
         .height = storedHeight(2, rows),
         .bits = 16,
         .values = {31u << 10, 31u << 5, 31u, 0x7FFF, 0, 16u << 10 | 8u << 5 | 4u}});
}
const std::vector<Argb> k555Picture = {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF844221};

// 16-bit R5G6B5 (BI_BITFIELDS): 6-bit 16 becomes round(16 * 255 / 63) = 65 (0x41).
Bytes bmp565() {
    return testimg::writeBmp(
        {.width = 3,
         .height = 2,
         .bits = 16,
         .compression = 3,
         .masks = {0xF800, 0x07E0, 0x001F},
         .values = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0, 16u << 11 | 16u << 5 | 4u}});
}
const std::vector<Argb> k565Picture = {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF844121};

// 16-bit A4R4G4B4 (BI_ALPHABITFIELDS, masks after a 40-byte header): 4-bit v becomes v * 17.
Bytes bmp4444() {
    return testimg::writeBmp({.width = 2,
                              .height = 1,
                              .bits = 16,
                              .compression = 6,
                              .masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
                              .values = {0xF800, 0x80F0}});
}
const std::vector<Argb> k4444Picture = {0xFF880000, 0x8800FF00};

// The 3 x 2 picture with alpha the 32-bit files store.
const std::vector<Argb> kAlphaPicture = {0x80FF0000, 0xFF00FF00, 0x000000FF,
                                         0xFFFFFFFF, 0x40000000, 0xC0804020};

// Alpha mask present, every alpha 0: the writer did not fill it; the picture is opaque.
Bytes bmp32ZeroAlpha() {
    return testimg::writeBmp({.width = 3,
                              .height = 2,
                              .bits = 32,
                              .headerSize = 108,
                              .compression = 3,
                              .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                              .values = rgbValues(kPicture)});
}

// Masks after a 40-byte header in an order of their own: R in the low byte, B in the third.
Bytes bmp32Bgr() {
    std::vector<uint32_t> values;
    for (Argb c : kPicture)
        values.push_back(uint32_t{testimg::red(c)} | uint32_t{testimg::green(c)} << 8 |
                         uint32_t{testimg::blue(c)} << 16);
    return testimg::writeBmp({.width = 3,
                              .height = 2,
                              .bits = 32,
                              .compression = 3,
                              .masks = {0xFF, 0xFF00, 0xFF0000},
                              .values = values});
}

Bytes bmpCore24() {
    return testimg::writeBmp(
        {.width = 3, .height = 2, .bits = 24, .headerSize = 12, .values = rgbValues(kPicture)});
}

// A 12-byte header has 3-byte palette entries and always 2^bits of them.
Bytes bmpCore8() {
    std::vector<Argb> palette = kPicture;
    palette.resize(256, 0xFF000000);
    return testimg::writeBmp({.width = 3,
                              .height = 2,
                              .bits = 8,
                              .headerSize = 12,
                              .palette = palette,
                              .values = {0, 1, 2, 3, 4, 5}});
}

Bytes bmpV4Plain24() {
    return testimg::writeBmp(
        {.width = 3, .height = -2, .bits = 24, .headerSize = 108, .values = rgbValues(kPicture)});
}

// TGA true colour, 24-bit, rows bottom-up (descriptor 0), B G R, with a 2-byte id.
Bytes tga24() {
    Bytes data;
    for (int y : {1, 0})
        for (int x = 0; x < 3; ++x) {
            const Argb c = kPicture[y * 3 + x];
            data.insert(data.end(), {testimg::blue(c), testimg::green(c), testimg::red(c)});
        }
    return testimg::writeTga(
        {.imageType = 2, .width = 3, .height = 2, .bits = 24, .id = "hi", .data = data});
}

// TGA 32-bit top-down (descriptor bit 5, 8 alpha bits), B G R A.
Bytes tga32() {
    Bytes data;
    for (Argb c : kAlphaPicture)
        data.insert(data.end(),
                    {testimg::blue(c), testimg::green(c), testimg::red(c), testimg::alpha(c)});
    return testimg::writeTga(
        {.imageType = 2, .width = 3, .height = 2, .bits = 32, .descriptor = 0x28, .data = data});
}

// TGA RLE (type 10), bottom-up. Picture: row 0 = white red red, row 1 = red green blue.
// Stored bottom row first: red green blue | white red red, as the packets
//   raw 2 (red, green), raw 2 (blue, white) crossing into the next row, repeat 2 (red).
const std::vector<Argb> kRlePicture = {kWhite, kRed, kRed, kRed, kGreen, kBlue};
Bytes tgaRle() {
    Bytes data;
    const auto add = [&](uint8_t packet, std::initializer_list<Argb> colors) {
        data.push_back(packet);
        for (Argb c : colors)
            data.insert(data.end(), {testimg::blue(c), testimg::green(c), testimg::red(c)});
    };
    add(0x01, {kRed, kGreen});
    add(0x01, {kBlue, kWhite});
    add(0x81, {kRed});
    return testimg::writeTga({.imageType = 10, .width = 3, .height = 2, .bits = 24, .data = data});
}

Bytes tgaGrey() {
    return testimg::writeTga({.imageType = 3,
                              .width = 3,
                              .height = 1,
                              .bits = 8,
                              .descriptor = 0x20,
                              .data = {0, 128, 255}});
}
const std::vector<Argb> kGreyPicture = {0xFF000000, 0xFF808080, 0xFFFFFFFF};

Bytes tgaPalette() {
    return testimg::writeTga({.imageType = 1,
                              .width = 3,
                              .height = 2,
                              .bits = 8,
                              .descriptor = 0x20,
                              .palette = kPicture,
                              .data = {0, 1, 2, 3, 4, 5}});
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes ppm(const std::string& header, const Bytes& samples) {
    Bytes b;
    testimg::putText(b, header);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}
Bytes ppm8() {
    Bytes s;
    for (Argb c : kPicture)
        s.insert(s.end(), {testimg::red(c), testimg::green(c), testimg::blue(c)});
    return ppm("P6\n3 2\n255\n", s);
}
// Comments may stand between any two header fields.
Bytes pgm8() { return ppm("P5 # grey\n3 # wide\n1\n255\n", {0, 128, 255}); }
// Maximum 15: 8 becomes round(8 * 255 / 15) = 136 (0x88).
Bytes pgm15() { return ppm("P5\n3 1\n15\n", {0, 8, 15}); }
// 16-bit samples, most significant byte first: 0x1234 = 4660 becomes
// round(4660 * 255 / 65535) = round(18.13) = 18 (0x12); 0xFFFF -> 255; 0x8000 -> 128.
Bytes ppm16() { return ppm("P6 1 1 65535\n", {0x12, 0x34, 0xFF, 0xFF, 0x80, 0x00}); }

Bytes samplesOf(const std::vector<Argb>& picture, int channels) {
    Bytes s;
    for (Argb c : picture) {
        if (channels >= 3)
            s.insert(s.end(), {testimg::red(c), testimg::green(c), testimg::blue(c)});
        else
            s.push_back(testimg::green(c));
        if (channels == 4 || channels == 2) s.push_back(testimg::alpha(c));
    }
    return s;
}

Bytes pngRgb() { return testimg::png8(3, 2, 3, samplesOf(kPicture, 3)); }
Bytes pngRgba() { return testimg::png8(3, 2, 4, samplesOf(kAlphaPicture, 4)); }
Bytes pngGrey() { return testimg::png8(3, 1, 1, {0, 128, 255}); }

// Interlaced (Adam7) 3 x 2 RGB: pass 1 holds pixel (0, 0), pass 4 (2, 0), pass 6 (1, 0) and
// pass 7 the whole of row 1; passes 2, 3 and 5 have no pixel of so small an image.
Bytes pngInterlaced() {
    const auto rgb = [](Argb c) {
        return Bytes{testimg::red(c), testimg::green(c), testimg::blue(c)};
    };
    Bytes s;
    for (Argb c : {kPicture[0], kPicture[2], kPicture[1]}) {
        s.push_back(0);
        const Bytes p = rgb(c);
        s.insert(s.end(), p.begin(), p.end());
    }
    s.push_back(0);
    for (int x = 0; x < 3; ++x) {
        const Bytes p = rgb(kPicture[3 + x]);
        s.insert(s.end(), p.begin(), p.end());
    }
    return testimg::writePng(3, 2, 8, 2, s, {}, {}, true);
}

// A palette of 16 entries and pixels whose indices go past it: 16, 200 and 255 read as opaque
// black, as if the palette were padded with zeros. Picture: palette[0], palette[15], 16, 200,
// 255, palette[7].
std::vector<Argb> sixteenColours() {
    std::vector<Argb> p;
    for (uint32_t i = 0; i < 16; ++i)
        p.push_back(0xFF000000u | (i * 16 + 15) << 16 | (255 - i * 16) << 8 | 0x40);
    return p;
}
Bytes pngIndicesPastPalette() {
    return testimg::writePng(3, 2, 8, 3, {0, 0, 15, 16, 0, 200, 255, 7}, sixteenColours());
}
std::vector<Argb> indicesPastPalettePicture() {
    const std::vector<Argb> p = sixteenColours();
    return {p[0], p[15], kBlack, kBlack, kBlack, p[7]};
}
// 4-bit indices into two entries with tRNS for the first: index 5 past both is opaque black.
// Row: indices 0, 1, 5 packed high nibble first: 0x01, 0x50.
Bytes pngIndicesPastPalette4Bit() {
    return testimg::writePng(3, 1, 4, 3, {0, 0x01, 0x50}, {kRed, kBlue}, {0x20});
}

// Palette PNG with tRNS: entry 1 has alpha 0x40, the others are opaque.
Bytes pngPalette() {
    return testimg::writePng(3, 2, 8, 3, {0, 0, 1, 2, 0, 3, 4, 5}, kPicture, {0xFF, 0x40});
}
// Grey and alpha (colour type 4).
Bytes pngGreyAlpha() { return testimg::writePng(2, 1, 8, 4, {0, 0x80, 0xFF, 0xFF, 0x10}); }
// 16-bit RGB: each sample keeps its high byte.
Bytes png16() { return testimg::writePng(1, 1, 16, 2, {0, 0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF}); }

// 16 x 8: the left 8 x 8 block red, the right one blue; lossy, so compared with a tolerance.
std::vector<Argb> jpegPicture() {
    std::vector<Argb> p;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) p.push_back(x < 8 ? kRed : kBlue);
    return p;
}
Bytes jpeg() { return testimg::writeJpeg(16, 8, 3, samplesOf(jpegPicture(), 3)); }
Bytes jpegProgressive() {
    return testimg::writeJpeg(16, 8, 3, samplesOf(jpegPicture(), 3), 100, true);
}
// Grey 8 x 8: the left half 0x20, the right half 0xE0.
std::vector<Argb> jpegGreyPicture() {
    std::vector<Argb> p;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) p.push_back(x < 4 ? 0xFF202020 : 0xFFE0E0E0);
    return p;
}
Bytes jpegGrey() { return testimg::writeJpeg(8, 8, 1, samplesOf(jpegGreyPicture(), 1)); }
// CMYK as Adobe stores it, inverted (255 = no ink): C M Y K = 255 0 0 255 is R = 255 * 255 /
// 255, G = 0, B = 0: red; 0 0 255 255 is blue... by R = C * K / 255 and so on.
Bytes jpegCmyk() {
    Bytes s;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            if (x < 8)
                s.insert(s.end(), {255, 0, 0, 255});
            else
                s.insert(s.end(), {0, 0, 255, 255});
        }
    return testimg::writeJpeg(16, 8, 4, s);
}

// ---------------------------------------------------------------------------------------------
// TGA of every kind in the four orientations.
// ---------------------------------------------------------------------------------------------
// A 5 x 3 picture of labelled pixels, with repeats for RLE (row 0 is the top):
//   row 0:  0  1  1  1  2
//   row 1:  3  4  5  6  6
//   row 2:  6  7  8  9 10
// Stored order of the labels for each orientation, worked out by hand from the descriptor's
// bits (5: top to bottom, 4: right to left):
struct Orientation {
    const char* name;
    uint8_t bits;
    std::vector<int> stored;
};
const Orientation kOrientations[] = {
    {"BottomUpLeftToRight", 0x00, {6, 7, 8, 9, 10, 3, 4, 5, 6, 6, 0, 1, 1, 1, 2}},
    {"BottomUpRightToLeft", 0x10, {10, 9, 8, 7, 6, 6, 6, 5, 4, 3, 2, 1, 1, 1, 0}},
    {"TopDownLeftToRight", 0x20, {0, 1, 1, 1, 2, 3, 4, 5, 6, 6, 6, 7, 8, 9, 10}},
    {"TopDownRightToLeft", 0x30, {2, 1, 1, 1, 0, 6, 6, 5, 4, 3, 10, 9, 8, 7, 6}},
};
const std::vector<int> kLabelPicture = {0, 1, 1, 1, 2, 3, 4, 5, 6, 6, 6, 7, 8, 9, 10};

// A 5-bit channel v as an 8-bit one: round(v * 255 / 31).
uint8_t five(uint32_t v) { return static_cast<uint8_t>((v * 255 + 15) / 31); }
// The colour of label l, exact in 5 bits per channel (so every kind can hold it).
Argb labelColour(int l) {
    return 0xFF000000u | uint32_t{five(2 * l)} << 16 | uint32_t{five(31 - 3 * l)} << 8 |
           five((7 * l) % 32);
}

struct TgaKind {
    const char* name;
    uint8_t imageType;  // raw; +8 for RLE
    uint8_t bits;
    uint8_t alphaBits;    // descriptor's low 4 bits
    uint8_t paletteBits;  // palette kinds only
    D3DFORMAT format;
    bool hasAlpha;
    Argb (*expected)(int label);
};

// 16-bit values keep alpha's top bit: labels divisible by 3 are transparent.
Argb withBitAlpha(int l) { return l % 3 == 0 ? labelColour(l) & 0xFFFFFF : labelColour(l); }
Argb withByteAlpha(int l) { return (labelColour(l) & 0xFFFFFF) | uint32_t(0x10 + 20 * l) << 24; }
Argb grey(int l) {
    const uint32_t g = 17u * l;
    return 0xFF000000u | g << 16 | g << 8 | g;
}
Argb greyAlpha(int l) { return (grey(l) & 0xFFFFFF) | uint32_t(250 - 9 * l) << 24; }

const TgaKind kTgaKinds[] = {
    {"TrueColour15", 2, 15, 0, 0, D3DFMT_X1R5G5B5, false, labelColour},
    {"TrueColour16", 2, 16, 0, 0, D3DFMT_X1R5G5B5, false, labelColour},
    {"TrueColour16WithAlphaBit", 2, 16, 1, 0, D3DFMT_A1R5G5B5, true, withBitAlpha},
    {"TrueColour24", 2, 24, 0, 0, D3DFMT_R8G8B8, false, labelColour},
    {"TrueColour32", 2, 32, 8, 0, D3DFMT_A8R8G8B8, true, withByteAlpha},
    {"Grey8", 3, 8, 0, 0, D3DFMT_L8, false, grey},
    {"GreyAlpha16", 3, 16, 8, 0, D3DFMT_A8L8, true, greyAlpha},
    {"Palette15", 1, 8, 0, 15, D3DFMT_P8, false, labelColour},
    {"Palette16", 1, 8, 0, 16, D3DFMT_P8, false, labelColour},
    {"Palette16WithAlphaBit", 1, 8, 1, 16, D3DFMT_P8, true, withBitAlpha},
    {"Palette24", 1, 8, 0, 24, D3DFMT_P8, false, labelColour},
    {"Palette32", 1, 8, 8, 32, D3DFMT_P8, true, withByteAlpha},
};

// One stored pixel or palette entry of `bits` for colour c (B G R [A], or A R5 G5 B5).
Bytes tgaValue(Argb c, uint8_t bits, bool greyKind) {
    Bytes b;
    if (greyKind) {
        b.push_back(testimg::green(c));
        if (bits == 16) b.push_back(testimg::alpha(c));
    } else if (bits <= 16) {
        testimg::put16(b, testimg::tga16(c));
    } else {
        b.insert(b.end(), {testimg::blue(c), testimg::green(c), testimg::red(c)});
        if (bits == 32) b.push_back(testimg::alpha(c));
    }
    return b;
}

// RLE packets of a pixel sequence: each run of two or more equal pixels one repeat packet,
// the rest raw packets; both may cross rows.
Bytes rlePackets(const std::vector<Bytes>& pixels) {
    Bytes out;
    for (size_t i = 0; i < pixels.size();) {
        size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), pixels[i].begin(), pixels[i].end());
            i += run;
            continue;
        }
        size_t raw = 1;
        while (i + raw < pixels.size() && raw < 128 &&
               !(i + raw + 1 < pixels.size() && pixels[i + raw] == pixels[i + raw + 1]))
            ++raw;
        out.push_back(static_cast<uint8_t>(raw - 1));
        for (size_t k = 0; k < raw; ++k)
            out.insert(out.end(), pixels[i + k].begin(), pixels[i + k].end());
        i += raw;
    }
    return out;
}

// Palette kinds store label + 2 into a map whose first entry is 2.
Bytes orientedTga(const TgaKind& kind, const Orientation& o, bool rle) {
    const bool palette = kind.imageType == 1;
    std::vector<Bytes> pixels;
    for (int label : o.stored) {
        if (palette)
            pixels.push_back({static_cast<uint8_t>(label + 2)});
        else
            pixels.push_back(tgaValue(kind.expected(label), kind.bits, kind.imageType == 3));
    }
    testimg::Tga t{.imageType = static_cast<uint8_t>(kind.imageType + (rle ? 8 : 0)),
                   .width = 5,
                   .height = 3,
                   .bits = kind.bits,
                   .descriptor = static_cast<uint8_t>(o.bits | kind.alphaBits)};
    if (palette) {
        for (int l = 0; l <= 10; ++l) t.palette.push_back(kind.expected(l));
        t.paletteBits = kind.paletteBits;
        t.firstEntry = 2;
    }
    if (rle) {
        t.data = rlePackets(pixels);
    } else {
        for (const Bytes& p : pixels) t.data.insert(t.data.end(), p.begin(), p.end());
    }
    return testimg::writeTga(t);
}

// ---------------------------------------------------------------------------------------------
// Run-length BMPs (BI_RLE8 = 1, BI_RLE4 = 2), bottom-up, texels worked out by hand. Palette:
// 0 white (what pixels never drawn show), 1 red, 2 green, 3 blue.
// ---------------------------------------------------------------------------------------------
const std::vector<Argb> kRlePalette = {kWhite, kRed, kGreen, kBlue};
Bytes rleBmp(int32_t width, int32_t height, uint16_t bits, const Bytes& data,
             std::vector<Argb> palette = kRlePalette) {
    return testimg::writeBmp({.width = width,
                              .height = height,
                              .bits = bits,
                              .compression = bits == 8 ? 1u : 2u,
                              .palette = palette,
                              .colorsUsed = static_cast<uint32_t>(palette.size()),
                              .rle = data});
}
// 4 x 3. Bottom row: 3 red (run), end of line (x 3 never drawn). Middle: an absolute run of 3
// (green blue red, padded to 4 bytes), a run of 1 green, end of line. Top: a delta of 1 right,
// 2 blue, end of bitmap (x 0 and 3 never drawn).
Bytes rle8Escapes() {
    return rleBmp(4, 3, 8, {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 1, 2, 0, 0, 0, 2, 1, 0, 2, 3, 0, 1});
}
const std::vector<Argb> kRle8EscapesPicture = {kWhite, kBlue,  kBlue, kWhite, kGreen, kBlue,
                                               kRed,   kGreen, kRed,  kRed,   kRed,   kWhite};
// 3 x 3: 2 red on the bottom row, a delta 0 right and 1 up to (2, middle), 1 green, end of line
// (to the top row), end of bitmap.
Bytes rle8DeltaUp() { return rleBmp(3, 3, 8, {2, 1, 0, 2, 0, 1, 1, 2, 0, 0, 0, 1}); }
const std::vector<Argb> kRle8DeltaUpPicture = {kWhite, kWhite, kWhite, kWhite, kWhite,
                                               kGreen, kRed,   kRed,   kWhite};
// 5 x 2 at 4 bits. Bottom: a run of 5 of 0x12 (nibbles 1 2 1 2 1 by turns), end of line.
// Top: an absolute run of 3 nibbles 3 1 2 (bytes 0x31 0x20: two bytes, no padding), a run of
// 2 of 0x33, end of bitmap.
Bytes rle4Runs() { return rleBmp(5, 2, 4, {5, 0x12, 0, 0, 0, 3, 0x31, 0x20, 2, 0x33, 0, 1}); }
const std::vector<Argb> kRle4RunsPicture = {kBlue, kRed,   kGreen, kBlue,  kBlue,
                                            kRed,  kGreen, kRed,   kGreen, kRed};
// 5 x 1 at 4 bits: an absolute run of 5 nibbles 1 2 3 0 1 in 3 bytes, padded to 4.
Bytes rle4OddAbsolute() { return rleBmp(5, 1, 4, {0, 5, 0x12, 0x30, 0x10, 0x00, 0, 1}); }
const std::vector<Argb> kRle4OddAbsolutePicture = {kRed, kGreen, kBlue, kWhite, kRed};
// Runs that pass the end of their row are cut there; the next row is untouched by them.
// 4 x 2. Bottom row: a run of 6 red (4 drawn), a run of 2 green (none drawn: the position
// stays at the row's end), end of line. Top row: 1 blue, end of bitmap.
Bytes rle8RunsPastTheRow() { return rleBmp(4, 2, 8, {6, 1, 2, 2, 0, 0, 1, 3, 0, 1}); }
const std::vector<Argb> kRle8RunsPastTheRowPicture = {kBlue, kWhite, kWhite, kWhite,
                                                      kRed,  kRed,   kRed,   kRed};
// 2 x 1: an absolute run of 3 (red green blue, padded to 4 bytes): red and green drawn.
Bytes rle8AbsoluteRunPastTheRow() { return rleBmp(2, 1, 8, {0, 3, 1, 2, 3, 0, 0, 1}); }
// 3 x 1 at 4 bits: a run of 5 of 0x12: nibbles 1 2 1 drawn, 2 1 past the end.
Bytes rle4RunPastTheRow() { return rleBmp(3, 1, 4, {5, 0x12, 0, 1}); }

struct FormatCase {
    const char* name;
    std::function<Bytes()> make;
    uint32_t width, height;
    D3DFORMAT format;
    D3DXIMAGE_FILEFORMAT fileFormat;
    bool hasAlpha;
    std::vector<Argb> texels;
    int tolerance = 0;  // per channel, for lossy files
    // Cutting the file: how many trailing bytes may go without failing (a BMP's last row
    // padding), or -1 when the decoder may read a cut file's missing data as zeros.
    int optionalTail = 0;
};

std::ostream& operator<<(std::ostream& os, const FormatCase& c) { return os << c.name; }

const FormatCase kFormatCases[] = {
    {"Bmp1BottomUp", [] { return bmp1(Rows::BottomUp); }, 10, 2, D3DFMT_P8, D3DXIFF_BMP, false,
     bitsPicture(), 0, 2},
    {"Bmp1TopDown", [] { return bmp1(Rows::TopDown); }, 10, 2, D3DFMT_P8, D3DXIFF_BMP, false,
     bitsPicture(), 0, 2},
    {"Bmp4BottomUp", [] { return bmpIndexed(4, Rows::BottomUp); }, 3, 2, D3DFMT_P8, D3DXIFF_BMP,
     false, kPicture, 0, 2},
    {"Bmp4TopDown", [] { return bmpIndexed(4, Rows::TopDown); }, 3, 2, D3DFMT_P8, D3DXIFF_BMP,
     false, kPicture, 0, 2},
    {"Bmp8BottomUp", [] { return bmpIndexed(8, Rows::BottomUp); }, 3, 2, D3DFMT_P8, D3DXIFF_BMP,
     false, kPicture, 0, 1},
    {"Bmp8TopDown", [] { return bmpIndexed(8, Rows::TopDown); }, 3, 2, D3DFMT_P8, D3DXIFF_BMP,
     false, kPicture, 0, 1},
    {"Bmp16BottomUp", [] { return bmp16(Rows::BottomUp); }, 3, 2, D3DFMT_X1R5G5B5, D3DXIFF_BMP,
     false, k555Picture, 0, 2},
    {"Bmp16TopDown", [] { return bmp16(Rows::TopDown); }, 3, 2, D3DFMT_X1R5G5B5, D3DXIFF_BMP, false,
     k555Picture, 0, 2},
    {"Bmp16Bitfields565", bmp565, 3, 2, D3DFMT_R5G6B5, D3DXIFF_BMP, false, k565Picture, 0, 2},
    {"Bmp16AlphaBitfields4444", bmp4444, 2, 1, D3DFMT_A4R4G4B4, D3DXIFF_BMP, true, k4444Picture},
    {"Bmp24BottomUp", [] { return bmp24(3, 2, kPicture); }, 3, 2, D3DFMT_R8G8B8, D3DXIFF_BMP, false,
     kPicture, 0, 3},
    {"Bmp24TopDown", [] { return bmp24(3, 2, kPicture, Rows::TopDown); }, 3, 2, D3DFMT_R8G8B8,
     D3DXIFF_BMP, false, kPicture, 0, 3},
    {"Bmp32BottomUp", [] { return bmp32(Rows::BottomUp); }, 3, 2, D3DFMT_X8R8G8B8, D3DXIFF_BMP,
     false, kPicture},
    {"Bmp32TopDown", [] { return bmp32(Rows::TopDown); }, 3, 2, D3DFMT_X8R8G8B8, D3DXIFF_BMP, false,
     kPicture},
    {"Bmp32AlphaBottomUp", [] { return bmp32Alpha(3, 2, kAlphaPicture); }, 3, 2, D3DFMT_A8R8G8B8,
     D3DXIFF_BMP, true, kAlphaPicture},
    {"Bmp32AlphaTopDown", [] { return bmp32Alpha(3, 2, kAlphaPicture, Rows::TopDown); }, 3, 2,
     D3DFMT_A8R8G8B8, D3DXIFF_BMP, true, kAlphaPicture},
    {"Bmp32AllAlphaZeroIsOpaque", bmp32ZeroAlpha, 3, 2, D3DFMT_X8R8G8B8, D3DXIFF_BMP, false,
     kPicture},
    {"Bmp32MasksInOwnOrder", bmp32Bgr, 3, 2, D3DFMT_X8R8G8B8, D3DXIFF_BMP, false, kPicture},
    {"BmpCoreHeader24", bmpCore24, 3, 2, D3DFMT_R8G8B8, D3DXIFF_BMP, false, kPicture, 0, 3},
    {"BmpCoreHeader8", bmpCore8, 3, 2, D3DFMT_P8, D3DXIFF_BMP, false, kPicture, 0, 1},
    {"BmpV4Header24TopDown", bmpV4Plain24, 3, 2, D3DFMT_R8G8B8, D3DXIFF_BMP, false, kPicture, 0, 3},
    {"BmpRle8Escapes", rle8Escapes, 4, 3, D3DFMT_P8, D3DXIFF_BMP, false, kRle8EscapesPicture},
    {"BmpRle8DeltaUp", rle8DeltaUp, 3, 3, D3DFMT_P8, D3DXIFF_BMP, false, kRle8DeltaUpPicture},
    {"BmpRle4Runs", rle4Runs, 5, 2, D3DFMT_P8, D3DXIFF_BMP, false, kRle4RunsPicture},
    {"BmpRle4OddAbsoluteRun", rle4OddAbsolute, 5, 1, D3DFMT_P8, D3DXIFF_BMP, false,
     kRle4OddAbsolutePicture},
    {"BmpRle8RunsPastTheRowAreCut", rle8RunsPastTheRow, 4, 2, D3DFMT_P8, D3DXIFF_BMP, false,
     kRle8RunsPastTheRowPicture},
    {"BmpRle8AbsoluteRunPastTheRowIsCut",
     rle8AbsoluteRunPastTheRow,
     2,
     1,
     D3DFMT_P8,
     D3DXIFF_BMP,
     false,
     {kRed, kGreen}},
    {"BmpRle4RunPastTheRowIsCut",
     rle4RunPastTheRow,
     3,
     1,
     D3DFMT_P8,
     D3DXIFF_BMP,
     false,
     {kRed, kGreen, kRed}},
    {"Tga24BottomUp", tga24, 3, 2, D3DFMT_R8G8B8, D3DXIFF_TGA, false, kPicture},
    {"Tga32TopDown", tga32, 3, 2, D3DFMT_A8R8G8B8, D3DXIFF_TGA, true, kAlphaPicture},
    {"TgaRle", tgaRle, 3, 2, D3DFMT_R8G8B8, D3DXIFF_TGA, false, kRlePicture},
    {"TgaGrey", tgaGrey, 3, 1, D3DFMT_L8, D3DXIFF_TGA, false, kGreyPicture},
    {"TgaPalette", tgaPalette, 3, 2, D3DFMT_P8, D3DXIFF_TGA, false, kPicture},
    {"Ppm8", ppm8, 3, 2, D3DFMT_R8G8B8, D3DXIFF_PPM, false, kPicture},
    {"PgmWithComments", pgm8, 3, 1, D3DFMT_L8, D3DXIFF_PPM, false, kGreyPicture},
    {"PgmMaximum15",
     pgm15,
     3,
     1,
     D3DFMT_L8,
     D3DXIFF_PPM,
     false,
     {0xFF000000, 0xFF888888, 0xFFFFFFFF}},
    {"Ppm16", ppm16, 1, 1, D3DFMT_R8G8B8, D3DXIFF_PPM, false, {0xFF12FF80}},
    {"PngRgb", pngRgb, 3, 2, D3DFMT_R8G8B8, D3DXIFF_PNG, false, kPicture},
    {"PngRgba", pngRgba, 3, 2, D3DFMT_A8R8G8B8, D3DXIFF_PNG, true, kAlphaPicture},
    {"PngGrey", pngGrey, 3, 1, D3DFMT_L8, D3DXIFF_PNG, false, kGreyPicture},
    {"PngPaletteWithTransparency",
     pngPalette,
     3,
     2,
     D3DFMT_P8,
     D3DXIFF_PNG,
     true,
     {kRed, 0x4000FF00, kBlue, kWhite, kBlack, kBrown}},
    {"PngGreyAlpha", pngGreyAlpha, 2, 1, D3DFMT_A8L8, D3DXIFF_PNG, true, {0xFF808080, 0x10FFFFFF}},
    {"Png16Bit", png16, 1, 1, D3DFMT_R8G8B8, D3DXIFF_PNG, false, {0xFF12AB00}},
    {"PngInterlaced", pngInterlaced, 3, 2, D3DFMT_R8G8B8, D3DXIFF_PNG, false, kPicture},
    {"PngIndicesPastThePalette", pngIndicesPastPalette, 3, 2, D3DFMT_P8, D3DXIFF_PNG, false,
     indicesPastPalettePicture()},
    {"PngIndicesPastThePalette4BitWithTransparency",
     pngIndicesPastPalette4Bit,
     3,
     1,
     D3DFMT_P8,
     D3DXIFF_PNG,
     true,
     {0x20FF0000, kBlue, kBlack}},
    {"Jpeg", jpeg, 16, 8, D3DFMT_R8G8B8, D3DXIFF_JPG, false, jpegPicture(), 12},
    {"JpegProgressive", jpegProgressive, 16, 8, D3DFMT_R8G8B8, D3DXIFF_JPG, false, jpegPicture(),
     12},
    {"JpegGrey", jpegGrey, 8, 8, D3DFMT_L8, D3DXIFF_JPG, false, jpegGreyPicture(), 8},
    {"JpegCmyk", jpegCmyk, 16, 8, D3DFMT_R8G8B8, D3DXIFF_JPG, false, jpegPicture(), 12},
};

class DecodeFormat : public testing::TestWithParam<FormatCase> {};

void expectTexels(const std::vector<Argb>& actual, const FormatCase& c) {
    ASSERT_EQ(actual.size(), c.texels.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = (actual[i] >> shift) & 0xFF, e = (c.texels[i] >> shift) & 0xFF;
            EXPECT_LE(std::abs(a - e), c.tolerance)
                << "texel " << i << " (x " << i % c.width << ", y " << i / c.width << ") is 0x"
                << std::hex << actual[i] << ", expected 0x" << c.texels[i];
        }
    }
}

TEST_P(DecodeFormat, DecodesTexelsTopRowFirstWithTheFilesDescription) {
    const FormatCase& c = GetParam();
    DecodedImage image;
    ASSERT_EQ(d3dx8::decodeImage(c.make(), image), DecodeResult::Ok);
    EXPECT_EQ(image.description.width, c.width);
    EXPECT_EQ(image.description.height, c.height);
    EXPECT_EQ(image.description.format, c.format);
    EXPECT_EQ(image.description.fileFormat, c.fileFormat);
    EXPECT_EQ(image.description.hasAlpha, c.hasAlpha);
    EXPECT_EQ(image.pixels.width, c.width);
    EXPECT_EQ(image.pixels.height, c.height);
    expectTexels(texelsOf(image.pixels), c);
}

// Every prefix of the file, each in a buffer of its own size (so an over-read is caught by the
// sanitizers and valgrind): it fails, or, where only optional bytes went, decodes the same.
TEST_P(DecodeFormat, EveryCutFileFailsOrDecodesWithoutOverread) {
    const FormatCase& c = GetParam();
    const Bytes full = c.make();
    DecodedImage whole;
    ASSERT_EQ(d3dx8::decodeImage(full, whole), DecodeResult::Ok);
    for (size_t n = 0; n < full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + static_cast<ptrdiff_t>(n));
        DecodedImage image;
        image.description.width = 12345;
        const DecodeResult r = d3dx8::decodeImage(cut, image);
        const bool lenient = c.optionalTail < 0;
        const bool optional = !lenient && full.size() - n <= size_t(c.optionalTail);
        if (r == DecodeResult::Ok) {
            EXPECT_TRUE(lenient || optional) << "cut to " << n << " of " << full.size();
            if (optional) {
                EXPECT_EQ(texelsOf(image.pixels), texelsOf(whole.pixels));
            }
        } else {
            EXPECT_FALSE(optional) << "cut to " << n << " of " << full.size();
            EXPECT_EQ(image.description.width, 12345u) << "output changed by a failure";
        }
    }
}

// Any single header byte set to 0x00 or 0xFF: no crash, no over-read, any result.
TEST_P(DecodeFormat, ChangedHeaderBytesAreMemorySafe) {
    const Bytes full = GetParam().make();
    for (size_t i = 0; i < std::min<size_t>(full.size(), 80); ++i)
        for (uint8_t value : {0x00, 0xFF}) {
            Bytes changed = full;
            changed[i] = value;
            DecodedImage image;
            const DecodeResult r = d3dx8::decodeImage(changed, image);
            if (r == DecodeResult::Ok) {
                EXPECT_EQ(image.pixels.texels.size(),
                          size_t{image.pixels.width} * image.pixels.height * 4);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Files, DecodeFormat, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Refused files: the exact reason.
// ---------------------------------------------------------------------------------------------
Bytes patched(Bytes b, size_t at, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<ptrdiff_t>(at));
    return b;
}
Bytes patched32(Bytes b, size_t at, uint32_t v) {
    testimg::set32(b, at, v);
    return b;
}

// A BMP header alone (no pixels) claiming a size.
Bytes bmpHeaderOnly(int32_t width, int32_t height) {
    Bytes b = testimg::writeBmp({.width = 1, .height = 1, .bits = 24, .values = {0}});
    b = patched32(b, 18, static_cast<uint32_t>(width));
    b = patched32(b, 22, static_cast<uint32_t>(height));
    b.resize(54);
    return b;
}

// IHDR and IEND only.
Bytes pngHeaderOnly(uint32_t width, uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    testimg::put32be(ihdr, width);
    testimg::put32be(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    testimg::putChunk(b, "IHDR", ihdr);
    testimg::putChunk(b, "IEND", {});
    return b;
}

// A JPEG Huffman table segment (DHT) of one AC table, number 3 (no scan of jpeg() uses it):
// codes of length 8 and 9 as given, their symbols 0, 1, 2... Its codes are well formed for
// any count up to 255 + 2; a table holds at most 256 (the symbols are bytes).
Bytes huffmanSegment(uint8_t codesOf8Bits, uint8_t codesOf9Bits) {
    const size_t codes = size_t{codesOf8Bits} + codesOf9Bits;
    const size_t length = 2 + 17 + codes;
    Bytes b = {0xFF, 0xC4, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x13};
    for (int bits = 1; bits <= 16; ++bits)
        b.push_back(bits == 8 ? codesOf8Bits : bits == 9 ? codesOf9Bits : 0);
    for (size_t i = 0; i < codes; ++i) b.push_back(static_cast<uint8_t>(i));
    return b;
}
Bytes insertedAt(Bytes file, size_t at, const Bytes& bytes) {
    file.insert(file.begin() + static_cast<ptrdiff_t>(at), bytes.begin(), bytes.end());
    return file;
}
// The offset of a JPEG's start-of-frame marker (FF C0 baseline, FF C2 progressive): its height
// is 5 bytes on, then the width.
size_t sofOffset(const Bytes& file) {
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) return i;
    return file.size();
}
// The offset of a JPEG's start-of-scan marker FF DA number `scan`, from 0 (entropy-coded data
// never holds FF DA: an FF in it is followed by 00).
size_t startOfScan(const Bytes& file, int scan = 0) {
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA && scan-- == 0) return i;
    return file.size();
}

TEST(DecodeImage, TakesAJpegHuffmanTableOf256Codes) {
    const Bytes file = insertedAt(jpeg(), 2, huffmanSegment(255, 1));
    DecodedImage plain, withTable;
    ASSERT_EQ(d3dx8::decodeImage(jpeg(), plain), DecodeResult::Ok);
    ASSERT_EQ(d3dx8::decodeImage(file, withTable), DecodeResult::Ok);
    EXPECT_EQ(withTable.pixels.texels, plain.pixels.texels);
}

// ---------------------------------------------------------------------------------------------
// TGA orientations: texel (0, 0) is always the picture's top-left corner.
// ---------------------------------------------------------------------------------------------
using TgaCase = std::tuple<TgaKind, Orientation, bool>;

class TgaOrientation : public testing::TestWithParam<TgaCase> {};

TEST_P(TgaOrientation, PlacesEveryStoredPixelWhereTheDescriptorSays) {
    const auto& [kind, orientation, rle] = GetParam();
    const Bytes file = orientedTga(kind, orientation, rle);
    DecodedImage image;
    ASSERT_EQ(d3dx8::decodeImage(file, image), DecodeResult::Ok);
    EXPECT_EQ(image.description.width, 5u);
    EXPECT_EQ(image.description.height, 3u);
    EXPECT_EQ(image.description.format, kind.format);
    EXPECT_EQ(image.description.fileFormat, D3DXIFF_TGA);
    EXPECT_EQ(image.description.hasAlpha, kind.hasAlpha);
    std::vector<Argb> expected;
    for (int label : kLabelPicture) expected.push_back(kind.expected(label));
    EXPECT_EQ(texelsOf(image.pixels), expected);
}

// Every prefix fails: the pixels, or the packets, are all needed.
TEST_P(TgaOrientation, EveryCutFileIsCorrupt) {
    const auto& [kind, orientation, rle] = GetParam();
    const Bytes full = orientedTga(kind, orientation, rle);
    for (size_t n = 18; n < full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + static_cast<ptrdiff_t>(n));
        DecodedImage image;
        EXPECT_EQ(d3dx8::decodeImage(cut, image), DecodeResult::Corrupt)
            << "cut to " << n << " of " << full.size();
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndOrientations, TgaOrientation,
                         testing::Combine(testing::ValuesIn(kTgaKinds),
                                          testing::ValuesIn(kOrientations), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name +
                                    (std::get<2>(info.param) ? "_Rle" : "_Raw");
                         });

// The case reported: 5 x 3, 24 bits, descriptor 0x10 (right to left, bottom up). The top row of
// the picture is the last stored row, its leftmost pixel the last pixel stored.
TEST(DecodeImage, ATgaStoredRightToLeftIsNotMirrored) {
    Bytes data;
    for (int k = 14; k >= 0; --k) {  // stored: bottom row first, each right to left
        const int y = 2 - (14 - k) / 5, x = 4 - (14 - k) % 5;
        data.insert(data.end(), {static_cast<uint8_t>(10 * x), static_cast<uint8_t>(50 * y), 0x77});
    }
    DecodedImage image;
    ASSERT_EQ(d3dx8::decodeImage(testimg::writeTga({.imageType = 2,
                                                    .width = 5,
                                                    .height = 3,
                                                    .bits = 24,
                                                    .descriptor = 0x10,
                                                    .data = data}),
                                 image),
              DecodeResult::Ok);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x) {
            const uint8_t* t = image.pixels.at(x, y);
            EXPECT_EQ(t[2], 10 * x) << x << ", " << y;  // B G R: blue holds 10 x, green 50 y
            EXPECT_EQ(t[1], 50 * y) << x << ", " << y;
        }
}

// ---------------------------------------------------------------------------------------------
// PNG palette indices past the palette: the same texels on every decode.
// ---------------------------------------------------------------------------------------------
TEST(DecodeImage, APngIndexPastItsPaletteIsOpaqueBlackOnEveryDecode) {
    // 16 x 16, a 16-entry palette, every index 0..255 once: indices above 15 are past it.
    Bytes scanlines;
    for (int y = 0; y < 16; ++y) {
        scanlines.push_back(0);
        for (int x = 0; x < 16; ++x) scanlines.push_back(static_cast<uint8_t>(16 * y + x));
    }
    const Bytes file = testimg::writePng(16, 16, 8, 3, scanlines, sixteenColours());
    DecodedImage first, second;
    ASSERT_EQ(d3dx8::decodeImage(file, first), DecodeResult::Ok);
    ASSERT_EQ(d3dx8::decodeImage(file, second), DecodeResult::Ok);
    EXPECT_EQ(first.pixels.texels, second.pixels.texels);
    const std::vector<Argb> texels = texelsOf(first.pixels);
    const std::vector<Argb> palette = sixteenColours();
    for (size_t i = 0; i < texels.size(); ++i)
        EXPECT_EQ(texels[i], i < 16 ? palette[i] : kBlack) << "index " << i;
    EXPECT_FALSE(first.description.hasAlpha);
}

// ---------------------------------------------------------------------------------------------
// Long thin images: no limit per side beyond what the decoded size allows.
// ---------------------------------------------------------------------------------------------
TEST(DecodeImage, ReadsA1By65535Bmp) {
    // 24 bits, rows of 3 bytes padded to 4: 262140 bytes of pixels. Row y is red y % 256,
    // green y / 256.
    std::vector<uint32_t> values;
    for (uint32_t y = 0; y < 65535; ++y) values.push_back((y % 256) << 16 | (y / 256) << 8);
    const Bytes file =
        testimg::writeBmp({.width = 1, .height = 65535, .bits = 24, .values = values});
    EXPECT_EQ(file.size(), 54u + 262140u);
    DecodedImage image;
    ASSERT_EQ(d3dx8::decodeImage(file, image), DecodeResult::Ok);
    ASSERT_EQ(image.description.width, 1u);
    ASSERT_EQ(image.description.height, 65535u);
    for (uint32_t y : {0u, 1u, 255u, 256u, 40000u, 65534u}) {
        EXPECT_EQ(image.pixels.at(0, y)[0], y % 256) << y;
        EXPECT_EQ(image.pixels.at(0, y)[1], y / 256) << y;
    }
}

// ---------------------------------------------------------------------------------------------
// RLE8 as ImageMagick writes it: each row's padding to a multiple of 4 pixels is encoded as
// pixels of index 0, so at every width that is not a multiple of 4 the last run of a row passes
// its end. The picture's index at (x, y), y counted from the top: (x / 3 + y) % 4, runs of 3
// that end each row on every index, 0 among them (a run that merges with the padding).
// ---------------------------------------------------------------------------------------------
class Rle8AsImageMagickWrites : public testing::TestWithParam<uint32_t> {};

TEST_P(Rle8AsImageMagickWrites, DecodesEveryRowWithItsPaddingDropped) {
    const uint32_t width = GetParam(), height = 4;
    const auto index = [&](uint32_t x, uint32_t y) { return (x / 3 + y) % 4; };
    Bytes stored;  // bottom row first
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t x = 0; x < width; ++x)
            stored.push_back(static_cast<uint8_t>(index(x, height - 1 - row)));
    const Bytes file = rleBmp(static_cast<int32_t>(width), static_cast<int32_t>(height), 8,
                              testimg::rle8AsImageMagickWrites(width, height, stored));
    DecodedImage image;
    ASSERT_EQ(d3dx8::decodeImage(file, image), DecodeResult::Ok);
    ASSERT_EQ(image.pixels.width, width);
    ASSERT_EQ(image.pixels.height, height);
    const std::vector<Argb> texels = texelsOf(image.pixels);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            ASSERT_EQ(texels[y * width + x], kRlePalette[index(x, y)]) << "x " << x << ", y " << y;
}

// The widths a report found refused, and a multiple of 4 (no padding) for comparison.
INSTANTIATE_TEST_SUITE_P(Widths, Rle8AsImageMagickWrites,
                         testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 17u, 255u, 299u),
                         [](const auto& info) { return "Width" + std::to_string(info.param); });

// A corrupt progressive JPEG, found by fuzzing, whose DC differences add up past int: some
// picture or a refusal, either is fine, and nothing undefined (the sanitizer build stops on it).
const uint8_t kJpegDcSumOverflow[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x01, 0x2e, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x03, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x03,
    0x03, 0x03, 0x04, 0x03, 0x04, 0x08, 0x04, 0x04, 0x08, 0x10, 0x10, 0x09, 0x0b, 0x0b, 0x10, 0x10,
    0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
    0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0xb9,
    0x68, 0x00, 0x00, 0x30, 0x60, 0x00, 0x00, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
    0x10, 0x10, 0xff, 0xc2, 0x00, 0x11, 0x08, 0x21, 0x08, 0x07, 0x08, 0x03, 0x01, 0x11, 0x00, 0x02,
    0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0e, 0xff, 0xc4, 0x00, 0x15, 0x01,
    0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x06, 0x07, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x10, 0x03, 0x10, 0x00, 0x00, 0x01,
    0x1a, 0x71, 0x47, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc1, 0xff, 0xc4, 0x00, 0x15, 0x10, 0x01,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xad,
    0x30, 0xff, 0xda, 0x00, 0x08, 0x01, 0x31, 0x00, 0x06, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3f, 0x10,
    0x55, 0x3f, 0xff, 0xd9};

TEST(DecodeImage, AProgressiveJpegWhoseDcSumOverflowsIsDefined) {
    DecodedImage image;
    const DecodeResult r = d3dx8::decodeImage(
        Bytes(std::begin(kJpegDcSumOverflow), std::end(kJpegDcSumOverflow)), image);
    EXPECT_TRUE(r == DecodeResult::Ok || r == DecodeResult::Corrupt) << nameOf(r);
}

// A 64 x 64 colour JPEG of noise (every block full of coefficients), baseline or progressive.
Bytes jpegNoise(bool progressive) {
    std::mt19937 random(7);
    Bytes samples(64 * 64 * 3);
    for (uint8_t& v : samples) v = static_cast<uint8_t>(random());
    return testimg::writeJpeg(64, 64, 3, samples, 90, progressive);
}
// The file cut at `fraction` of the entropy-coded data of its scan number `scan` (from 0), and
// the end-of-image marker put after it, as a writer that stopped short and closed the file
// would leave it.
Bytes scanCutWithItsEnd(const Bytes& file, int scan, double fraction) {
    const size_t sos = startOfScan(file, scan);
    const size_t start = sos + 2 + (size_t{file[sos + 2]} << 8 | file[sos + 3]);
    size_t end = start;
    while (end + 1 < file.size() && !(file[end] == 0xFF && file[end + 1] != 0x00 &&
                                      (file[end + 1] < 0xD0 || file[end + 1] > 0xD7)))
        ++end;
    const auto kept = static_cast<ptrdiff_t>(start + static_cast<size_t>((end - start) * fraction));
    Bytes cut(file.begin(), file.begin() + kept);
    cut.insert(cut.end(), {0xFF, 0xD9});
    return cut;
}

struct RefusedCase {
    const char* name;
    std::function<Bytes()> make;
    DecodeResult result;
};

std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.name; }

// Offsets in a 40-byte-header BMP: 10 pixel offset, 14 header size, 18 width, 22 height,
// 26 planes, 28 bits, 30 compression, 46 colours used, 54 masks or palette.
const RefusedCase kRefusedCases[] = {
    {"Empty", [] { return Bytes{}; }, DecodeResult::UnknownFormat},
    {"Text", [] { return text("hello, world\n"); }, DecodeResult::UnknownFormat},
    {"Zeros", [] { return Bytes(64, 0); }, DecodeResult::UnknownFormat},
    {"Dds",
     [] {
         Bytes b = text("DDS ");
         b.resize(128, 0);
         return b;
     },
     DecodeResult::UnknownFormat},
    {"AsciiPpm", [] { return text("P3\n1 1\n255\n0 0 0\n"); }, DecodeResult::UnknownFormat},
    {"BmpSignatureOnly", [] { return text("BM"); }, DecodeResult::Corrupt},
    {"BmpPlanesZero",
     [] {
         return patched(bmp24(3, 2, kPicture), 26, {0, 0});
     },
     DecodeResult::Corrupt},
    {"BmpWidthZero", [] { return patched32(bmp24(3, 2, kPicture), 18, 0); }, DecodeResult::Corrupt},
    {"BmpWidthNegative", [] { return patched32(bmp24(3, 2, kPicture), 18, uint32_t(-3)); },
     DecodeResult::Corrupt},
    {"BmpHeightZero", [] { return patched32(bmp24(3, 2, kPicture), 22, 0); },
     DecodeResult::Corrupt},
    {"BmpSevenBits",
     [] {
         return patched(bmp24(3, 2, kPicture), 28, {7, 0});
     },
     DecodeResult::Corrupt},
    {"BmpTwoBits",
     [] {
         return patched(bmp24(3, 2, kPicture), 28, {2, 0});
     },
     DecodeResult::Unsupported},
    {"BmpHeaderSize13", [] { return patched32(bmp24(3, 2, kPicture), 14, 13); },
     DecodeResult::Corrupt},
    {"BmpOs2Header64", [] { return patched32(bmp24(3, 2, kPicture), 14, 64); },
     DecodeResult::Unsupported},
    {"BmpRleDeltaPastTheRight",
     [] {
         return rleBmp(2, 2, 8, {0, 2, 3, 0, 0, 1});
     },
     DecodeResult::Corrupt},
    // A run cut at the row's end leaves the position there: a delta right from it leaves the
    // image.
    {"BmpRleDeltaRightAfterACutRun",
     [] {
         return rleBmp(2, 2, 8, {3, 1, 0, 2, 1, 0, 0, 1});
     },
     DecodeResult::Corrupt},
    {"BmpRleDeltaPastTheTop",
     [] {
         return rleBmp(2, 2, 8, {0, 2, 0, 3, 0, 1});
     },
     DecodeResult::Corrupt},
    {"BmpRleRunAboveTheTopRow",
     [] {
         return rleBmp(1, 1, 8, {0, 0, 1, 1, 0, 1});
     },
     DecodeResult::Corrupt},
    {"BmpRleAbsoluteRunPastTheFile",
     [] {
         return rleBmp(4, 1, 8, {0, 4, 1, 1});
     },
     DecodeResult::Corrupt},
    {"BmpRleIndexPastThePaletteInARunCut",
     [] {
         return rleBmp(1, 1, 8, {3, 4, 0, 1});
     },
     DecodeResult::Corrupt},
    {"BmpRleWithoutEndOfBitmap",
     [] {
         return rleBmp(1, 1, 8, {1, 1});
     },
     DecodeResult::Corrupt},
    {"BmpRleIndexPastThePalette",
     [] {
         return rleBmp(1, 1, 8, {1, 4, 0, 1});
     },
     DecodeResult::Corrupt},
    {"BmpRle8On4Bits",
     [] {
         Bytes b = rleBmp(1, 1, 4, {1, 1, 0, 1});
         return patched32(b, 30, 1);
     },
     DecodeResult::Corrupt},
    {"BmpEmbeddedJpeg", [] { return patched32(bmp24(3, 2, kPicture), 30, 4); },
     DecodeResult::Unsupported},
    {"BmpCompression9", [] { return patched32(bmp24(3, 2, kPicture), 30, 9); },
     DecodeResult::Corrupt},
    {"BmpTopDownRle",
     [] {
         return rleBmp(1, -1, 8, {1, 1, 0, 1});
     },
     DecodeResult::Corrupt},
    {"BmpBitfieldsOn24Bits", [] { return patched32(bmp24(3, 2, kPicture), 30, 3); },
     DecodeResult::Corrupt},
    {"BmpMaskNotContiguous", [] { return patched32(bmp565(), 54, 0xF00F); }, DecodeResult::Corrupt},
    {"BmpMaskOutsidePixel", [] { return patched32(bmp565(), 54, 0x1F0000); },
     DecodeResult::Corrupt},
    {"BmpAllMasksZero",
     [] {
         Bytes b = patched32(bmp565(), 54, 0);
         b = patched32(b, 58, 0);
         return patched32(b, 62, 0);
     },
     DecodeResult::Corrupt},
    {"BmpPixelsInsideHeader", [] { return patched32(bmp24(3, 2, kPicture), 10, 40); },
     DecodeResult::Corrupt},
    {"BmpPixelsPastTheEnd", [] { return patched32(bmp24(3, 2, kPicture), 10, 1000); },
     DecodeResult::Corrupt},
    {"BmpIndexBeyondPalette", [] { return patched32(bmpIndexed(8, Rows::BottomUp), 46, 2); },
     DecodeResult::Corrupt},
    {"BmpNoRoomForPalette", [] { return patched32(bmpIndexed(8, Rows::BottomUp), 10, 54); },
     DecodeResult::Corrupt},
    // No limit per side but the decoded size: 2^26 x 1 is 256 MiB of texels, allowed, then cut;
    // one more texel is too many.
    {"BmpWidestAllowedButCut", [] { return bmpHeaderOnly(1 << 26, 1); }, DecodeResult::Corrupt},
    {"BmpWiderThanLimit", [] { return bmpHeaderOnly((1 << 26) + 1, 1); },
     DecodeResult::ImageTooLarge},
    {"BmpTallestAllowedButCut", [] { return bmpHeaderOnly(1, -(1 << 26)); }, DecodeResult::Corrupt},
    {"BmpTallerThanLimit", [] { return bmpHeaderOnly(1, -((1 << 26) + 1)); },
     DecodeResult::ImageTooLarge},
    {"BmpHeightMostNegative", [] { return bmpHeaderOnly(1, INT32_MIN); },
     DecodeResult::ImageTooLarge},
    {"BmpWidthMostNegative", [] { return bmpHeaderOnly(INT32_MIN, 1); }, DecodeResult::Corrupt},
    // 16384 x 16384 x 4 bytes = 1 GiB, beyond the 256 MiB limit, in a 54-byte file.
    {"BmpBeyondByteLimit", [] { return bmpHeaderOnly(16384, 16384); }, DecodeResult::ImageTooLarge},
    // 8192 x 8192 x 4 = 256 MiB exactly: allowed by size, then found cut short.
    {"BmpAtByteLimitButCut", [] { return bmpHeaderOnly(8192, 8192); }, DecodeResult::Corrupt},
    {"BmpJustBeyondByteLimit", [] { return bmpHeaderOnly(8192, 8193); },
     DecodeResult::ImageTooLarge},
    {"PngWiderThanLimit", [] { return pngHeaderOnly((1 << 26) + 1, 1); },
     DecodeResult::ImageTooLarge},
    // Within the size limit, but libpng's rows beyond the work limit (the work cases below).
    {"PngLongThinBeyondTheWorkLimit", [] { return pngHeaderOnly(1, 1 << 26); },
     DecodeResult::ImageTooLarge},
    {"PngBeyondByteLimit", [] { return pngHeaderOnly(16384, 16384); }, DecodeResult::ImageTooLarge},
    {"PngWithoutPixels", [] { return pngHeaderOnly(2, 2); }, DecodeResult::Corrupt},
    {"PngChunkLengthHuge",
     [] {
         return patched(pngRgb(), 33, {0x80, 0, 0, 0});
     },
     DecodeResult::Corrupt},
    {"PngBadPixelData",
     [] {
         Bytes b = pngPalette();
         const size_t idat = 8 + 25 + 30 + 14 + 8;
         b[idat + 2] = 0x07;
         return b;
     },
     DecodeResult::Corrupt},
    {"JpegWithoutFrame", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0xFF, 0xD9}; },
     DecodeResult::Corrupt},
    // A table holds at most 256 codes (its symbols are bytes): 257 is a corrupt table, wherever
    // it comes.
    {"JpegHuffmanTableOf257Codes", [] { return insertedAt(jpeg(), 2, huffmanSegment(255, 2)); },
     DecodeResult::Corrupt},
    {"JpegHuffmanTableOf257CodesBeforeTheScan",
     [] {
         const Bytes j = jpeg();
         return insertedAt(j, startOfScan(j), huffmanSegment(255, 2));
     },
     DecodeResult::Corrupt},
    {"JpegWithoutItsEnd",
     [] {
         Bytes j = jpeg();
         j.pop_back();
         j.pop_back();
         return j;
     },
     DecodeResult::Corrupt},
    // The data of a scan ends before its blocks do: libjpeg would fill the rest in grey.
    {"JpegScanCutAt70PercentWithItsEnd", [] { return scanCutWithItsEnd(jpegNoise(false), 0, 0.7); },
     DecodeResult::Corrupt},
    {"JpegProgressiveScanCutWithItsEnd", [] { return scanCutWithItsEnd(jpegNoise(true), 3, 0.5); },
     DecodeResult::Corrupt},
    // A header of 8192 x 8192 over the data of 64 x 64.
    {"JpegOf8192By8192WithTheDataOf64By64",
     [] {
         Bytes j = jpegNoise(false);
         return patched(j, sofOffset(j) + 5, {0x20, 0x00, 0x20, 0x00});
     },
     DecodeResult::Corrupt},
    {"JpegBeyondLimit",
     [] {
         Bytes j = jpeg();
         return patched(j, sofOffset(j) + 5, {0x7F, 0xFF, 0x7F, 0xFF});
     },
     DecodeResult::ImageTooLarge},
    // Types D3DX 8 does not read are not read here either.
    {"Gif", [] { return text("GIF89a\x02\x00\x01\x00\x80\x00\x00"); }, DecodeResult::UnknownFormat},
    {"Psd",
     [] {
         Bytes b = text("8BPS");
         b.resize(64, 0);
         return b;
     },
     DecodeResult::UnknownFormat},
    {"Hdr",
     [] { return text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x81"); },
     DecodeResult::UnknownFormat},
    {"TgaBeyondLimit",
     [] {
         Bytes b = tga24();
         b = patched(b, 12, {0xFF, 0xFF});
         return patched(b, 14, {0xFF, 0xFF});
     },
     DecodeResult::ImageTooLarge},
    {"TgaBeyondLimitAfterReading",
     [] {
         Bytes b = tga24();
         b = patched(b, 12, {0xFF, 0x0F});
         return patched(b, 14, {0xFF, 0x0F});
     },
     DecodeResult::Corrupt},
    {"TgaPaletteEmpty",
     [] {
         return patched(tgaPalette(), 5, {0, 0});
     },
     DecodeResult::Corrupt},
    {"TgaIndexPastTheMap",
     [] {
         Bytes b = tgaPalette();
         b.back() = 6;
         return b;
     },
     DecodeResult::Corrupt},
    {"TgaRleRepeatPastTheEnd",
     [] {
         Bytes b = tgaRle();
         b[b.size() - 4] = 0x82;
         return b;
     },
     DecodeResult::Corrupt},
    {"TgaRleRawPastTheEnd",
     [] {
         return testimg::writeTga(
             {.imageType = 10, .width = 1, .height = 1, .bits = 24, .data = {1, 0, 0, 0, 0, 0, 0}});
     },
     DecodeResult::Corrupt},
    {"PnmWidthZero", [] { return ppm("P6\n0 2\n255\n", Bytes(18, 0)); }, DecodeResult::Corrupt},
    {"PnmNoHeight", [] { return ppm("P6\n3", {}); }, DecodeResult::Corrupt},
    {"PnmMaximumZero", [] { return ppm("P5\n1 1\n0\n", {0}); }, DecodeResult::Corrupt},
    {"PnmMaximumTooLarge",
     [] {
         return ppm("P5\n1 1\n65536\n", {0, 0});
     },
     DecodeResult::Corrupt},
    {"PnmSampleAboveMaximum",
     [] {
         return ppm("P5\n2 1\n100\n", {100, 101});
     },
     DecodeResult::Corrupt},
    {"PnmNoSpaceAfterMaximum", [] { return ppm("P5\n1 1\n255x", {0}); }, DecodeResult::Corrupt},
    {"PnmHugeNumber",
     [] {
         return ppm("P6\n99999999999999999999999 1\n255\n", {0, 0, 0});
     },
     DecodeResult::ImageTooLarge},
    {"PnmBeyondLimit",
     [] {
         return ppm("P6\n70000000 1\n255\n", {0, 0, 0});
     },
     DecodeResult::ImageTooLarge},
};

class RefusedFile : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFile, IsRefusedForItsReasonAndLeavesTheOutputAlone) {
    const RefusedCase& c = GetParam();
    DecodedImage image;
    image.description.width = 777;
    EXPECT_EQ(d3dx8::decodeImage(c.make(), image), c.result);
    EXPECT_EQ(image.description.width, 777u);
    EXPECT_TRUE(image.pixels.texels.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFile, testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sequential JPEG whose scan header leaves the spectral selection 0 to 0 (Se is 63 in a
// sequential file; some writers leave it 0): libjpeg warns and decodes the whole blocks, the
// same picture, and so it is read.
TEST(DecodeImage, ReadsAJpegWhoseScanParametersAreLeftZero) {
    const Bytes plain = jpeg();
    const size_t sos = startOfScan(plain);
    const size_t length = size_t{plain[sos + 2]} << 8 | plain[sos + 3];
    const Bytes zeroed = patched(plain, sos + 2 + length - 2, {0});  // Se, before Ah/Al
    ASSERT_NE(zeroed, plain);
    DecodedImage a, b;
    ASSERT_EQ(d3dx8::decodeImage(plain, a), DecodeResult::Ok);
    ASSERT_EQ(d3dx8::decodeImage(zeroed, b), DecodeResult::Ok);
    EXPECT_EQ(b.pixels.texels, a.pixels.texels);
}

// ---------------------------------------------------------------------------------------------
// Work limits: what the decoder reports it was asked for and did, worked out by hand.
//   JPEG, in block visits: a scan of one component visits its blocks, ceil(w / 8) x
//   ceil(h / 8) at full resolution; an interleaved scan whole MCUs, padding blocks included.
//   PNG: every stored row of every pass, 1 filter byte + its samples' bytes + 16.
// ---------------------------------------------------------------------------------------------
struct WorkCase {
    const char* name;
    std::function<Bytes()> make;
    DecodeResult result;
    uint64_t declared, done;
};

std::ostream& operator<<(std::ostream& os, const WorkCase& c) { return os << c.name; }

// A DC scan, then `acScans` first AC scans of the whole band (Ah 0, Al 0: each may repeat).
Bytes jpegOfManyScans(uint32_t width, uint32_t height, int acScans) {
    std::vector<testimg::JpegScan> scans = {{0, 0, 0, 0}};
    scans.insert(scans.end(), static_cast<size_t>(acScans), {1, 63, 0, 0});
    return testimg::zeroProgressiveJpeg(width, height, scans);
}

const WorkCase kWorkCases[] = {
    // 64 x 64 grey: 8 x 8 = 64 blocks, 300 scans of them.
    {"JpegOf300Scans", [] { return jpegOfManyScans(64, 64, 299); }, DecodeResult::Ok, 300 * 64,
     300 * 64},
    // 4096 x 2048 grey: 512 x 256 = 131072 blocks, 400 scans: 52428800 visits, beyond the
    // limit (40 Mi = 41943040); refused before any scan is decoded.
    {"JpegScanBomb", [] { return jpegOfManyScans(4096, 2048, 399); }, DecodeResult::ImageTooLarge,
     400 * 131072, 0},
    // 8 x 8: one block; 1000 scans are allowed, not one more.
    {"Jpeg1000Scans", [] { return jpegOfManyScans(8, 8, 999); }, DecodeResult::Ok, 1000, 1000},
    {"Jpeg1001Scans", [] { return jpegOfManyScans(8, 8, 1000); }, DecodeResult::ImageTooLarge, 1001,
     0},
    // 16 x 8 in colour, one interleaved scan: 2 x 1 MCUs of 3 blocks.
    {"JpegBaseline", jpeg, DecodeResult::Ok, 6, 6},
    // The same in libjpeg's 10 progressive scans: DC first and refinement interleaved (6 each),
    // 8 AC scans of one component (2 blocks each).
    {"JpegProgressive", jpegProgressive, DecodeResult::Ok, 2 * 6 + 8 * 2, 2 * 6 + 8 * 2},
    // 24 x 8, chroma subsampled (Y 2 x 2): MCUs of 16 x 16, 2 x 1 of them, 4 + 1 + 1 blocks
    // each: 12 per DC scan (the right MCU is half padding). AC scans: Y 3 x 1 blocks (4
    // scans), Cb and Cr ceil(12 / 8) x ceil(4 / 8) = 2 x 1 (2 scans each).
    {"JpegProgressiveSubsampled",
     [] { return testimg::writeJpeg(24, 8, 3, Bytes(24 * 8 * 3, 90), 90, true, true); },
     DecodeResult::Ok, 2 * 12 + 4 * 3 + 4 * 2, 2 * 12 + 4 * 3 + 4 * 2},
    // 3 x 2 RGB: 2 rows of 1 + 9 + 16.
    {"Png", pngRgb, DecodeResult::Ok, 2 * 26, 2 * 26},
    // 3 x 2 RGB, interlaced: the passes with pixels are 1 (1 x 1), 4 (1 x 1), 6 (1 x 1) and 7
    // (3 x 1): 3 rows of 1 + 3 + 16 and one of 1 + 9 + 16.
    {"PngInterlaced", pngInterlaced, DecodeResult::Ok, 3 * 20 + 26, 3 * 20 + 26},
    // 1 x 2^24 RGB: 2^24 rows of 1 + 3 + 16, beyond the limit (288 Mi = 301989888); refused
    // from the header, which says nothing more. Half as tall is within it, and cut short.
    {"PngTallBeyondTheLimit", [] { return pngHeaderOnly(1, 1 << 24); }, DecodeResult::ImageTooLarge,
     uint64_t{20} << 24, 0},
    {"PngTallWithinTheLimitButCut", [] { return pngHeaderOnly(1, 1 << 23); }, DecodeResult::Corrupt,
     uint64_t{20} << 23, 0},
    // No work limit of its own.
    {"Bmp", [] { return bmp24(3, 2, kPicture); }, DecodeResult::Ok, 0, 0},
};

class DecodeWork : public testing::TestWithParam<WorkCase> {};

TEST_P(DecodeWork, ReportsTheWorkTheHeadersDeclareAndWhatWasDone) {
    const WorkCase& c = GetParam();
    DecodedImage image;
    d3dx8::DecodeWork work{77, 77};
    EXPECT_EQ(d3dx8::decodeImage(c.make(), image, &work), c.result);
    EXPECT_EQ(work.declared, c.declared);
    EXPECT_EQ(work.done, c.done);
}

INSTANTIATE_TEST_SUITE_P(Files, DecodeWork, testing::ValuesIn(kWorkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every sample of the many-scan file is 0 in every coefficient: mid grey.
TEST(DecodeImage, ReadsAJpegOfManyScans) {
    DecodedImage image;
    ASSERT_EQ(d3dx8::decodeImage(jpegOfManyScans(64, 64, 299), image), DecodeResult::Ok);
    EXPECT_EQ(image.description.format, D3DFMT_L8);
    EXPECT_THAT(texelsOf(image.pixels), testing::Each(0xFF808080u));
}

TEST(DecodeImage, PrintsNothingForAnyFile) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const RefusedCase& c : kRefusedCases) {
        DecodedImage image;
        d3dx8::decodeImage(c.make(), image);
    }
    for (const FormatCase& c : kFormatCases) {
        DecodedImage image;
        d3dx8::decodeImage(c.make(), image);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(CheckImageSize, AllowsUpToTheLimitsOnly) {
    EXPECT_EQ(d3dx8::checkImageSize(1, 1), DecodeResult::Ok);
    EXPECT_EQ(d3dx8::checkImageSize(16384, 4096), DecodeResult::Ok);  // 256 MiB exactly
    EXPECT_EQ(d3dx8::checkImageSize(16384, 4097), DecodeResult::ImageTooLarge);
    EXPECT_EQ(d3dx8::checkImageSize(1, 65535), DecodeResult::Ok);
    EXPECT_EQ(d3dx8::checkImageSize(1, 67108864), DecodeResult::Ok);  // 2^26 x 4 = 256 MiB
    EXPECT_EQ(d3dx8::checkImageSize(67108864, 1), DecodeResult::Ok);
    EXPECT_EQ(d3dx8::checkImageSize(67108865, 1), DecodeResult::ImageTooLarge);
    EXPECT_EQ(d3dx8::checkImageSize(1, 67108865), DecodeResult::ImageTooLarge);
    EXPECT_EQ(d3dx8::checkImageSize(uint64_t{1} << 32, 1), DecodeResult::ImageTooLarge);
    EXPECT_EQ(d3dx8::checkImageSize(uint64_t{1} << 40, uint64_t{1} << 40),
              DecodeResult::ImageTooLarge);
    EXPECT_EQ(d3dx8::checkImageSize(0, 5), DecodeResult::Corrupt);
    EXPECT_EQ(d3dx8::checkImageSize(5, 0), DecodeResult::Corrupt);
}

// ---------------------------------------------------------------------------------------------
// Reading files: every byte of a regular file, or a refusal that leaves the bytes as they were.
// ---------------------------------------------------------------------------------------------
const Bytes kBytesBefore = {1, 2, 3};

struct ReadCase {
    const char* name;
    // Makes what the name names in the folder and returns the name.
    std::function<std::string(const testimg::TempDir&)> make;
    DecodeResult result;
    Bytes bytes;  // after the call: the file's, or after a refusal kBytesBefore
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

const ReadCase kReadCases[] = {
    {"TheWholeFile", [](const auto& d) { return d.write("a.bmp", bmp24(3, 2, kPicture)); },
     DecodeResult::Ok, bmp24(3, 2, kPicture)},
    {"ANameTakenUnchanged",
     [](const auto& d) {
         return d.write("with space;$(x) `y`*.bmp", {9, 8, 7});
     },
     DecodeResult::Ok,
     {9, 8, 7}},
    {"AnEmptyFileAsNoBytes",
     [](const auto& d) { return d.write("empty.bmp", {}); },
     DecodeResult::Ok,
     {}},
    {"AMissingFile", [](const auto& d) { return (d.path() / "missing.bmp").string(); },
     DecodeResult::Unreadable, kBytesBefore},
    {"AFolder", [](const auto& d) { return d.path().string(); }, DecodeResult::Unreadable,
     kBytesBefore},
    // Refused without waiting for a writer.
    {"AFifo",
     [](const auto& d) {
         const std::string name = (d.path() / "fifo").string();
         EXPECT_EQ(::mkfifo(name.c_str(), 0600), 0);
         return name;
     },
     DecodeResult::Unreadable, kBytesBefore},
    // Refused without reading it: the file is sparse and takes no disk.
    {"AFileBeyondTheLimit",
     [](const auto& d) {
         const std::string name = d.write("huge.bmp", bmp24(3, 2, kPicture));
         std::filesystem::resize_file(name, d3dx8::kMaxFileBytes + 1);
         return name;
     },
     DecodeResult::FileTooLarge, kBytesBefore},
};

class ReadImageFile : public testing::TestWithParam<ReadCase> {
protected:
    testimg::TempDir dir_;
};

TEST_P(ReadImageFile, ReadsEveryByteOrLeavesThemAlone) {
    const ReadCase& c = GetParam();
    const std::string name = c.make(dir_);
    Bytes bytes = kBytesBefore;
    EXPECT_EQ(d3dx8::readImageFile(name.c_str(), bytes), c.result);
    EXPECT_EQ(bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadImageFile, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
