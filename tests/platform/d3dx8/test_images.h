// test_images.h: small image files written byte by byte for the D3DX tests, and a temporary
// folder to put them in.
// Needs: jpeglib.h (libjpeg-turbo's encoder) for JPEG, which cannot sensibly be written by
// hand; every other file is written here from the file layouts, independently of the decoders
// under test.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <cstdio>  // jpeglib.h needs FILE declared first

namespace testimg {

using Bytes = std::vector<uint8_t>;

// 0xAARRGGBB, as a texture texel.
using Argb = uint32_t;

inline void put8(Bytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
inline void put16(Bytes& b, uint32_t v) {
    put8(b, v);
    put8(b, v >> 8);
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v);
    put16(b, v >> 16);
}
inline void put32be(Bytes& b, uint32_t v) {
    put8(b, v >> 24);
    put8(b, v >> 16);
    put8(b, v >> 8);
    put8(b, v);
}
// Overwrites the 4 bytes at `at` with v, least significant first: a header field of a file
// already written.
inline void set32(Bytes& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
// Byte by byte: gcc 12 misreads a range insert into an empty vector, inlined at -O2, as an
// overflow (-Wstringop-overflow).
inline void putText(Bytes& b, const std::string& s) {
    for (char c : s) b.push_back(static_cast<uint8_t>(c));
}

inline uint8_t red(Argb c) { return static_cast<uint8_t>(c >> 16); }
inline uint8_t green(Argb c) { return static_cast<uint8_t>(c >> 8); }
inline uint8_t blue(Argb c) { return static_cast<uint8_t>(c); }
inline uint8_t alpha(Argb c) { return static_cast<uint8_t>(c >> 24); }

// ---------------------------------------------------------------------------------------------
// BMP: 14-byte file header, info header, masks, palette, rows padded to 4 bytes.
// ---------------------------------------------------------------------------------------------
struct Bmp {
    int32_t width = 0;
    int32_t height = 0;  // as stored: positive = rows bottom-up, negative = top-down
    uint16_t bits = 24;
    uint32_t headerSize = 40;
    uint32_t compression = 0;
    std::vector<uint32_t> masks = {};  // after a 40-byte header; inside a longer one at byte 40
    std::vector<Argb> palette = {};    // written B G R 0 (B G R for a 12-byte header)
    uint32_t colorsUsed = 0;
    // One value per pixel, picture row 0 (the top) first: a palette index, a 16/32-bit pixel
    // value, or 0x00RRGGBB for 24 bits.
    std::vector<uint32_t> values = {};
    // Run-length data (BI_RLE8, BI_RLE4) stored as given in place of `values`.
    Bytes rle = {};
};

inline Bytes writeBmp(const Bmp& bmp) {
    const uint32_t w = static_cast<uint32_t>(bmp.width);
    const uint32_t h = static_cast<uint32_t>(bmp.height < 0 ? -bmp.height : bmp.height);
    const bool topDown = bmp.height < 0;
    const uint32_t stride = (w * bmp.bits + 31) / 32 * 4;
    const uint32_t pixelBytes =
        bmp.rle.empty() ? stride * h : static_cast<uint32_t>(bmp.rle.size());
    const bool masksAfterHeader = bmp.headerSize == 40 && !bmp.masks.empty();
    const uint32_t entry = bmp.headerSize == 12 ? 3 : 4;
    const uint32_t offset = 14 + bmp.headerSize +
                            (masksAfterHeader ? 4 * static_cast<uint32_t>(bmp.masks.size()) : 0) +
                            entry * static_cast<uint32_t>(bmp.palette.size());
    Bytes b;
    putText(b, "BM");
    put32(b, offset + pixelBytes);
    put32(b, 0);
    put32(b, offset);
    put32(b, bmp.headerSize);
    if (bmp.headerSize == 12) {
        put16(b, w);
        put16(b, h);
        put16(b, 1);
        put16(b, bmp.bits);
    } else {
        put32(b, static_cast<uint32_t>(bmp.width));
        put32(b, static_cast<uint32_t>(bmp.height));
        put16(b, 1);
        put16(b, bmp.bits);
        put32(b, bmp.compression);
        put32(b, pixelBytes);
        put32(b, 2835);
        put32(b, 2835);
        put32(b, bmp.colorsUsed);
        put32(b, 0);
        for (uint32_t at = 40; at < bmp.headerSize; at += 4) {
            const size_t i = (at - 40) / 4;
            put32(b, !masksAfterHeader && i < bmp.masks.size() ? bmp.masks[i] : 0);
        }
        if (masksAfterHeader)
            for (uint32_t m : bmp.masks) put32(b, m);
    }
    for (Argb c : bmp.palette) {
        put8(b, blue(c));
        put8(b, green(c));
        put8(b, red(c));
        if (entry == 4) put8(b, 0);
    }
    if (!bmp.rle.empty()) {
        b.insert(b.end(), bmp.rle.begin(), bmp.rle.end());
        return b;
    }
    for (uint32_t r = 0; r < h; ++r) {
        const uint32_t y = topDown ? r : h - 1 - r;
        Bytes row(stride, 0);
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t v = bmp.values[y * w + x];
            switch (bmp.bits) {
                case 1: row[x / 8] |= static_cast<uint8_t>(v << (7 - x % 8)); break;
                case 4: row[x / 2] |= static_cast<uint8_t>(v << (x % 2 ? 0 : 4)); break;
                case 8: row[x] = static_cast<uint8_t>(v); break;
                case 16:
                    row[2 * x] = v & 0xFF;
                    row[2 * x + 1] = (v >> 8) & 0xFF;
                    break;
                case 24:
                    row[3 * x] = blue(v);
                    row[3 * x + 1] = green(v);
                    row[3 * x + 2] = red(v);
                    break;
                case 32:
                    for (int k = 0; k < 4; ++k) row[4 * x + k] = (v >> (8 * k)) & 0xFF;
                    break;
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// How a BMP stores its rows: bottom-up (a positive height), or top-down (a negative one).
enum class Rows { BottomUp, TopDown };

// A 24-bit BMP of a picture (row 0 at the top; alpha dropped).
inline Bytes bmp24(uint32_t width, uint32_t height, const std::vector<Argb>& picture,
                   Rows rows = Rows::BottomUp) {
    std::vector<uint32_t> values;
    for (Argb c : picture) values.push_back(c & 0xFFFFFF);
    const int32_t h = static_cast<int32_t>(height);
    return writeBmp({.width = static_cast<int32_t>(width),
                     .height = rows == Rows::TopDown ? -h : h,
                     .bits = 24,
                     .values = values});
}

// A 32-bit BMP of a picture with its alpha (V5 header, BI_BITFIELDS with an alpha mask).
inline Bytes bmp32Alpha(uint32_t width, uint32_t height, const std::vector<Argb>& picture,
                        Rows rows = Rows::BottomUp) {
    const int32_t h = static_cast<int32_t>(height);
    return writeBmp({.width = static_cast<int32_t>(width),
                     .height = rows == Rows::TopDown ? -h : h,
                     .bits = 32,
                     .headerSize = 124,
                     .compression = 3,
                     .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                     .values = std::vector<uint32_t>(picture.begin(), picture.end())});
}

// ---------------------------------------------------------------------------------------------
// TGA: 18-byte header, id, colour map, pixels (B G R [A]) or RLE packets.
// ---------------------------------------------------------------------------------------------
struct Tga {
    uint8_t imageType = 2;  // 1 palette, 2 true colour, 3 grey; +8 RLE
    uint16_t width = 0, height = 0;
    uint8_t bits = 24;
    uint8_t descriptor = 0;  // bit 5: rows top-down; bit 4: right to left; low 4 bits: alpha bits
    std::string id = {};
    std::vector<Argb> palette = {};  // entries of paletteBits
    Bytes data = {};                 // pixels or packets exactly as stored
    uint8_t paletteBits = 24;        // 15 and 16: A R5 G5 B5 from the top 5 bits of each channel
    uint16_t firstEntry = 0;
};

// A 16-bit TGA value A R5 G5 B5 of a colour whose channels are multiples of 255/31 apart:
// the top 5 bits of each channel; the alpha bit from the top bit of alpha.
inline uint32_t tga16(Argb c) {
    return uint32_t(alpha(c) >> 7) << 15 | uint32_t(red(c) >> 3) << 10 |
           uint32_t(green(c) >> 3) << 5 | uint32_t(blue(c) >> 3);
}

inline Bytes writeTga(const Tga& t) {
    Bytes b;
    put8(b, static_cast<uint32_t>(t.id.size()));
    put8(b, t.palette.empty() ? 0 : 1);
    put8(b, t.imageType);
    put16(b, t.firstEntry);
    put16(b, static_cast<uint32_t>(t.palette.size()));
    put8(b, t.palette.empty() ? 0 : t.paletteBits);
    put16(b, 0);
    put16(b, 0);
    put16(b, t.width);
    put16(b, t.height);
    put8(b, t.bits);
    put8(b, t.descriptor);
    putText(b, t.id);
    for (Argb c : t.palette) {
        if (t.paletteBits <= 16) {
            put16(b, tga16(c));
            continue;
        }
        put8(b, blue(c));
        put8(b, green(c));
        put8(b, red(c));
        if (t.paletteBits == 32) put8(b, alpha(c));
    }
    b.insert(b.end(), t.data.begin(), t.data.end());
    return b;
}

// ---------------------------------------------------------------------------------------------
// PNG written by hand (stored deflate blocks).
// ---------------------------------------------------------------------------------------------
inline uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

inline void putChunk(Bytes& b, const char* type, const Bytes& data) {
    put32be(b, static_cast<uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    b.insert(b.end(), typed.begin(), typed.end());
    put32be(b, crc32(typed.data(), typed.size()));
}

// `scanlines`: each row's filter byte (0) and samples, as the PNG stores them unfiltered.
// With `interlaced`, the scanlines are those of the seven Adam7 passes, one after the other.
inline Bytes writePng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType,
                      const Bytes& scanlines, const std::vector<Argb>& palette = {},
                      const Bytes& transparency = {}, bool interlaced = false) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put32be(ihdr, width);
    put32be(ihdr, height);
    ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, static_cast<uint8_t>(interlaced)});
    putChunk(b, "IHDR", ihdr);
    if (!palette.empty()) {
        Bytes plte;
        for (Argb c : palette) plte.insert(plte.end(), {red(c), green(c), blue(c)});
        putChunk(b, "PLTE", plte);
    }
    if (!transparency.empty()) putChunk(b, "tRNS", transparency);
    Bytes z = {0x78, 0x01, 0x01};  // zlib header; one final stored block
    put16(z, static_cast<uint32_t>(scanlines.size()));
    put16(z, ~static_cast<uint32_t>(scanlines.size()) & 0xFFFF);
    z.insert(z.end(), scanlines.begin(), scanlines.end());
    uint32_t s1 = 1, s2 = 0;
    for (uint8_t v : scanlines) {
        s1 = (s1 + v) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    put32be(z, s2 << 16 | s1);
    putChunk(b, "IDAT", z);
    putChunk(b, "IEND", {});
    return b;
}

// Unfiltered scanlines of 8-bit samples (`channels` per pixel, row 0 at the top).
inline Bytes scanlinesOf(uint32_t width, uint32_t height, int channels, const Bytes& samples) {
    Bytes out;
    for (uint32_t y = 0; y < height; ++y) {
        out.push_back(0);
        const auto row = samples.begin() + static_cast<ptrdiff_t>(size_t{y} * width * channels);
        out.insert(out.end(), row, row + static_cast<ptrdiff_t>(size_t{width} * channels));
    }
    return out;
}

// An 8-bit PNG of 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) channels.
inline Bytes png8(uint32_t width, uint32_t height, int channels, const Bytes& samples) {
    const uint8_t colorType = channels == 1 ? 0 : channels == 2 ? 4 : channels == 3 ? 2 : 6;
    return writePng(width, height, 8, colorType, scanlinesOf(width, height, channels, samples));
}

// ---------------------------------------------------------------------------------------------
// JPEG through libjpeg-turbo's encoder, into memory.
// ---------------------------------------------------------------------------------------------
// `samples`: width * height * components bytes, row 0 at the top; 3 components are RGB, 1 grey,
// 4 CMYK as Adobe writes it (inverted: 255 means no ink). Colour at full resolution, or with
// `subsampled` its chroma at half in each direction (Y 2 x 2, Cb and Cr 1 x 1).
inline Bytes writeJpeg(int width, int height, int components, const Bytes& samples,
                       int quality = 100, bool progressive = false, bool subsampled = false) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    // Colour at full resolution (no chroma subsampling): a colour edge stays sharp.
    for (int i = 0; i < c.num_components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = subsampled && i == 0 ? 2 : 1;
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(samples.data() + size_t{c.next_scanline} * width * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

// ---------------------------------------------------------------------------------------------
// A progressive grey JPEG written by hand, every coefficient 0, with any scans: what a file of
// many cheap scans looks like. One quantisation table, a DC Huffman table with the one code 0
// (difference category 0) and an AC table of the end-of-band run codes EOB0 .. EOB14 (4 bits
// each). A DC first scan codes each block's difference, 0 (one bit); a DC refinement scan one
// correction bit per block; an AC scan, first or refinement, is end-of-band runs of at most
// 32767 blocks over all of them (no correction bits: no coefficient is nonzero). Every sample
// decodes as 128.
// ---------------------------------------------------------------------------------------------
struct JpegScan {
    uint8_t ss, se, ah, al;  // spectral selection and successive approximation
};

// Entropy-coded data: bits most significant first, an FF byte followed by a stuffed 00, the
// last byte padded with 1 bits.
class JpegBits {
public:
    explicit JpegBits(Bytes& out) : out_(out) {}
    void put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            byte_ = static_cast<uint8_t>(byte_ << 1 | ((value >> i) & 1));
            if (++count_ < 8) continue;
            out_.push_back(byte_);
            if (byte_ == 0xFF) out_.push_back(0);
            byte_ = 0;
            count_ = 0;
        }
    }
    void finish() {
        while (count_ != 0) put(1, 1);
    }

private:
    Bytes& out_;
    uint8_t byte_ = 0;
    int count_ = 0;
};

inline Bytes zeroProgressiveJpeg(uint32_t width, uint32_t height,
                                 const std::vector<JpegScan>& scans) {
    Bytes b = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};  // SOI; DQT: table 0, 8-bit, all 1
    b.insert(b.end(), 64, 1);
    // SOF2: 8-bit samples, the size, one component (id 1, 1 x 1, table 0).
    b.insert(b.end(), {0xFF, 0xC2, 0, 11, 8});
    put8(b, height >> 8);
    put8(b, height);
    put8(b, width >> 8);
    put8(b, width);
    b.insert(b.end(), {1, 1, 0x11, 0});
    // DHT: DC table 0, one code of 1 bit for symbol 0; AC table 0, 15 codes of 4 bits for
    // the symbols 0x00, 0x10 .. 0xE0 (EOBr: a run of 2^r + r more bits).
    b.insert(b.end(), {0xFF, 0xC4, 0, 20, 0x00, 1});
    b.insert(b.end(), 15, 0);
    b.push_back(0);
    b.insert(b.end(), {0xFF, 0xC4, 0, 34, 0x10, 0, 0, 0, 15});
    b.insert(b.end(), 12, 0);
    for (uint8_t r = 0; r < 15; ++r) b.push_back(static_cast<uint8_t>(r << 4));
    const uint64_t blocks = uint64_t{(width + 7) / 8} * ((height + 7) / 8);
    for (const JpegScan& s : scans) {
        b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, s.ss, s.se,
                           static_cast<uint8_t>(s.ah << 4 | s.al)});
        JpegBits bits(b);
        if (s.ss == 0) {
            for (uint64_t i = 0; i < blocks; ++i) bits.put(0, 1);  // difference 0, or a 0 bit
        } else {
            for (uint64_t left = blocks; left > 0;) {
                const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(left, 32767));
                const int r = std::bit_width(run) - 1;
                bits.put(static_cast<uint32_t>(r), 4);
                bits.put(run - (1u << r), r);
                left -= run;
            }
        }
        bits.finish();
    }
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// ---------------------------------------------------------------------------------------------
// BMP RLE8 data as ImageMagick's encoder writes it: each row padded with index 0 to a multiple
// of 4 pixels, then cut into runs of equal indices of at most 255 (the padding too, so a row's
// last run may pass its end), an end of line after every row, an end of bitmap after the last.
// `indices`: one per pixel, the bottom row first (as the file stores them).
// ---------------------------------------------------------------------------------------------
inline Bytes rle8AsImageMagickWrites(uint32_t width, uint32_t height, const Bytes& indices) {
    const uint32_t padded = (width + 3) / 4 * 4;
    Bytes b;
    for (uint32_t y = 0; y < height; ++y) {
        Bytes row(indices.begin() + static_cast<ptrdiff_t>(size_t{y} * width),
                  indices.begin() + static_cast<ptrdiff_t>(size_t{y + 1} * width));
        row.resize(padded, 0);
        for (uint32_t x = 0; x < padded;) {
            uint32_t n = 1;
            while (x + n < padded && n < 255 && row[x + n] == row[x]) ++n;
            b.insert(b.end(), {static_cast<uint8_t>(n), row[x]});
            x += n;
        }
        b.insert(b.end(), {0, 0});
    }
    b.insert(b.end(), {0, 1});
    return b;
}

// ---------------------------------------------------------------------------------------------
// A fresh folder under the system's temporary directory, removed with everything in it.
// ---------------------------------------------------------------------------------------------
class TempDir {
public:
    TempDir() {
        std::random_device random;
        for (;;) {
            path_ = std::filesystem::temp_directory_path() /
                    ("d3dx8_test_" + std::to_string(::getpid()) + "_" + std::to_string(random()));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes the bytes to a file of that name in the folder and returns its full name.
    std::string write(const std::string& name, const Bytes& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

private:
    std::filesystem::path path_;
};

}  // namespace testimg
