// pixel_format.cpp: RGBA texels to Direct3D texel formats, through the shared format library.
// Needs: the format library (layouts, rounding, the DXT encoder).
//   [X] 32-bit A8R8G8B8 / X8R8G8B8 written here directly (bytes B G R A): the program's path
//   [X] every other texel format by formats::packRow, from the texels as 0xAARRGGBB
//   [X] DXT1 .. DXT5 block by block, edge texels repeated into partial blocks, DXT2 / DXT4
//       premultiplied first
//   [ ] dithering (D3DX_FILTER_DITHER): texels are rounded to the nearest value
#include "platform/d3dx8/pixel_format.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/formats/dxt_encode.h"
#include "platform/formats/format_info.h"
#include "platform/formats/pack.h"

namespace d3dx8 {
namespace {

uint32_t argbOf(const uint8_t* t) {
    return uint32_t{t[3]} << 24 | uint32_t{t[0]} << 16 | uint32_t{t[1]} << 8 | t[2];
}

uint32_t premultiplied(uint32_t argb) {
    const uint32_t a = argb >> 24;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((argb >> shift) & 0xFF) * a + 127) / 255) << shift;
    return out;
}

}  // namespace

uint32_t bytesPerTexel(D3DFORMAT format) {
    const formats::FormatInfo* f = formats::describe(format);
    return f && f->blockSize == 1 ? f->bytesPerUnit : 0;
}

bool canWrite(D3DFORMAT format) { return formats::describe(format) != nullptr; }

bool formatHasAlpha(D3DFORMAT format) {
    const formats::FormatInfo* f = formats::describe(format);
    return f && f->hasAlpha;
}

uint64_t rowBytes(D3DFORMAT format, uint32_t width) { return formats::rowPitch(format, width); }
uint32_t rowCount(D3DFORMAT format, uint32_t height) { return formats::rowCount(format, height); }

void writeRow(D3DFORMAT format, const uint8_t* rgba, uint32_t count, uint8_t* dst) {
    // The 32-bit formats, byte for byte what formats::packRow gives (B G R A in memory), without
    // the conversion to 0xAARRGGBB first: every texture the program loads is one of them. One
    // 32-bit word per texel, R and B swapped by shifts, so the compiler makes it a vector loop
    // (four to eight texels per step); a byte at a time this was a tenth of the texture's load
    // at start-up.
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
        static_assert(std::endian::native == std::endian::little,
                      "texels are read as little-endian words");
        const uint32_t alpha = format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t v;  // bytes R G B A
            std::memcpy(&v, rgba + 4 * size_t{i}, 4);
            const uint32_t out =
                (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16) | alpha;
            std::memcpy(dst + 4 * size_t{i}, &out, 4);  // bytes B G R A
        }
        return;
    }
    std::vector<uint32_t> argb(count);
    for (uint32_t i = 0; i < count; ++i) argb[i] = argbOf(rgba + 4 * i);
    formats::packRow(format, argb.data(), count, dst);
}

void writeBlockRow(D3DFORMAT format, const RgbaImage& image, uint32_t blockRow, uint8_t* dst) {
    const formats::FormatInfo* f = formats::describe(format);
    if (!f || f->blockSize != 4 || image.width == 0 || image.height == 0) return;
    const bool premultiply = format == D3DFMT_DXT2 || format == D3DFMT_DXT4;
    uint32_t block[16];
    for (uint32_t bx = 0; bx * 4 < image.width; ++bx, dst += f->bytesPerUnit) {
        for (uint32_t i = 0; i < 16; ++i) {
            const uint32_t x = std::min(bx * 4 + i % 4, image.width - 1);
            const uint32_t y = std::min(blockRow * 4 + i / 4, image.height - 1);
            const uint32_t argb = argbOf(image.at(x, y));
            block[i] = premultiply ? premultiplied(argb) : argb;
        }
        formats::encodeBlock(format, block, dst);
    }
}

}  // namespace d3dx8
