// tga_decode.cpp: TGA files to RGBA texels.
// Needs: nothing beyond its header.
//   [X] header (18 bytes, little-endian): id length, colour-map type (0 or 1), image type,
//       colour-map first index, length and entry size, origin (ignored), width, height, pixel
//       size, descriptor; then the id, the colour map, the pixels
//   [X] image types 1 (palette), 2 (true colour), 3 (grey), and 9, 10, 11 for the same
//       run-length encoded; a colour map on a type 2 or 3 image is skipped
//   [X] true colour of 15 and 16 bits (A R5 G5 B5 in a little-endian word; bit 15 is alpha
//       when the descriptor gives 1 or more alpha bits), 24 (B G R) and 32 (B G R A); grey of
//       8 bits, or 16 (grey, alpha); palette indices of 8 or 16 bits into entries of 15, 16,
//       24 or 32 bits; index i is entry i - first index; one outside the map is Corrupt
//   [X] 5-bit channels scale to 0..255 as round(v * 255 / 31)
//   [X] descriptor bit 5: rows stored top to bottom (else bottom to top); bit 4: pixels of a
//       row stored right to left (else left to right); both for every image type, raw or RLE
//   [X] RLE: a packet byte; bit 7 set: the next pixel repeated (low 7 bits + 1) times, clear:
//       that many pixels follow raw; packets may cross rows, but one running past the last
//       pixel of the image is Corrupt
//   [X] a file without every byte its header and packets declare is Corrupt, found before the
//       texels are allocated (the packets are walked once first)
//   [X] an alpha channel whose every value is 0 means an opaque picture (writers that leave
//       it 0), as for BMP
//   [X] description: P8, L8, A8L8, X1R5G5B5 (15 bits, or 16 without alpha), A1R5G5B5,
//       R8G8B8, A8R8G8B8; alpha when the file has an alpha channel that is not all 0
#include "platform/d3dx8/tga_decode.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace d3dx8 {
namespace {

constexpr size_t kHeaderSize = 18;

uint32_t read16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

bool oneOf(uint32_t v, std::initializer_list<uint32_t> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

uint8_t scale5(uint32_t v) { return static_cast<uint8_t>((v * 255 + 15) / 31); }

// One stored pixel or colour-map entry of `bits` to R G B A. alphaBit: bit 15 of a 16-bit
// value is alpha.
void toRgba(const uint8_t* p, uint32_t bits, bool grey, bool alphaBit, uint8_t* out) {
    if (grey) {
        out[0] = out[1] = out[2] = p[0];
        out[3] = bits == 16 ? p[1] : 255;
        return;
    }
    switch (bits) {
        case 15:
        case 16: {
            const uint32_t v = read16(p);
            out[0] = scale5(v >> 10 & 31);
            out[1] = scale5(v >> 5 & 31);
            out[2] = scale5(v & 31);
            out[3] = alphaBit && bits == 16 ? (v & 0x8000 ? 255 : 0) : 255;
            return;
        }
        case 24: out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255; return;
        default:  // 32
            out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
            return;
    }
}

}  // namespace

bool isTgaHeader(std::span<const uint8_t> file) {
    if (file.size() < kHeaderSize) return false;
    const uint8_t* p = file.data();
    const uint32_t mapType = p[1], type = p[2], entryBits = p[7], bits = p[16];
    if (mapType > 1) return false;
    if (mapType == 1 && !oneOf(entryBits, {15, 16, 24, 32})) return false;
    if (read16(p + 12) == 0 || read16(p + 14) == 0) return false;
    switch (type) {
        case 1:
        case 9: return mapType == 1 && oneOf(bits, {8, 16});
        case 2:
        case 10: return oneOf(bits, {15, 16, 24, 32});
        case 3:
        case 11: return oneOf(bits, {8, 16});
        default: return false;
    }
}

DecodeResult decodeTga(std::span<const uint8_t> file, DecodedImage& out) {
    if (!isTgaHeader(file)) return DecodeResult::Corrupt;
    const uint8_t* const p = file.data();
    const uint64_t size = file.size();
    const uint32_t type = p[2] & 7;
    const bool rle = p[2] & 8;
    const uint32_t firstEntry = read16(p + 3), entryCount = read16(p + 5), entryBits = p[7];
    const uint32_t width = read16(p + 12), height = read16(p + 14), bits = p[16];
    const uint8_t descriptor = p[17];
    const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
    const bool alphaBit = (descriptor & 0x0F) != 0;
    if (DecodeResult r = checkImageSize(width, height); r != DecodeResult::Ok) return r;

    // The colour map, as R G B A.
    uint64_t pos = kHeaderSize + p[0];
    const uint32_t entryBytes = (entryBits + 7) / 8;
    std::vector<uint8_t> map;
    if (p[1] == 1) {
        if (pos + uint64_t{entryCount} * entryBytes > size) return DecodeResult::Corrupt;
        if (type == 1) {
            if (entryCount == 0) return DecodeResult::Corrupt;
            map.resize(size_t{entryCount} * 4);
            for (uint32_t i = 0; i < entryCount; ++i)
                toRgba(p + pos + uint64_t{i} * entryBytes, entryBits, false, alphaBit,
                       &map[size_t{i} * 4]);
        }
        pos += uint64_t{entryCount} * entryBytes;
    }

    const uint32_t pixelBytes = (bits + 7) / 8;
    const bool grey = type == 3;
    // One stored pixel to R G B A; false for an index outside the colour map.
    const auto decodePixel = [&](const uint8_t* s, uint8_t* t) {
        if (type != 1) {
            toRgba(s, bits, grey, alphaBit, t);
            return true;
        }
        const uint32_t index = bits == 8 ? s[0] : read16(s);
        if (index < firstEntry || index - firstEntry >= entryCount) return false;
        std::copy_n(&map[size_t{index - firstEntry} * 4], 4, t);
        return true;
    };

    // Every byte the pixels need is checked to be there before the texels are allocated.
    const uint64_t total = uint64_t{width} * height;
    if (!rle) {
        if (pos + total * pixelBytes > size) return DecodeResult::Corrupt;
    } else {
        uint64_t at = pos;
        for (uint64_t done = 0; done < total;) {
            if (at >= size) return DecodeResult::Corrupt;
            const uint8_t packet = p[at++];
            const uint64_t run = (packet & 0x7F) + 1u;
            if (run > total - done) return DecodeResult::Corrupt;
            at += (packet & 0x80) ? pixelBytes : run * pixelBytes;
            if (at > size) return DecodeResult::Corrupt;
            done += run;
        }
    }

    RgbaImage image(width, height);
    // Stored pixel k lies on stored row k / width, column k % width.
    uint64_t row = 0, column = 0;
    const auto place = [&]() {
        const uint32_t y =
            topDown ? static_cast<uint32_t>(row) : height - 1 - static_cast<uint32_t>(row);
        const uint32_t x =
            rightToLeft ? width - 1 - static_cast<uint32_t>(column) : static_cast<uint32_t>(column);
        if (++column == width) column = 0, ++row;
        return image.at(x, y);
    };
    if (!rle) {
        for (uint64_t k = 0; k < total; ++k, pos += pixelBytes)
            if (!decodePixel(p + pos, place())) return DecodeResult::Corrupt;
    } else {
        for (uint64_t done = 0; done < total;) {  // the packets were checked above
            const uint8_t packet = p[pos++];
            const uint64_t run = (packet & 0x7F) + 1u;
            if (packet & 0x80) {
                uint8_t texel[4];
                if (!decodePixel(p + pos, texel)) return DecodeResult::Corrupt;
                pos += pixelBytes;
                for (uint64_t i = 0; i < run; ++i) std::copy_n(texel, 4, place());
            } else {
                for (uint64_t i = 0; i < run; ++i, pos += pixelBytes)
                    if (!decodePixel(p + pos, place())) return DecodeResult::Corrupt;
            }
            done += run;
        }
    }

    // Which stored values carry alpha: 32-bit pixels or entries, grey + alpha, 16-bit with an
    // alpha bit.
    const uint32_t valueBits = type == 1 ? entryBits : bits;
    const bool alphaChannel = (type == 3 && bits == 16) ||
                              (type != 3 && (valueBits == 32 || (valueBits == 16 && alphaBit)));
    bool anyAlpha = false;
    for (size_t i = 3; alphaChannel && !anyAlpha && i < image.texels.size(); i += 4)
        anyAlpha = image.texels[i] != 0;
    const bool hasAlpha = alphaChannel && anyAlpha;
    if (alphaChannel && !anyAlpha)
        for (size_t i = 3; i < image.texels.size(); i += 4) image.texels[i] = 255;

    DecodedImage result;
    ImageDescription& d = result.description;
    d.width = width;
    d.height = height;
    d.fileFormat = D3DXIFF_TGA;
    d.hasAlpha = hasAlpha;
    if (type == 1)
        d.format = D3DFMT_P8;
    else if (grey)
        d.format = hasAlpha ? D3DFMT_A8L8 : D3DFMT_L8;
    else if (bits == 15 || bits == 16)
        d.format = hasAlpha ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    else if (bits == 24)
        d.format = D3DFMT_R8G8B8;
    else
        d.format = hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    result.pixels = std::move(image);
    out = std::move(result);
    return DecodeResult::Ok;
}

}  // namespace d3dx8
