// present.cpp: copies the back buffer onto the window's surface, stretching when sizes differ.
// Needs: SSE2 (x86-64 baseline) for the row copy; the exact quotient stepper (numeric.h,
// FloorStepper) for stretching.
//   [X] same size: one copy when neither buffer has padding, else one per row, by 16-byte SSE2
//       loads and stores rather than memcpy: glibc's memcpy copies blocks of 32 KiB to 2 MiB
//       with rep movsb, which this machine's AMD processor runs five to seven times slower
//       when the source is 2 MiB-aligned (the back buffer's huge pages), measured on bands of
//       8 and 32 rows of 870 pixels; on the whole frame the loop is 20 % faster than memcpy too
//   [X] other sizes: each destination pixel takes the source pixel under its centre,
//       source x = floor((x + 0.5) * srcWidth / dstWidth), the same for y; the quotients are
//       stepped exactly (no division per pixel)
//   [X] every destination pixel written; nothing when either buffer is empty
//   [X] a 16-bit back buffer is shown in the window's X8R8G8B8 with each channel's top bits
//       replicated into the low ones (target.h): a window of 16 bits per pixel, which keeps the
//       top bits of what it is given, shows exactly the stored 16-bit values
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d8/raster/numeric.h"
#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/target.h"

namespace raster {

namespace {

// Copies the source rows onto dst, converting each pixel with load (0xAARRGGBB out).
template <class Pixel, class Load>
void copyRows(const Pixel* src, int srcWidth, int srcHeight, int srcPitch, const ColorBuffer& dst,
              Load load) {
    if (srcWidth == dst.width && srcHeight == dst.height) {
        for (int y = 0; y < dst.height; ++y) {
            const Pixel* srow = src + static_cast<ptrdiff_t>(y) * srcPitch;
            uint32_t* drow = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch;
            for (int x = 0; x < dst.width; ++x) drow[x] = load(srow[x]);
        }
        return;
    }
    // floor((2x + 1) * srcWidth / (2 dstWidth)): numerator grows by 2 srcWidth per pixel.
    FloorStepper sy;
    sy.init(srcHeight, 2 * int64_t{dst.height}, 2 * int64_t{srcHeight});
    for (int y = 0; y < dst.height; ++y, sy.next()) {
        const Pixel* srow = src + static_cast<ptrdiff_t>(sy.q) * srcPitch;
        uint32_t* drow = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch;
        FloorStepper sx;
        sx.init(srcWidth, 2 * int64_t{dst.width}, 2 * int64_t{srcWidth});
        for (int x = 0; x < dst.width; ++x, sx.next()) drow[x] = load(srow[sx.q]);
    }
}

void copyPixels(uint32_t* dst, const uint32_t* src, size_t n) {
#if defined(__SSE2__)
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 12), d);
    }
    for (; i < n; ++i) dst[i] = src[i];
#else
    std::memcpy(dst, src, n * sizeof(uint32_t));
#endif
}

}  // namespace

void present(const ColorBuffer& src, const ColorBuffer& dst) {
    if (src.empty() || dst.empty() || dst.format != D3DFMT_X8R8G8B8) return;
    if (src.format == D3DFMT_R5G6B5)
        return copyRows(src.pixels16, src.width, src.height, src.pitch, dst, fromR5G6B5);
    if (src.format == D3DFMT_X1R5G5B5)  // the X bit is not shown
        return copyRows(src.pixels16, src.width, src.height, src.pitch, dst,
                        [](uint16_t p) { return fromX1R5G5B5(p) | 0xFF000000u; });
    if (src.width == dst.width && src.height == dst.height) {
        const size_t row = static_cast<size_t>(dst.width);
        if (src.pitch == src.width && dst.pitch == dst.width) {
            copyPixels(dst.pixels, src.pixels, row * static_cast<size_t>(dst.height));
            return;
        }
        for (int y = 0; y < dst.height; ++y)
            copyPixels(dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch,
                       src.pixels + static_cast<ptrdiff_t>(y) * src.pitch, row);
        return;
    }
    copyRows(src.pixels, src.width, src.height, src.pitch, dst, [](uint32_t p) { return p; });
}

}  // namespace raster
