// unpack.cpp: texels of every known format to ARGB.
// Needs: nothing beyond this library.
//   [X] top-bit replication for channels narrower than 8 bits; missing colour 0, missing alpha 255
//   [X] luminance as grey; X bits ignored
//   [X] DXT levels block by block, partial blocks at the right and bottom edges clipped
#include "platform/formats/unpack.h"

#include <algorithm>

#include "platform/formats/dxt_decode.h"
#include "platform/formats/format_info.h"

namespace formats {
namespace {

// Shifts the field down to bit 0 and masks it before widening: green of R5G6B5 value 0x07E0 is
// (0x07E0 >> 5) & 63 = 63, which widens to 255.
uint32_t channel(uint32_t value, Channel c, uint32_t missing) {
    // Must come before expandBits: with bits 0 its loop would step by 0 and never end.
    if (!c.bits) return missing;
    return expandBits((value >> c.shift) & ((1u << c.bits) - 1), c.bits);
}

uint32_t unpack(const FormatInfo& f, uint32_t value) {
    const uint32_t a = channel(value, f.alpha, 255);
    if (f.luminance) {
        const uint32_t l = channel(value, f.red, 0);
        return a << 24 | l << 16 | l << 8 | l;
    }
    return a << 24 | channel(value, f.red, 0) << 16 | channel(value, f.green, 0) << 8 |
           channel(value, f.blue, 0);
}

// Assembling byte by byte makes the result independent of host byte order and of the alignment of
// p; size is at most 4, so the shift stays within 24.
uint32_t readValue(const uint8_t* p, uint32_t size) {
    uint32_t v = 0;
    for (uint32_t k = 0; k < size; ++k) v |= uint32_t{p[k]} << (8 * k);
    return v;
}

}  // namespace

bool canUnpack(D3DFORMAT format) { return describe(format) != nullptr; }

uint32_t unpackTexel(D3DFORMAT format, uint32_t value) {
    const FormatInfo* f = describe(format);
    return f && f->blockSize == 1 ? unpack(*f, value) : 0;
}

void unpackRow(D3DFORMAT format, const uint8_t* src, uint32_t count, uint32_t* argb) {
    const FormatInfo* f = describe(format);
    if (!f || f->blockSize != 1) return;
    const uint32_t size = f->bytesPerUnit;
    for (uint32_t i = 0; i < count; ++i, src += size) argb[i] = unpack(*f, readValue(src, size));
}

void unpackRect(D3DFORMAT format, const uint8_t* bits, uint64_t pitch, uint32_t width,
                uint32_t height, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t* dst,
                uint64_t dstPitch) {
    const FormatInfo* f = describe(format);
    // Rejecting empty rectangles here also keeps y1 - 1 and x1 - 1 below from wrapping around at
    // 0.
    if (!f || x0 >= x1 || y0 >= y1 || x1 > width || y1 > height) return;
    if (f->blockSize == 1) {
        for (uint32_t y = y0; y < y1; ++y)
            unpackRow(format, bits + y * pitch + uint64_t{x0} * f->bytesPerUnit, x1 - x0,
                      dst + y * dstPitch + x0);
        return;
    }
    uint32_t block[16];
    // Both block ranges are inclusive: y0 = 5, y1 = 9 visits block rows 1 and 2, so dst rows 4 to
    // 11 are written if the level is that high.
    for (uint32_t by = y0 / 4; by <= (y1 - 1) / 4; ++by)
        for (uint32_t bx = x0 / 4; bx <= (x1 - 1) / 4; ++bx) {
            decodeBlock(format, bits + by * pitch + uint64_t{bx} * f->bytesPerUnit, block);
            // The subtraction can't wrap, since by * 4 <= y1 - 1 < height; a level 6 high keeps 6
            // - 4 = 2 rows of block row 1.
            const uint32_t rows = std::min(4u, height - by * 4),
                           cols = std::min(4u, width - bx * 4);
            for (uint32_t r = 0; r < rows; ++r)
                for (uint32_t c = 0; c < cols; ++c)
                    dst[(by * 4 + r) * dstPitch + bx * 4 + c] = block[r * 4 + c];
        }
}

}  // namespace formats
