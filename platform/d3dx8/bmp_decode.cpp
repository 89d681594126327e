// bmp_decode.cpp: Windows bitmap files to RGBA texels.
// Needs: nothing beyond its header.
//   [X] file header: "BM", then at byte 10 the offset of the pixel rows from the file's start
//   [X] BITMAPCOREHEADER (12 bytes: 16-bit sizes, 3-byte palette entries B G R)
//   [X] BITMAPINFOHEADER (40 bytes) and its longer forms V2 (52), V3 (56), V4 (108), V5 (124)
//   [X] a positive height stores the rows bottom-up, a negative height top-down
//   [X] 1, 4, 8 bits: palette indices, the leftmost pixel in the most significant bits;
//       biClrUsed entries (0: 2^bits), B G R and a reserved byte each, no more than fit
//       between the header and the pixel rows; an index beyond the palette is Corrupt
//   [X] 16 bits BI_RGB: X1R5G5B5; 24 bits: B G R; 32 bits BI_RGB: B G R and an unused byte
//   [X] BI_BITFIELDS (16, 32 bits): R G B masks after a 40-byte header or inside a V2+ header,
//       the alpha mask inside a V3+ header; BI_ALPHABITFIELDS: R G B A masks after 40 bytes;
//       masks must be contiguous and inside the pixel
//   [X] n-bit channels scale to 0..255 as round(v * 255 / (2^n - 1)); wider ones keep 8 bits
//   [X] rows padded to a multiple of 4 bytes; the last row's padding may be missing
//   [X] an alpha mask whose every value is 0 means an opaque picture (writers that leave it 0)
//   [X] BI_RLE8 (8 bits) and BI_RLE4 (4 bits), bottom-up only (a top-down one is Corrupt): a
//       pair (n > 0, v) draws n pixels of index v (RLE4: the two nibbles of v by turns, high
//       first); (0, 0) ends the line, (0, 1) the bitmap, (0, 2, dx, dy) moves dx right and dy
//       up; (0, n >= 3) is followed by n indices (RLE4: n nibbles, high first), padded to a
//       16-bit boundary. Pixels never drawn (a delta, an early end of line or of the bitmap)
//       are palette index 0. A run that passes the end of its row is cut there, the rest of
//       it dropped (writers such as ImageMagick's encode each row's padding as pixels, so a
//       row 17 wide runs to 20), and the position stays at the row's end. A run above the top
//       row, a delta that leaves the image, data without the end of bitmap or cut short, or
//       an index past the palette in a pixel drawn is Corrupt
//   [ ] BI_JPEG, BI_PNG, 2 and 64 bits, OS/2 2.x headers: Unsupported
#include "platform/d3dx8/bmp_decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace d3dx8 {
namespace {

constexpr size_t kFileHeaderSize = 14;

enum Compression : uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitfields = 6,
};

uint32_t read16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t read32(const uint8_t* p) { return read16(p) | read16(p + 2) << 16; }

// One channel of a 16- or 32-bit pixel: (pixel & mask) >> shift, `bits` wide (0: absent).
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    uint8_t extract(uint32_t pixel) const {
        if (bits == 0) return 0;
        uint32_t v = (pixel & mask) >> shift;
        int b = bits;
        if (b > 8) {
            v >>= b - 8;
            b = 8;
        }
        const uint32_t max = (1u << b) - 1;
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

bool makeChannel(uint32_t mask, uint32_t pixelBits, Channel& out) {
    out = {};
    if (mask == 0) return true;
    if (pixelBits < 32 && (mask >> pixelBits) != 0) return false;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    if ((uint64_t{mask} >> shift) != (uint64_t{1} << bits) - 1) return false;
    out = {mask, shift, bits};
    return true;
}

// The D3DFORMAT of a 16- or 32-bit layout; layouts Direct3D has no name for report the
// 32-bit format they are read into.
D3DFORMAT formatOfMasks(uint32_t bits, const std::array<uint32_t, 4>& m, bool alpha) {
    struct Layout {
        uint32_t bits, r, g, b, a;
        D3DFORMAT format;
    };
    static constexpr Layout kLayouts[] = {
        {16, 0x7C00, 0x03E0, 0x001F, 0, D3DFMT_X1R5G5B5},
        {16, 0x7C00, 0x03E0, 0x001F, 0x8000, D3DFMT_A1R5G5B5},
        {16, 0xF800, 0x07E0, 0x001F, 0, D3DFMT_R5G6B5},
        {16, 0x0F00, 0x00F0, 0x000F, 0, D3DFMT_X4R4G4B4},
        {16, 0x0F00, 0x00F0, 0x000F, 0xF000, D3DFMT_A4R4G4B4},
        {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    };
    const uint32_t a = alpha ? m[3] : 0;
    for (const Layout& l : kLayouts)
        if (l.bits == bits && l.r == m[0] && l.g == m[1] && l.b == m[2] && l.a == a)
            return l.format;
    return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

using Palette = std::array<std::array<uint8_t, 4>, 256>;

// Run-length pixel data (everything from the pixel offset to the file's end) of a bottom-up
// image; `image` is filled with index 0 first, so pixels never drawn keep it.
DecodeResult decodeRle(std::span<const uint8_t> data, bool rle4, const Palette& palette,
                       uint32_t paletteSize, RgbaImage& image) {
    const uint32_t width = image.width, height = image.height;
    for (size_t i = 0; i < image.texels.size(); i += 4)
        std::copy_n(palette[0].data(), 4, &image.texels[i]);
    uint64_t x = 0, row = 0;  // row counts up from the picture's bottom; x <= width
    size_t pos = 0;
    // Draws `count` pixels from the position, index(i) the i-th, those past the row's end
    // dropped; false above the top row or for an index past the palette.
    const auto drawRun = [&](uint32_t count, const auto& index) {
        if (row >= height) return false;
        const uint32_t drawn = static_cast<uint32_t>(std::min<uint64_t>(count, width - x));
        uint8_t* t = image.texels.data() + ((height - 1 - row) * width + x) * 4;
        for (uint32_t i = 0; i < drawn; ++i, t += 4) {
            const uint32_t v = index(i);
            if (v >= paletteSize) return false;
            std::memcpy(t, palette[v].data(), 4);
        }
        x += drawn;
        return true;
    };
    for (;;) {
        if (data.size() - pos < 2) return DecodeResult::Corrupt;  // no end of bitmap
        const uint32_t count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            const auto index = [&](uint32_t i) {
                return rle4 ? (i % 2 ? value & 15 : value >> 4) : value;
            };
            if (!drawRun(count, index)) return DecodeResult::Corrupt;
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                ++row;
                break;
            case 1:  // end of bitmap
                return DecodeResult::Ok;
            case 2: {  // delta
                if (data.size() - pos < 2) return DecodeResult::Corrupt;
                x += data[pos];
                row += data[pos + 1];
                pos += 2;
                if (x > width || row > height) return DecodeResult::Corrupt;
                break;
            }
            default: {  // absolute run of `value` indices
                const size_t bytes = rle4 ? (value + 1) / 2 : value;
                const size_t padded = bytes + (bytes & 1);
                if (data.size() - pos < padded) return DecodeResult::Corrupt;
                const uint8_t* indices = data.data() + pos;
                const auto index = [&](uint32_t i) {
                    const uint32_t b = indices[rle4 ? i / 2 : i];
                    return rle4 ? (i % 2 ? b & 15 : b >> 4) : b;
                };
                if (!drawRun(value, index)) return DecodeResult::Corrupt;
                pos += padded;
                break;
            }
        }
    }
}

}  // namespace

DecodeResult decodeBmp(std::span<const uint8_t> file, DecodedImage& out) {
    const uint8_t* const p = file.data();
    const size_t size = file.size();
    if (size < kFileHeaderSize + 4 || p[0] != 'B' || p[1] != 'M') return DecodeResult::Corrupt;
    const uint32_t dataOffset = read32(p + 10);
    const uint32_t headerSize = read32(p + 14);
    switch (headerSize) {
        case 12:
        case 40:
        case 52:
        case 56:
        case 108:
        case 124: break;
        default:
            // OS/2 2.x headers are 16 to 64 bytes long.
            return headerSize >= 16 && headerSize <= 64 ? DecodeResult::Unsupported
                                                        : DecodeResult::Corrupt;
    }
    if (size < kFileHeaderSize + headerSize) return DecodeResult::Corrupt;
    const uint8_t* const h = p + kFileHeaderSize;

    int64_t width, height;
    uint32_t planes, bitCount, compression = kRgb, colorsUsed = 0;
    if (headerSize == 12) {
        width = read16(h + 4);
        height = read16(h + 6);
        planes = read16(h + 8);
        bitCount = read16(h + 10);
    } else {
        width = static_cast<int32_t>(read32(h + 4));
        height = static_cast<int32_t>(read32(h + 8));
        planes = read16(h + 12);
        bitCount = read16(h + 14);
        compression = read32(h + 16);
        colorsUsed = read32(h + 32);
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height == 0 || planes != 1) return DecodeResult::Corrupt;
    if (DecodeResult r = checkImageSize(width, height); r != DecodeResult::Ok) return r;

    switch (bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32: break;
        case 0:
        case 2:
        case 64: return DecodeResult::Unsupported;
        default: return DecodeResult::Corrupt;
    }
    switch (compression) {
        case kRgb: break;
        case kBitfields:
        case kAlphaBitfields:
            if (bitCount != 16 && bitCount != 32) return DecodeResult::Corrupt;
            break;
        case kRle8:
        case kRle4:
            if (bitCount != (compression == kRle8 ? 8u : 4u) || topDown)
                return DecodeResult::Corrupt;
            break;
        case kJpeg:
        case kPng: return DecodeResult::Unsupported;
        default: return DecodeResult::Corrupt;
    }

    // Channel masks of 16- and 32-bit pixels.
    size_t pos = kFileHeaderSize + headerSize;
    std::array<uint32_t, 4> masks{};
    if (compression == kBitfields || compression == kAlphaBitfields) {
        if (headerSize == 40) {
            const size_t count = compression == kAlphaBitfields ? 4 : 3;
            if (size < pos + 4 * count) return DecodeResult::Corrupt;
            for (size_t i = 0; i < count; ++i) masks[i] = read32(p + pos + 4 * i);
            pos += 4 * count;
        } else {
            for (size_t i = 0; i < 3; ++i) masks[i] = read32(h + 40 + 4 * i);
            if (headerSize >= 56) masks[3] = read32(h + 52);
        }
        if (masks[0] == 0 && masks[1] == 0 && masks[2] == 0) return DecodeResult::Corrupt;
    } else if (bitCount == 16) {
        masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (bitCount == 32) {
        masks = {0xFF0000, 0xFF00, 0xFF, 0};
    }
    std::array<Channel, 4> channels;
    for (size_t i = 0; i < 4; ++i)
        if (!makeChannel(masks[i], bitCount, channels[i])) return DecodeResult::Corrupt;

    if (dataOffset < pos) return DecodeResult::Corrupt;

    // The palette lies between the header (and masks) and the pixel rows.
    Palette palette{};
    uint32_t paletteSize = 0;
    if (bitCount <= 8) {
        const size_t entrySize = headerSize == 12 ? 3 : 4;
        const uint32_t maxEntries = 1u << bitCount;
        const uint32_t declared =
            (headerSize == 12 || colorsUsed == 0) ? maxEntries : std::min(colorsUsed, maxEntries);
        const uint64_t room = (std::min<uint64_t>(dataOffset, size) - pos) / entrySize;
        paletteSize = static_cast<uint32_t>(std::min<uint64_t>(declared, room));
        if (paletteSize == 0) return DecodeResult::Corrupt;
        for (uint32_t i = 0; i < paletteSize; ++i) {
            const uint8_t* e = p + pos + i * entrySize;
            palette[i] = {e[2], e[1], e[0], 255};
        }
    }

    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t hgt = static_cast<uint32_t>(height);
    if (compression == kRle8 || compression == kRle4) {
        if (dataOffset > size) return DecodeResult::Corrupt;
        RgbaImage image(w, hgt);
        if (DecodeResult r = decodeRle(file.subspan(dataOffset), compression == kRle4, palette,
                                       paletteSize, image);
            r != DecodeResult::Ok)
            return r;
        DecodedImage result;
        result.description = {w, hgt, D3DFMT_P8, D3DXIFF_BMP, false};
        result.pixels = std::move(image);
        out = std::move(result);
        return DecodeResult::Ok;
    }

    const uint64_t rowBits = static_cast<uint64_t>(width) * bitCount;
    const uint64_t rowBytes = (rowBits + 7) / 8;
    const uint64_t stride = (rowBits + 31) / 32 * 4;
    const uint64_t needed = uint64_t{dataOffset} + stride * (height - 1) + rowBytes;
    if (needed > size) return DecodeResult::Corrupt;

    RgbaImage image(w, hgt);
    bool anyAlpha = false;  // some alpha value is not 0
    for (uint32_t y = 0; y < hgt; ++y) {
        const uint8_t* row = p + dataOffset + stride * (topDown ? y : hgt - 1 - y);
        uint8_t* dst = image.at(0, y);
        for (uint32_t x = 0; x < w; ++x, dst += 4) {
            switch (bitCount) {
                case 1:
                case 4:
                case 8: {
                    uint32_t index;
                    if (bitCount == 1)
                        index = (row[x >> 3] >> (7 - (x & 7))) & 1;
                    else if (bitCount == 4)
                        index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
                    else
                        index = row[x];
                    if (index >= paletteSize) return DecodeResult::Corrupt;
                    std::copy_n(palette[index].data(), 4, dst);
                    break;
                }
                case 24:
                    dst[0] = row[3 * x + 2];
                    dst[1] = row[3 * x + 1];
                    dst[2] = row[3 * x];
                    dst[3] = 255;
                    break;
                default: {
                    const uint32_t v = bitCount == 16 ? read16(row + 2 * x) : read32(row + 4 * x);
                    for (size_t c = 0; c < 3; ++c) dst[c] = channels[c].extract(v);
                    dst[3] = channels[3].bits ? channels[3].extract(v) : 255;
                    anyAlpha = anyAlpha || dst[3] != 0;
                    break;
                }
            }
        }
    }
    const bool hasAlpha = channels[3].bits != 0 && anyAlpha;
    if (channels[3].bits != 0 && !anyAlpha)
        for (size_t i = 3; i < image.texels.size(); i += 4) image.texels[i] = 255;

    DecodedImage result;
    result.description.width = w;
    result.description.height = hgt;
    result.description.fileFormat = D3DXIFF_BMP;
    result.description.hasAlpha = hasAlpha;
    result.description.format = bitCount <= 8    ? D3DFMT_P8
                                : bitCount == 24 ? D3DFMT_R8G8B8
                                                 : formatOfMasks(bitCount, masks, hasAlpha);
    result.pixels = std::move(image);
    out = std::move(result);
    return DecodeResult::Ok;
}

}  // namespace d3dx8
