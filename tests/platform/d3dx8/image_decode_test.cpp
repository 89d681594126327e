// image_decode_test.cpp: image files of every supported type to RGBA texels, file reading, and
// the refusal of cut, corrupt, unknown and oversized files.
#include "d3dx8/image_decode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <functional>

#include "test_images.h"

namespace {

using d3dx8::DecodedImage;
using d3dx8::DecodeResult;
using testimg::Argb;
using testimg::Bytes;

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

enum class Rows { BottomUp, TopDown };

int32_t storedHeight(int32_t h, Rows rows) { return rows == Rows::TopDown ? -h : h; }

Bytes bmp24(Rows rows) {
    return testimg::writeBmp({.width = 3, .height = storedHeight(2, rows), .bits = 24,
                              .values = rgbValues(kPicture)});
}

// 32-bit BI_RGB: the fourth byte is unused; it holds 0x7F here and must not become alpha.
Bytes bmp32(Rows rows) {
    std::vector<uint32_t> values;
    for (Argb c : kPicture) values.push_back(0x7F000000u | (c & 0xFFFFFF));
    return testimg::writeBmp({.width = 3, .height = storedHeight(2, rows), .bits = 32,
                              .values = values});
}

Bytes bmpIndexed(uint16_t bits, Rows rows) {
    return testimg::writeBmp({.width = 3, .height = storedHeight(2, rows), .bits = bits,
                              .palette = kPicture, .colorsUsed = 6,
                              .values = {0, 1, 2, 3, 4, 5}});
}

// 10 x 2 at one bit: crosses a byte boundary; leftmost pixel in the top bit.
//   row 0: 1 0 1 1 0 0 1 0 | 1 1      row 1: 0 1 0 0 1 1 0 1 | 0 0
const std::vector<uint32_t> kBits = {1, 0, 1, 1, 0, 0, 1, 0, 1, 1,
                                     0, 1, 0, 0, 1, 1, 0, 1, 0, 0};
std::vector<Argb> bitsPicture() {
    std::vector<Argb> out;
    for (uint32_t b : kBits) out.push_back(b ? kBlue : kRed);
    return out;
}
Bytes bmp1(Rows rows) {
    return testimg::writeBmp({.width = 10, .height = storedHeight(2, rows), .bits = 1,
                              .palette = {kRed, kBlue}, .values = kBits});
}

// 16-bit X1R5G5B5 (BI_RGB). 5-bit v becomes round(v * 255 / 31): 31 -> 255, 16 -> 132 (0x84),
// 8 -> 66 (0x42), 4 -> 33 (0x21).
Bytes bmp16(Rows rows) {
    return testimg::writeBmp({.width = 3, .height = storedHeight(2, rows), .bits = 16,
                              .values = {31u << 10, 31u << 5, 31u, 0x7FFF, 0,
                                         16u << 10 | 8u << 5 | 4u}});
}
const std::vector<Argb> k555Picture = {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF844221};

// 16-bit R5G6B5 (BI_BITFIELDS): 6-bit 16 becomes round(16 * 255 / 63) = 65 (0x41).
Bytes bmp565() {
    return testimg::writeBmp({.width = 3, .height = 2, .bits = 16, .compression = 3,
                              .masks = {0xF800, 0x07E0, 0x001F},
                              .values = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0,
                                         16u << 11 | 16u << 5 | 4u}});
}
const std::vector<Argb> k565Picture = {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF844121};

// 16-bit A4R4G4B4 (BI_ALPHABITFIELDS, masks after a 40-byte header): 4-bit v becomes v * 17.
Bytes bmp4444() {
    return testimg::writeBmp({.width = 2, .height = 1, .bits = 16, .compression = 6,
                              .masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
                              .values = {0xF800, 0x80F0}});
}
const std::vector<Argb> k4444Picture = {0xFF880000, 0x8800FF00};

// 32-bit with alpha, V5 header, BI_BITFIELDS with an alpha mask.
const std::vector<Argb> kAlphaPicture = {0x80FF0000, 0xFF00FF00, 0x000000FF,
                                         0xFFFFFFFF, 0x40000000, 0xC0804020};
Bytes bmp32Alpha(Rows rows) {
    return testimg::writeBmp({.width = 3, .height = storedHeight(2, rows), .bits = 32,
                              .headerSize = 124, .compression = 3,
                              .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                              .values = kAlphaPicture});
}

// Alpha mask present, every alpha 0: the writer did not fill it; the picture is opaque.
Bytes bmp32ZeroAlpha() {
    return testimg::writeBmp({.width = 3, .height = 2, .bits = 32, .headerSize = 108,
                              .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                              .values = rgbValues(kPicture)});
}

// Masks after a 40-byte header in an order of their own: R in the low byte, B in the third.
Bytes bmp32Bgr() {
    std::vector<uint32_t> values;
    for (Argb c : kPicture)
        values.push_back(uint32_t{testimg::red(c)} | uint32_t{testimg::green(c)} << 8 |
                         uint32_t{testimg::blue(c)} << 16);
    return testimg::writeBmp({.width = 3, .height = 2, .bits = 32, .compression = 3,
                              .masks = {0xFF, 0xFF00, 0xFF0000}, .values = values});
}

Bytes bmpCore24() {
    return testimg::writeBmp({.width = 3, .height = 2, .bits = 24, .headerSize = 12,
                              .values = rgbValues(kPicture)});
}

// A 12-byte header has 3-byte palette entries and always 2^bits of them.
Bytes bmpCore8() {
    std::vector<Argb> palette = kPicture;
    palette.resize(256, 0xFF000000);
    return testimg::writeBmp({.width = 3, .height = 2, .bits = 8, .headerSize = 12,
                              .palette = palette, .values = {0, 1, 2, 3, 4, 5}});
}

Bytes bmpV4Plain24() {
    return testimg::writeBmp({.width = 3, .height = -2, .bits = 24, .headerSize = 108,
                              .values = rgbValues(kPicture)});
}

// TGA true colour, 24-bit, rows bottom-up (descriptor 0), B G R, with a 2-byte id.
Bytes tga24() {
    Bytes data;
    for (int y : {1, 0})
        for (int x = 0; x < 3; ++x) {
            const Argb c = kPicture[y * 3 + x];
            data.insert(data.end(), {testimg::blue(c), testimg::green(c), testimg::red(c)});
        }
    return testimg::writeTga({.imageType = 2, .width = 3, .height = 2, .bits = 24, .id = "hi",
                              .data = data});
}

// TGA 32-bit top-down (descriptor bit 5, 8 alpha bits), B G R A.
Bytes tga32() {
    Bytes data;
    for (Argb c : kAlphaPicture)
        data.insert(data.end(),
                    {testimg::blue(c), testimg::green(c), testimg::red(c), testimg::alpha(c)});
    return testimg::writeTga({.imageType = 2, .width = 3, .height = 2, .bits = 32,
                              .descriptor = 0x28, .data = data});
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
    return testimg::writeTga({.imageType = 10, .width = 3, .height = 2, .bits = 24,
                              .data = data});
}

Bytes tgaGrey() {
    return testimg::writeTga({.imageType = 3, .width = 3, .height = 1, .bits = 8,
                              .descriptor = 0x20, .data = {0, 128, 255}});
}
const std::vector<Argb> kGreyPicture = {0xFF000000, 0xFF808080, 0xFFFFFFFF};

Bytes tgaPalette() {
    return testimg::writeTga({.imageType = 1, .width = 3, .height = 2, .bits = 8,
                              .descriptor = 0x20, .palette = kPicture,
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
    for (Argb c : kPicture) s.insert(s.end(), {testimg::red(c), testimg::green(c), testimg::blue(c)});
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
        if (channels >= 3) s.insert(s.end(), {testimg::red(c), testimg::green(c), testimg::blue(c)});
        else s.push_back(testimg::green(c));
        if (channels == 4 || channels == 2) s.push_back(testimg::alpha(c));
    }
    return s;
}

Bytes pngRgb() { return testimg::stbPng(3, 2, 3, samplesOf(kPicture, 3)); }
Bytes pngRgba() { return testimg::stbPng(3, 2, 4, samplesOf(kAlphaPicture, 4)); }
Bytes pngGrey() { return testimg::stbPng(3, 1, 1, {0, 128, 255}); }

// Palette PNG with tRNS: entry 1 has alpha 0x40, the others are opaque.
Bytes pngPalette() {
    return testimg::writePng(3, 2, 8, 3, {0, 0, 1, 2, 0, 3, 4, 5}, kPicture, {0xFF, 0x40});
}
// Grey and alpha (colour type 4).
Bytes pngGreyAlpha() { return testimg::writePng(2, 1, 8, 4, {0, 0x80, 0xFF, 0xFF, 0x10}); }
// 16-bit RGB: each sample keeps its high byte.
Bytes png16() {
    return testimg::writePng(1, 1, 16, 2, {0, 0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF});
}

// 16 x 8: the left 8 x 8 block red, the right one blue; lossy, so compared with a tolerance.
std::vector<Argb> jpegPicture() {
    std::vector<Argb> p;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) p.push_back(x < 8 ? kRed : kBlue);
    return p;
}
Bytes jpeg() { return testimg::stbJpeg(16, 8, samplesOf(jpegPicture(), 3)); }

// GIF 89a, 2 x 1, a 2-entry global colour table (red, blue), LZW minimum code size 2:
// codes clear (4), 0, 1, end (5), 3 bits each, packed from the least significant bit:
// 100 000 100 101 -> bytes 0x44 0x0A.
Bytes gif() {
    return {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
            0xFF, 0, 0, 0, 0, 0xFF,
            0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,
            2, 2, 0x44, 0x0A, 0,
            0x3B};
}

// HDR 2 x 1: (1, 0, 0) and (0, 0.5, 0), both exact in RGBE. Tone mapped as
// 255 * v^(1 / 2.2), rounded: 1 -> 255, 0.5 -> 255 * 0.7297 = 186.1 -> 186.
Bytes hdr() { return testimg::stbHdr(2, 1, {1.0f, 0, 0, 0, 0.5f, 0}); }

// HDR 8 x 2 (wide enough for run-length rows): row 0 (1, 0, 0), row 1 (0, 0, 1).
std::vector<Argb> hdrRlePicture() {
    std::vector<Argb> p(8, kRed);
    p.resize(16, kBlue);
    return p;
}
Bytes hdrRle() {
    std::vector<float> rgb;
    for (Argb c : hdrRlePicture())
        rgb.insert(rgb.end(), {testimg::red(c) / 255.0f, 0.0f, testimg::blue(c) / 255.0f});
    return testimg::stbHdr(8, 2, rgb);
}

// A run-length row whose first run has count 0.
Bytes hdrZeroRun() {
    Bytes b = text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n");
    b.insert(b.end(), {2, 2, 0, 8, 0});
    b.resize(b.size() + 64, 0);
    return b;
}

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
    {"Bmp1BottomUp", [] { return bmp1(Rows::BottomUp); }, 10, 2, D3DFMT_P8, D3DXIFF_BMP, false, bitsPicture(), 0, 2},
    {"Bmp1TopDown", [] { return bmp1(Rows::TopDown); }, 10, 2, D3DFMT_P8, D3DXIFF_BMP, false, bitsPicture(), 0, 2},
    {"Bmp4BottomUp", [] { return bmpIndexed(4, Rows::BottomUp); }, 3, 2, D3DFMT_P8, D3DXIFF_BMP, false, kPicture, 0, 2},
    {"Bmp4TopDown", [] { return bmpIndexed(4, Rows::TopDown); }, 3, 2, D3DFMT_P8, D3DXIFF_BMP, false, kPicture, 0, 2},
    {"Bmp8BottomUp", [] { return bmpIndexed(8, Rows::BottomUp); }, 3, 2, D3DFMT_P8, D3DXIFF_BMP, false, kPicture, 0, 1},
    {"Bmp8TopDown", [] { return bmpIndexed(8, Rows::TopDown); }, 3, 2, D3DFMT_P8, D3DXIFF_BMP, false, kPicture, 0, 1},
    {"Bmp16BottomUp", [] { return bmp16(Rows::BottomUp); }, 3, 2, D3DFMT_X1R5G5B5, D3DXIFF_BMP, false, k555Picture, 0, 2},
    {"Bmp16TopDown", [] { return bmp16(Rows::TopDown); }, 3, 2, D3DFMT_X1R5G5B5, D3DXIFF_BMP, false, k555Picture, 0, 2},
    {"Bmp16Bitfields565", bmp565, 3, 2, D3DFMT_R5G6B5, D3DXIFF_BMP, false, k565Picture, 0, 2},
    {"Bmp16AlphaBitfields4444", bmp4444, 2, 1, D3DFMT_A4R4G4B4, D3DXIFF_BMP, true, k4444Picture},
    {"Bmp24BottomUp", [] { return bmp24(Rows::BottomUp); }, 3, 2, D3DFMT_R8G8B8, D3DXIFF_BMP, false, kPicture, 0, 3},
    {"Bmp24TopDown", [] { return bmp24(Rows::TopDown); }, 3, 2, D3DFMT_R8G8B8, D3DXIFF_BMP, false, kPicture, 0, 3},
    {"Bmp32BottomUp", [] { return bmp32(Rows::BottomUp); }, 3, 2, D3DFMT_X8R8G8B8, D3DXIFF_BMP, false, kPicture},
    {"Bmp32TopDown", [] { return bmp32(Rows::TopDown); }, 3, 2, D3DFMT_X8R8G8B8, D3DXIFF_BMP, false, kPicture},
    {"Bmp32AlphaBottomUp", [] { return bmp32Alpha(Rows::BottomUp); }, 3, 2, D3DFMT_A8R8G8B8, D3DXIFF_BMP, true, kAlphaPicture},
    {"Bmp32AlphaTopDown", [] { return bmp32Alpha(Rows::TopDown); }, 3, 2, D3DFMT_A8R8G8B8, D3DXIFF_BMP, true, kAlphaPicture},
    {"Bmp32AllAlphaZeroIsOpaque", bmp32ZeroAlpha, 3, 2, D3DFMT_X8R8G8B8, D3DXIFF_BMP, false, kPicture},
    {"Bmp32MasksInOwnOrder", bmp32Bgr, 3, 2, D3DFMT_X8R8G8B8, D3DXIFF_BMP, false, kPicture},
    {"BmpCoreHeader24", bmpCore24, 3, 2, D3DFMT_R8G8B8, D3DXIFF_BMP, false, kPicture, 0, 3},
    {"BmpCoreHeader8", bmpCore8, 3, 2, D3DFMT_P8, D3DXIFF_BMP, false, kPicture, 0, 1},
    {"BmpV4Header24TopDown", bmpV4Plain24, 3, 2, D3DFMT_R8G8B8, D3DXIFF_BMP, false, kPicture, 0, 3},
    {"Tga24BottomUp", tga24, 3, 2, D3DFMT_R8G8B8, D3DXIFF_TGA, false, kPicture},
    {"Tga32TopDown", tga32, 3, 2, D3DFMT_A8R8G8B8, D3DXIFF_TGA, true, kAlphaPicture},
    {"TgaRle", tgaRle, 3, 2, D3DFMT_R8G8B8, D3DXIFF_TGA, false, kRlePicture},
    {"TgaGrey", tgaGrey, 3, 1, D3DFMT_L8, D3DXIFF_TGA, false, kGreyPicture},
    {"TgaPalette", tgaPalette, 3, 2, D3DFMT_P8, D3DXIFF_TGA, false, kPicture},
    {"Ppm8", ppm8, 3, 2, D3DFMT_R8G8B8, D3DXIFF_PPM, false, kPicture},
    {"PgmWithComments", pgm8, 3, 1, D3DFMT_L8, D3DXIFF_PPM, false, kGreyPicture},
    {"PgmMaximum15", pgm15, 3, 1, D3DFMT_L8, D3DXIFF_PPM, false, {0xFF000000, 0xFF888888, 0xFFFFFFFF}},
    {"Ppm16", ppm16, 1, 1, D3DFMT_R8G8B8, D3DXIFF_PPM, false, {0xFF12FF80}},
    {"PngRgb", pngRgb, 3, 2, D3DFMT_R8G8B8, D3DXIFF_PNG, false, kPicture},
    {"PngRgba", pngRgba, 3, 2, D3DFMT_A8R8G8B8, D3DXIFF_PNG, true, kAlphaPicture},
    {"PngGrey", pngGrey, 3, 1, D3DFMT_L8, D3DXIFF_PNG, false, kGreyPicture},
    {"PngPaletteWithTransparency", pngPalette, 3, 2, D3DFMT_P8, D3DXIFF_PNG, true,
     {kRed, 0x4000FF00, kBlue, kWhite, kBlack, kBrown}},
    {"PngGreyAlpha", pngGreyAlpha, 2, 1, D3DFMT_A8L8, D3DXIFF_PNG, true, {0xFF808080, 0x10FFFFFF}},
    {"Png16Bit", png16, 1, 1, D3DFMT_R8G8B8, D3DXIFF_PNG, false, {0xFF12AB00}},
    {"Jpeg", jpeg, 16, 8, D3DFMT_R8G8B8, D3DXIFF_JPG, false, jpegPicture(), 12},
    {"GifFirstFrame", gif, 2, 1, D3DFMT_P8, d3dx8::kFileFormatGif, false, {kRed, kBlue}, 0, -1},
    {"HdrFlat", hdr, 2, 1, D3DFMT_R8G8B8, d3dx8::kFileFormatHdr, false, {0xFFFF0000, 0xFF00BA00}},
    {"HdrRunLength", hdrRle, 8, 2, D3DFMT_R8G8B8, d3dx8::kFileFormatHdr, false, hdrRlePicture()},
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
Bytes le32(uint32_t v) { Bytes b; testimg::put32(b, v); return b; }
Bytes patched32(Bytes b, size_t at, uint32_t v) {
    const Bytes p = le32(v);
    std::copy(p.begin(), p.end(), b.begin() + static_cast<ptrdiff_t>(at));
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
    for (int bits = 1; bits <= 16; ++bits) b.push_back(bits == 8 ? codesOf8Bits : bits == 9 ? codesOf9Bits : 0);
    for (size_t i = 0; i < codes; ++i) b.push_back(static_cast<uint8_t>(i));
    return b;
}
Bytes insertedAt(Bytes file, size_t at, const Bytes& bytes) {
    file.insert(file.begin() + static_cast<ptrdiff_t>(at), bytes.begin(), bytes.end());
    return file;
}
// The offset of jpeg()'s start-of-scan marker, FF DA.
size_t startOfScan(const Bytes& file) {
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) return i;
    return file.size();
}

TEST(DecodeImage, TakesAJpegHuffmanTableOf256Codes) {
    const Bytes file = insertedAt(jpeg(), 2, huffmanSegment(255, 1));
    DecodedImage plain, withTable;
    ASSERT_EQ(d3dx8::decodeImage(jpeg(), plain), DecodeResult::Ok);
    ASSERT_EQ(d3dx8::decodeImage(file, withTable), DecodeResult::Ok);
    EXPECT_EQ(withTable.pixels.texels, plain.pixels.texels);
}

// A 2 x 1 RGB PSD, 8 bits, raw or in PackBits, with `channels` planes (planes past the third
// are alpha and more): pixel 0 red, pixel 1 blue, every extra plane 0x80.
enum class PsdData { Raw, PackBits };
Bytes psd(uint8_t channels, PsdData data = PsdData::Raw) {
    Bytes b;
    testimg::putText(b, "8BPS");
    b.insert(b.end(), {0, 1, 0, 0, 0, 0, 0, 0, 0, channels});
    testimg::put32be(b, 1);  // height
    testimg::put32be(b, 2);  // width
    b.insert(b.end(), {0, 8, 0, 3});  // 8 bits, RGB mode
    for (int section = 0; section < 3; ++section) testimg::put32be(b, 0);  // no colour mode data, resources, layers
    const bool packBits = data == PsdData::PackBits;
    b.insert(b.end(), {0, static_cast<uint8_t>(packBits)});
    if (packBits) b.insert(b.end(), size_t{2} * channels, 0);  // per row and channel: its bytes (unread)
    const uint8_t planes[3][2] = {{0xFF, 0}, {0, 0}, {0, 0xFF}};  // R, G, B of the two pixels
    for (int c = 0; c < channels; ++c) {
        if (packBits) b.push_back(1);  // copy the next 2 bytes
        if (c < 3) b.insert(b.end(), planes[c], planes[c] + 2);
        else b.insert(b.end(), {0x80, 0x80});
    }
    return b;
}
Bytes withoutLastByte(Bytes b) {
    b.pop_back();
    return b;
}

class ThreeChannelPsd : public testing::TestWithParam<PsdData> {};

TEST_P(ThreeChannelPsd, Decodes) {
    DecodedImage image;
    ASSERT_EQ(d3dx8::decodeImage(psd(3, GetParam()), image), DecodeResult::Ok);
    EXPECT_EQ(image.description.width, 2u);
    EXPECT_EQ(image.description.height, 1u);
    EXPECT_EQ(image.description.format, D3DFMT_R8G8B8);
    EXPECT_EQ(image.description.fileFormat, d3dx8::kFileFormatPsd);
    EXPECT_FALSE(image.description.hasAlpha);
    EXPECT_EQ(texelsOf(image.pixels), (std::vector<Argb>{kRed, kBlue}));
}

INSTANTIATE_TEST_SUITE_P(Data, ThreeChannelPsd, testing::Values(PsdData::Raw, PsdData::PackBits),
                         [](const auto& info) { return info.param == PsdData::Raw ? "Raw" : "PackBits"; });

// A corrupt progressive JPEG, found by fuzzing, whose DC differences add up past int: stb_image
// sums them unchecked. image_decode.cpp is built with -fwrapv, so that is defined (the
// sanitizer build stops here otherwise): some picture or a refusal, either is fine.
const uint8_t kJpegDcSumOverflow[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x2e, 0x00, 0xff, 0xdb, 0x00, 0x43,
    0x00, 0x03, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x03, 0x03, 0x03, 0x04, 0x03,
    0x04, 0x08, 0x04, 0x04, 0x08, 0x10, 0x10, 0x09, 0x0b, 0x0b, 0x10, 0x10,
    0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
    0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
    0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0xb9, 0x68, 0x00, 0x00, 0x30,
    0x60, 0x00, 0x00, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
    0x10, 0x10, 0xff, 0xc2, 0x00, 0x11, 0x08, 0x21, 0x08, 0x07, 0x08, 0x03,
    0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00,
    0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0e, 0xff, 0xc4, 0x00, 0x15, 0x01,
    0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x06, 0x07, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01,
    0x00, 0x02, 0x10, 0x03, 0x10, 0x00, 0x00, 0x01, 0x1a, 0x71, 0x47, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xc1, 0xff, 0xc4, 0x00, 0x15, 0x10, 0x01,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xad, 0x30, 0xff, 0xda, 0x00, 0x08, 0x01, 0x31, 0x00,
    0x06, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3f, 0x10, 0x55, 0x3f, 0xff, 0xd9
};

TEST(DecodeImage, AProgressiveJpegWhoseDcSumOverflowsIsDefined) {
    DecodedImage image;
    const DecodeResult r =
        d3dx8::decodeImage(Bytes(std::begin(kJpegDcSumOverflow), std::end(kJpegDcSumOverflow)), image);
    EXPECT_TRUE(r == DecodeResult::Ok || r == DecodeResult::Corrupt) << nameOf(r);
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
    {"Dds", [] { Bytes b = text("DDS "); b.resize(128, 0); return b; }, DecodeResult::UnknownFormat},
    {"AsciiPpm", [] { return text("P3\n1 1\n255\n0 0 0\n"); }, DecodeResult::UnknownFormat},
    {"BmpSignatureOnly", [] { return text("BM"); }, DecodeResult::Corrupt},
    {"BmpPlanesZero", [] { return patched(bmp24(Rows::BottomUp), 26, {0, 0}); }, DecodeResult::Corrupt},
    {"BmpWidthZero", [] { return patched32(bmp24(Rows::BottomUp), 18, 0); }, DecodeResult::Corrupt},
    {"BmpWidthNegative", [] { return patched32(bmp24(Rows::BottomUp), 18, uint32_t(-3)); }, DecodeResult::Corrupt},
    {"BmpHeightZero", [] { return patched32(bmp24(Rows::BottomUp), 22, 0); }, DecodeResult::Corrupt},
    {"BmpSevenBits", [] { return patched(bmp24(Rows::BottomUp), 28, {7, 0}); }, DecodeResult::Corrupt},
    {"BmpTwoBits", [] { return patched(bmp24(Rows::BottomUp), 28, {2, 0}); }, DecodeResult::Unsupported},
    {"BmpHeaderSize13", [] { return patched32(bmp24(Rows::BottomUp), 14, 13); }, DecodeResult::Corrupt},
    {"BmpOs2Header64", [] { return patched32(bmp24(Rows::BottomUp), 14, 64); }, DecodeResult::Unsupported},
    {"BmpRle8", [] { return patched32(bmpIndexed(8, Rows::BottomUp), 30, 1); }, DecodeResult::Unsupported},
    {"BmpEmbeddedJpeg", [] { return patched32(bmp24(Rows::BottomUp), 30, 4); }, DecodeResult::Unsupported},
    {"BmpCompression9", [] { return patched32(bmp24(Rows::BottomUp), 30, 9); }, DecodeResult::Corrupt},
    {"BmpTopDownRle", [] { return patched32(bmpIndexed(8, Rows::TopDown), 30, 1); }, DecodeResult::Unsupported},
    {"BmpBitfieldsOn24Bits", [] { return patched32(bmp24(Rows::BottomUp), 30, 3); }, DecodeResult::Corrupt},
    {"BmpMaskNotContiguous", [] { return patched32(bmp565(), 54, 0xF00F); }, DecodeResult::Corrupt},
    {"BmpMaskOutsidePixel", [] { return patched32(bmp565(), 54, 0x1F0000); }, DecodeResult::Corrupt},
    {"BmpAllMasksZero", [] { Bytes b = patched32(bmp565(), 54, 0); b = patched32(b, 58, 0); return patched32(b, 62, 0); }, DecodeResult::Corrupt},
    {"BmpPixelsInsideHeader", [] { return patched32(bmp24(Rows::BottomUp), 10, 40); }, DecodeResult::Corrupt},
    {"BmpPixelsPastTheEnd", [] { return patched32(bmp24(Rows::BottomUp), 10, 1000); }, DecodeResult::Corrupt},
    {"BmpIndexBeyondPalette", [] { return patched32(bmpIndexed(8, Rows::BottomUp), 46, 2); }, DecodeResult::Corrupt},
    {"BmpNoRoomForPalette", [] { return patched32(bmpIndexed(8, Rows::BottomUp), 10, 54); }, DecodeResult::Corrupt},
    {"BmpWiderThanLimit", [] { return bmpHeaderOnly(16385, 1); }, DecodeResult::ImageTooLarge},
    {"BmpTallerThanLimit", [] { return bmpHeaderOnly(1, -16385); }, DecodeResult::ImageTooLarge},
    {"BmpHeightMostNegative", [] { return bmpHeaderOnly(1, INT32_MIN); }, DecodeResult::ImageTooLarge},
    {"BmpWidthMostNegative", [] { return bmpHeaderOnly(INT32_MIN, 1); }, DecodeResult::Corrupt},
    // 16384 x 16384 x 4 bytes = 1 GiB, beyond the 256 MiB limit, in a 54-byte file.
    {"BmpBeyondByteLimit", [] { return bmpHeaderOnly(16384, 16384); }, DecodeResult::ImageTooLarge},
    // 8192 x 8192 x 4 = 256 MiB exactly: allowed by size, then found cut short.
    {"BmpAtByteLimitButCut", [] { return bmpHeaderOnly(8192, 8192); }, DecodeResult::Corrupt},
    {"BmpJustBeyondByteLimit", [] { return bmpHeaderOnly(8192, 8193); }, DecodeResult::ImageTooLarge},
    {"PngWiderThanLimit", [] { return pngHeaderOnly(20000, 1); }, DecodeResult::ImageTooLarge},
    {"PngBeyondByteLimit", [] { return pngHeaderOnly(16384, 16384); }, DecodeResult::ImageTooLarge},
    {"PngWithoutPixels", [] { return pngHeaderOnly(2, 2); }, DecodeResult::Corrupt},
    {"PngChunkLengthHuge", [] { return patched(pngRgb(), 33, {0x80, 0, 0, 0}); }, DecodeResult::Corrupt},
    {"PngBadPixelData", [] { Bytes b = pngPalette(); const size_t idat = 8 + 25 + 30 + 14 + 8; b[idat + 2] = 0x07; return b; }, DecodeResult::Corrupt},
    {"JpegWithoutFrame", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0xFF, 0xD9}; }, DecodeResult::Corrupt},
    // 257 codes would be written past stb_image's tables: refused before it reads the header
    // (which reads the tables ahead of the frame), and wherever else the table comes.
    {"JpegHuffmanTableOf257Codes", [] { return insertedAt(jpeg(), 2, huffmanSegment(255, 2)); }, DecodeResult::Corrupt},
    {"JpegHuffmanTableOf257CodesBeforeTheScan",
     [] { const Bytes j = jpeg(); return insertedAt(j, startOfScan(j), huffmanSegment(255, 2)); }, DecodeResult::Corrupt},
    // stb_image's removal of the white matte is undefined for colours below it (pixel 1's
    // blue channel 0 under alpha 0x80 comes out as 255 - 255 / 0.5 < 0).
    {"PsdWithAlpha", [] { return psd(4); }, DecodeResult::Unsupported},
    {"PsdWithFiveChannels", [] { return psd(5); }, DecodeResult::Unsupported},
    // stb_image reads missing PSD data as zeros: a cut file would decode, and a few hundred
    // bytes could claim tens of megapixels.
    {"PsdRawCutShort", [] { return withoutLastByte(psd(3)); }, DecodeResult::Corrupt},
    {"PsdPackBitsCutShort", [] { return withoutLastByte(psd(3, PsdData::PackBits)); }, DecodeResult::Corrupt},
    {"PsdWiderThanItsData", [] { return patched(psd(3, PsdData::PackBits), 20, {0x27, 0x10}); }, DecodeResult::Corrupt},
    {"PsdSectionPastTheEnd", [] { return patched(psd(3), 26, {0, 0, 1, 0}); }, DecodeResult::Corrupt},
    {"TgaBeyondLimit", [] { Bytes b = tga24(); b = patched(b, 12, {0xFF, 0xFF}); return patched(b, 14, {0xFF, 0xFF}); }, DecodeResult::ImageTooLarge},
    {"TgaPaletteEmpty", [] { return patched(tgaPalette(), 5, {0, 0}); }, DecodeResult::Corrupt},
    {"HdrEmptyRun", hdrZeroRun, DecodeResult::Corrupt},
    {"PnmWidthZero", [] { return ppm("P6\n0 2\n255\n", Bytes(18, 0)); }, DecodeResult::Corrupt},
    {"PnmNoHeight", [] { return ppm("P6\n3", {}); }, DecodeResult::Corrupt},
    {"PnmMaximumZero", [] { return ppm("P5\n1 1\n0\n", {0}); }, DecodeResult::Corrupt},
    {"PnmMaximumTooLarge", [] { return ppm("P5\n1 1\n65536\n", {0, 0}); }, DecodeResult::Corrupt},
    {"PnmSampleAboveMaximum", [] { return ppm("P5\n2 1\n100\n", {100, 101}); }, DecodeResult::Corrupt},
    {"PnmNoSpaceAfterMaximum", [] { return ppm("P5\n1 1\n255x", {0}); }, DecodeResult::Corrupt},
    {"PnmHugeNumber", [] { return ppm("P6\n99999999999999999999999 1\n255\n", {0, 0, 0}); }, DecodeResult::ImageTooLarge},
    {"PnmBeyondLimit", [] { return ppm("P6\n20000 1\n255\n", {0, 0, 0}); }, DecodeResult::ImageTooLarge},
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
    EXPECT_EQ(d3dx8::checkImageSize(16385, 1), DecodeResult::ImageTooLarge);
    EXPECT_EQ(d3dx8::checkImageSize(1, 16385), DecodeResult::ImageTooLarge);
    EXPECT_EQ(d3dx8::checkImageSize(uint64_t{1} << 40, uint64_t{1} << 40),
              DecodeResult::ImageTooLarge);
    EXPECT_EQ(d3dx8::checkImageSize(0, 5), DecodeResult::Corrupt);
    EXPECT_EQ(d3dx8::checkImageSize(5, 0), DecodeResult::Corrupt);
}

// ---------------------------------------------------------------------------------------------
// Reading files.
// ---------------------------------------------------------------------------------------------
class ReadImageFile : public testing::Test {
protected:
    testimg::TempDir dir_;
    Bytes bytes_ = {1, 2, 3};  // a failure must leave it so
};

TEST_F(ReadImageFile, ReadsTheWholeFile) {
    const Bytes content = bmp24(Rows::BottomUp);
    EXPECT_EQ(d3dx8::readImageFile(dir_.write("a.bmp", content).c_str(), bytes_), DecodeResult::Ok);
    EXPECT_EQ(bytes_, content);
}

TEST_F(ReadImageFile, TakesTheNameUnchanged) {
    const Bytes content = {9, 8, 7};
    const std::string name = dir_.write("with space;$(x) `y`*.bmp", content);
    EXPECT_EQ(d3dx8::readImageFile(name.c_str(), bytes_), DecodeResult::Ok);
    EXPECT_EQ(bytes_, content);
}

TEST_F(ReadImageFile, ReadsAnEmptyFileAsNoBytes) {
    EXPECT_EQ(d3dx8::readImageFile(dir_.write("empty.bmp", {}).c_str(), bytes_), DecodeResult::Ok);
    EXPECT_TRUE(bytes_.empty());
}

TEST_F(ReadImageFile, RefusesAMissingFile) {
    const std::string name = (dir_.path() / "missing.bmp").string();
    EXPECT_EQ(d3dx8::readImageFile(name.c_str(), bytes_), DecodeResult::Unreadable);
    EXPECT_EQ(bytes_, (Bytes{1, 2, 3}));
}

TEST_F(ReadImageFile, RefusesAFolder) {
    EXPECT_EQ(d3dx8::readImageFile(dir_.path().string().c_str(), bytes_), DecodeResult::Unreadable);
    EXPECT_EQ(bytes_, (Bytes{1, 2, 3}));
}

TEST_F(ReadImageFile, RefusesAFifoWithoutWaitingForAWriter) {
    const std::string name = (dir_.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    EXPECT_EQ(d3dx8::readImageFile(name.c_str(), bytes_), DecodeResult::Unreadable);
}

TEST_F(ReadImageFile, RefusesAFileBeyondTheLimitWithoutReadingIt) {
    const std::string name = dir_.write("huge.bmp", bmp24(Rows::BottomUp));
    std::filesystem::resize_file(name, d3dx8::kMaxFileBytes + 1);  // sparse: takes no disk
    EXPECT_EQ(d3dx8::readImageFile(name.c_str(), bytes_), DecodeResult::FileTooLarge);
    EXPECT_EQ(bytes_, (Bytes{1, 2, 3}));
}

}  // namespace
