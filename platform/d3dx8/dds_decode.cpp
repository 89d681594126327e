// dds_decode.cpp: DDS headers, level extents and texels.
// Needs: the format library (layouts, DXT decoding).
//   [X] "DDS " magic, dwSize 124, ddspf.dwSize 32; width and height within the loader's limits
//   [X] DDSCAPS2_CUBEMAP, DDSCAPS2_VOLUME (or DDSD_DEPTH with a depth above 1), FourCC "DX10":
//       Unsupported
//   [X] every level's bytes inside the file, summed in 64-bit arithmetic; bytes after the last
//       level are ignored
//   [X] masks contiguous (else Unsupported), disjoint and inside the texel (else Corrupt)
//   [X] texels: masked channels widened by top-bit replication; DXT by the documented decode,
//       DXT2 / DXT4 colours divided by alpha
#include "platform/d3dx8/dds_decode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/formats/dxt_decode.h"
#include "platform/formats/format_info.h"
#include "platform/formats/unpack.h"

namespace d3dx8 {
namespace {

constexpr size_t kMagicSize = 4;
constexpr size_t kHeaderSize = 124;
// Level 0 starts at byte 128, right after the magic and the header.
constexpr size_t kDataOffset = kMagicSize + kHeaderSize;

// DDS_HEADER fields, as offsets from the header's start (after the magic).
constexpr size_t kSize = 0, kFlags = 4, kHeight = 8, kWidth = 12, kDepth = 20, kMipMapCount = 24;
// The pixel format block sits inside the header, so its own offsets are added to this one: the red
// mask is at header byte 72 + 16 = 88, file byte 92.
constexpr size_t kPixelFormat = 72, kCaps = 104, kCaps2 = 108;
// DDS_PIXELFORMAT fields, from its start.
constexpr size_t kPfSize = 0, kPfFlags = 4, kPfFourCC = 8, kPfBitCount = 12, kPfRMask = 16,
                 kPfGMask = 20, kPfBMask = 24, kPfAMask = 28;

constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSD_DEPTH = 0x800000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;

// The first character goes in the lowest byte, matching what read32 makes of the four bytes in the
// file: "DXT1" is 0x31545844. The uint8_t casts stop a negative char from spreading its sign bits.
// It is constexpr so that the results can serve as case labels.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// Assembling byte by byte gives the little-endian value on any host and needs no alignment of p.
uint32_t read32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool contiguous(uint32_t mask) {
    if (mask == 0) return true;
    // With the trailing zeros gone, an unbroken run of ones shares no bit with itself plus one.
    // 0x07E0 becomes 0x3F, and 0x3F & 0x40 is 0; 0x0F0F stays as it is, and 0x0F0F & 0x0F10 is
    // 0x0F00, so it has a gap.
    const uint64_t shifted = uint64_t{mask} >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

// The format whose layout the masks are, and whether the bytes are that format's exactly.
D3DFORMAT formatOf(const DdsLayout& l, bool& exact) {
    struct Row {
        DdsLayout::Kind kind;
        uint32_t bits, r, g, b, a;
        D3DFORMAT format;
    };
    using K = DdsLayout::Kind;
    static constexpr Row kRows[] = {
        {K::Rgb, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
        {K::Rgb, 32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
        {K::Rgb, 24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
        {K::Rgb, 16, 0xF800, 0x07E0, 0x001F, 0, D3DFMT_R5G6B5},
        {K::Rgb, 16, 0x7C00, 0x03E0, 0x001F, 0, D3DFMT_X1R5G5B5},
        {K::Rgb, 16, 0x7C00, 0x03E0, 0x001F, 0x8000, D3DFMT_A1R5G5B5},
        {K::Rgb, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, D3DFMT_A4R4G4B4},
        {K::Rgb, 16, 0x0F00, 0x00F0, 0x000F, 0, D3DFMT_X4R4G4B4},
        {K::Rgb, 16, 0x00E0, 0x001C, 0x0003, 0xFF00, D3DFMT_A8R3G3B2},
        {K::Rgb, 8, 0xE0, 0x1C, 0x03, 0, D3DFMT_R3G3B2},
        {K::Luminance, 8, 0xFF, 0, 0, 0, D3DFMT_L8},
        {K::Luminance, 16, 0xFF, 0, 0, 0xFF00, D3DFMT_A8L8},
        {K::Luminance, 8, 0x0F, 0, 0, 0xF0, D3DFMT_A4L4},
        {K::Alpha, 8, 0, 0, 0, 0xFF, D3DFMT_A8},
    };
    // Kind, bit count and all four masks must agree, so a layout with the right colour masks but
    // another alpha mask does not match. Luminance rows hold their mask in the red column.
    for (const Row& row : kRows)
        if (row.kind == l.kind && row.bits == l.bitCount && row.r == l.red && row.g == l.green &&
            row.b == l.blue && row.a == l.alpha) {
            exact = true;
            return row.format;
        }
    // No row fits, so the name is only the closest description and the raw bytes must not be read
    // as that format. A 32-bit layout with red 0xFF and blue 0xFF0000 is still called A8R8G8B8 or
    // X8R8G8B8, with exact false.
    exact = false;
    switch (l.kind) {
        case K::Luminance: return l.alpha ? D3DFMT_A8L8 : D3DFMT_L8;
        case K::Alpha: return D3DFMT_A8;
        default: return l.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }
}

// Whether a DXT1 level shows a transparent texel: a three-colour block (c0 <= c1) using index 3.
bool dxt1HasTransparentTexel(const uint8_t* bits, const DdsLevel& level) {
    // A DXT1 block is 8 bytes: two 16-bit colours, then sixteen 2-bit indices. Blocks are stored
    // row by row, so i divided by the blocks per row gives the block's row and the remainder its
    // column.
    const uint64_t blocks = level.bytes() / 8;
    const uint32_t blocksWide = static_cast<uint32_t>(level.pitch / 8);
    for (uint64_t i = 0; i < blocks; ++i) {
        const uint8_t* b = bits + i * 8;
        // With c0 above c1 the block has four opaque colours, and index 3 is just one of them.
        if ((b[0] | b[1] << 8) > (b[2] | b[3] << 8)) continue;
        const uint32_t indices = read32(b + 4);
        // Texels of the block beyond the level's edge do not count.
        const uint32_t bx = static_cast<uint32_t>(i % blocksWide),
                       by = static_cast<uint32_t>(i / blocksWide);
        // Texel t has its index in bits 2t and 2t + 1. In a 2x2 level the single block covers 4x4
        // texels, but only t = 0, 1, 4 and 5 lie inside; an index 3 elsewhere would wrongly report
        // alpha.
        for (uint32_t t = 0; t < 16; ++t) {
            const uint32_t x = bx * 4 + t % 4, y = by * 4 + t / 4;
            if (x < level.width && y < level.height && ((indices >> (2 * t)) & 3) == 3) return true;
        }
    }
    return false;
}

// One masked channel of a texel value, widened to 8 bits; `missing` when the mask is 0.
uint32_t channel(uint32_t value, uint32_t mask, uint32_t missing) {
    // The caller picks the value for an absent channel: 255 for alpha, so the texel is opaque, and
    // 0 for a colour.
    if (!mask) return missing;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    return formats::expandBits((value & mask) >> shift, bits);
}

uint8_t divided(uint32_t c, uint32_t a) {
    // Adding a / 2 rounds to nearest: c = 64 with a = 128 gives (16320 + 64) / 128 = 128. A colour
    // above its alpha would pass 255 and is clamped, and alpha 0 gives 0 instead of dividing by
    // zero.
    return static_cast<uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0);
}

}  // namespace

// Reads the header and works out where each level lies, but converts no texels: the result holds
// offsets into file, so ddsLevelBytes and ddsLevelPixels must be given the same bytes again.
// Everything is built in a local image, and out changes only on Ok.
DecodeResult decodeDds(std::span<const uint8_t> file, DdsImage& out) {
    // The size test comes first, so the magic and every header field read below are inside the
    // file.
    if (file.size() < kDataOffset || std::memcmp(file.data(), "DDS ", kMagicSize) != 0)
        return DecodeResult::Corrupt;
    const uint8_t* h = file.data() + kMagicSize;
    const uint8_t* pf = h + kPixelFormat;
    if (read32(h + kSize) != kHeaderSize || read32(pf + kPfSize) != 32)
        return DecodeResult::Corrupt;
    const uint32_t flags = read32(h + kFlags), caps = read32(h + kCaps), caps2 = read32(h + kCaps2);
    const uint32_t pfFlags = read32(pf + kPfFlags), code = read32(pf + kPfFourCC);
    if ((pfFlags & DDPF_FOURCC) && code == fourCC('D', 'X', '1', '0'))
        return DecodeResult::Unsupported;
    if (caps2 & (DDSCAPS2_CUBEMAP | DDSCAPS2_VOLUME)) return DecodeResult::Unsupported;
    // A depth of 0 or 1 is an ordinary flat texture even when the flag is set.
    if ((flags & DDSD_DEPTH) && read32(h + kDepth) > 1) return DecodeResult::Unsupported;

    DdsImage image;
    DdsLayout& l = image.layout;
    D3DFORMAT blockFormat = D3DFMT_UNKNOWN;
    // The FourCC flag takes precedence over the RGB, luminance and alpha flags. Block formats skip
    // the bit count and masks altogether.
    if (pfFlags & DDPF_FOURCC) {
        switch (code) {
            case fourCC('D', 'X', 'T', '1'): blockFormat = D3DFMT_DXT1; break;
            case fourCC('D', 'X', 'T', '2'): blockFormat = D3DFMT_DXT2; break;
            case fourCC('D', 'X', 'T', '3'): blockFormat = D3DFMT_DXT3; break;
            case fourCC('D', 'X', 'T', '4'): blockFormat = D3DFMT_DXT4; break;
            case fourCC('D', 'X', 'T', '5'): blockFormat = D3DFMT_DXT5; break;
            default: return DecodeResult::Unsupported;
        }
        l.kind = DdsLayout::Kind::Blocks;
    } else {
        l.bitCount = read32(pf + kPfBitCount);
        // Without this flag the alpha mask field is ignored for RGB and luminance, whatever it
        // holds. The alpha-only kind below reads its mask regardless.
        const bool alphaPixels = pfFlags & DDPF_ALPHAPIXELS;
        if (pfFlags & DDPF_RGB) {
            l.kind = DdsLayout::Kind::Rgb;
            l.red = read32(pf + kPfRMask);
            l.green = read32(pf + kPfGMask);
            l.blue = read32(pf + kPfBMask);
            l.alpha = alphaPixels ? read32(pf + kPfAMask) : 0;
            // The accepted counts are whole bytes, which ddsLevelPixels relies on when it steps
            // through a row by bitCount / 8.
            if (l.bitCount != 8 && l.bitCount != 16 && l.bitCount != 24 && l.bitCount != 32)
                return DecodeResult::Unsupported;
            if ((l.red | l.green | l.blue) == 0) return DecodeResult::Corrupt;
        } else if (pfFlags & DDPF_LUMINANCE) {
            l.kind = DdsLayout::Kind::Luminance;
            l.red = read32(pf + kPfRMask);
            l.alpha = alphaPixels ? read32(pf + kPfAMask) : 0;
            if (l.bitCount != 8 && l.bitCount != 16) return DecodeResult::Unsupported;
            if (l.red == 0) return DecodeResult::Corrupt;
        } else if (pfFlags & DDPF_ALPHA) {
            l.kind = DdsLayout::Kind::Alpha;
            l.alpha = read32(pf + kPfAMask);
            if (l.bitCount != 8 && l.bitCount != 16) return DecodeResult::Unsupported;
            if (l.alpha == 0) return DecodeResult::Corrupt;
        } else {
            return DecodeResult::Unsupported;  // YUV, bump maps, palettes, nothing at all
        }
        const uint32_t masks[4] = {l.red, l.green, l.blue, l.alpha};
        uint32_t seen = 0;
        // A mask with a gap is Unsupported, and that is tested before the Corrupt cases. The
        // bitCount < 32 guard is needed because shifting a 32-bit value by 32 is undefined. For 16
        // bits, a mask of 0x1F0000 leaves 0x1F after the shift and is refused. seen collects the
        // bits already claimed, so two channels cannot share one.
        for (uint32_t m : masks) {
            if (!contiguous(m)) return DecodeResult::Unsupported;
            if (l.bitCount < 32 && (m >> l.bitCount) != 0) return DecodeResult::Corrupt;
            if (seen & m) return DecodeResult::Corrupt;
            seen |= m;
        }
    }

    const uint32_t width = read32(h + kWidth), height = read32(h + kHeight);
    if (DecodeResult r = checkImageSize(width, height); r != DecodeResult::Ok) return r;
    // The bit width of the longer side is the number of levels down to 1x1: for 256x64 it is 9,
    // from 256 to 1.
    const uint32_t fullChain = static_cast<uint32_t>(std::bit_width(std::max(width, height)));
    uint32_t levels = 1;
    // Either flag makes the count field matter, and a stored 0 still means one level. With neither
    // flag the field is ignored and only the top level is read.
    if ((flags & DDSD_MIPMAPCOUNT) || (caps & DDSCAPS_MIPMAP))
        levels = std::max(1u, read32(h + kMipMapCount));
    // Besides refusing impossible chains, this keeps the shifts by i below the 32-bit width.
    if (levels > fullChain) return DecodeResult::Corrupt;

    // Levels follow each other without gaps, and their sizes are computed here, not taken from the
    // header's pitch. An 8x8 DXT1 level is 2 rows of 2 blocks, 32 bytes, so the next one starts at
    // 128 + 32 = 160.
    uint64_t offset = kDataOffset;
    for (uint32_t i = 0; i < levels; ++i) {
        DdsLevel level;
        // The shorter side stops at 1 while the longer one keeps halving: 8x2, 4x1, 2x1, 1x1.
        level.width = std::max(1u, width >> i);
        level.height = std::max(1u, height >> i);
        level.offset = offset;
        if (blockFormat != D3DFMT_UNKNOWN) {
            level.pitch = formats::rowPitch(blockFormat, level.width);
            level.rows = formats::rowCount(blockFormat, level.height);
        } else {
            // Rows are rounded up to whole bytes only, not to 4: a 24-bit row of 5 texels takes 15
            // bytes.
            level.pitch = (uint64_t{level.width} * l.bitCount + 7) / 8;
            level.rows = level.height;
        }
        offset += level.bytes();
        // Checked for each level, so one cut-off small level refuses the whole file. It also
        // ensures that level 0 is complete before dxt1HasTransparentTexel reads it.
        if (offset > file.size()) return DecodeResult::Corrupt;
        image.levels.push_back(level);
    }

    ImageDescription& d = image.description;
    d.width = width;
    d.height = height;
    d.fileFormat = D3DXIFF_DDS;
    if (blockFormat != D3DFMT_UNKNOWN) {
        d.format = blockFormat;
        image.exactFormat = true;
        // DXT2 to DXT5 count as having alpha without a look at the texels. DXT1 is scanned, but
        // only in the top level.
        d.hasAlpha = blockFormat != D3DFMT_DXT1 ||
                     dxt1HasTransparentTexel(file.data() + image.levels[0].offset, image.levels[0]);
    } else {
        d.format = formatOf(l, image.exactFormat);
        // The mask alone decides, so a file whose alpha values are all 0 or all 255 still reports
        // alpha.
        d.hasAlpha = l.alpha != 0;
    }
    out = std::move(image);
    return DecodeResult::Ok;
}

std::span<const uint8_t> ddsLevelBytes(std::span<const uint8_t> file, const DdsImage& image,
                                       uint32_t level) {
    // at() throws std::out_of_range for a bad level, unlike ddsLevelPixels, which returns Corrupt.
    // subspan needs the range to lie inside file, so file must be the one that image was decoded
    // from.
    const DdsLevel& l = image.levels.at(level);
    return file.subspan(static_cast<size_t>(l.offset), static_cast<size_t>(l.bytes()));
}

DecodeResult ddsLevelPixels(std::span<const uint8_t> file, const DdsImage& image, uint32_t level,
                            RgbaImage& out) {
    if (level >= image.levels.size()) return DecodeResult::Corrupt;
    const DdsLevel& l = image.levels[level];
    // decodeDds made this check on its own file, but file is passed in again here and may be
    // shorter.
    if (l.offset + l.bytes() > file.size()) return DecodeResult::Corrupt;
    const uint8_t* bits = file.data() + l.offset;
    RgbaImage pixels(l.width, l.height);
    const DdsLayout& layout = image.layout;
    if (layout.kind == DdsLayout::Kind::Blocks) {
        const D3DFORMAT format = image.description.format;
        const bool premultiplied = format == D3DFMT_DXT2 || format == D3DFMT_DXT4;
        // The Blocks kind is set only together with one of the five DXT formats, so describe is
        // asked about a block format here.
        const uint32_t blockBytes = formats::describe(format)->bytesPerUnit;
        uint32_t block[16];
        for (uint32_t by = 0; by < l.rows; ++by)
            for (uint32_t bx = 0; bx * 4 < l.width; ++bx) {
                formats::decodeBlock(format, bits + by * l.pitch + uint64_t{bx} * blockBytes,
                                     block);
                for (uint32_t i = 0; i < 16; ++i) {
                    const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    // Each block decodes to 4x4 texels, and those past the right or bottom edge
                    // have no place in pixels.
                    if (x >= l.width || y >= l.height) continue;
                    // The decoded value has alpha in the top byte, then red, green and blue, while
                    // the output bytes run R, G, B, A.
                    const uint32_t c = block[i], a = c >> 24;
                    uint8_t* t = pixels.at(x, y);
                    t[0] = static_cast<uint8_t>(c >> 16);
                    t[1] = static_cast<uint8_t>(c >> 8);
                    t[2] = static_cast<uint8_t>(c);
                    t[3] = static_cast<uint8_t>(a);
                    // DXT2 and DXT4 store colours already multiplied by alpha; dividing gives the
                    // plain colours the other formats have.
                    if (premultiplied)
                        for (int k = 0; k < 3; ++k) t[k] = divided(t[k], a);
                }
            }
    } else {
        const uint32_t bytes = layout.bitCount / 8;
        for (uint32_t y = 0; y < l.height; ++y) {
            const uint8_t* row = bits + y * l.pitch;
            for (uint32_t x = 0; x < l.width; ++x) {
                uint32_t v = 0;
                // The lowest byte comes first, as the masks expect: bytes 11 22 33 (hex) make
                // 0x332211, and the unused top byte stays 0.
                for (uint32_t k = 0; k < bytes; ++k) v |= uint32_t{row[x * bytes + k]} << (8 * k);
                uint8_t* t = pixels.at(x, y);
                const uint32_t a = channel(v, layout.alpha, 255);
                if (layout.kind == DdsLayout::Kind::Luminance) {
                    // Grey is held in the red mask, and one value fills all three colours.
                    t[0] = t[1] = t[2] = static_cast<uint8_t>(channel(v, layout.red, 0));
                } else {
                    t[0] = static_cast<uint8_t>(channel(v, layout.red, 0));
                    t[1] = static_cast<uint8_t>(channel(v, layout.green, 0));
                    t[2] = static_cast<uint8_t>(channel(v, layout.blue, 0));
                }
                t[3] = static_cast<uint8_t>(a);
            }
        }
    }
    // The texels are handed over only when complete, so a refused call leaves out as it was.
    out = std::move(pixels);
    return DecodeResult::Ok;
}

}  // namespace d3dx8
