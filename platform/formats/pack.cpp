// pack.cpp: ARGB texels to the texel-by-texel formats.
// Needs: nothing beyond this library.
//   [X] each channel rounded to its width on its own; X bits ones; luminance formats store L
//   [X] the 32-bit formats without the per-channel work: bytes B G R A as they stand
#include "platform/formats/pack.h"

#include "platform/formats/format_info.h"

namespace formats {
namespace {

uint32_t packChannel(uint32_t v, Channel c) { return c.bits ? quantize(v, c.bits) << c.shift : 0; }

uint32_t pack(const FormatInfo& f, uint32_t argb) {
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    uint32_t v = f.unusedBits | packChannel(a, f.alpha);
    if (f.luminance) return v | packChannel(luminance(argb), f.red);
    return v | packChannel(r, f.red) | packChannel(g, f.green) | packChannel(b, f.blue);
}

}  // namespace

bool canPack(D3DFORMAT format) {
    const FormatInfo* f = describe(format);
    return f && f->blockSize == 1;
}

uint32_t packTexel(D3DFORMAT format, uint32_t argb) {
    if (format == D3DFMT_A8R8G8B8) return argb;
    if (format == D3DFMT_X8R8G8B8) return argb | 0xFF000000u;
    const FormatInfo* f = describe(format);
    return f && f->blockSize == 1 ? pack(*f, argb) : 0;
}

void packRow(D3DFORMAT format, const uint32_t* argb, uint32_t count, uint8_t* dst) {
    const FormatInfo* f = describe(format);
    if (!f || f->blockSize != 1) return;
    const uint32_t size = f->bytesPerUnit;
    const bool asStored = format == D3DFMT_A8R8G8B8;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = asStored ? argb[i] : pack(*f, argb[i]);
        for (uint32_t k = 0; k < size; ++k) *dst++ = static_cast<uint8_t>(v >> (8 * k));
    }
}

}  // namespace formats
