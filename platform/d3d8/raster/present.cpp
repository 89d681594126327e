// present.cpp: copies the back buffer onto the window's surface, stretching when sizes differ.
// Needs: raster.h, numeric.h (FloorStepper).
//   [X] same size: one memcpy when neither buffer has padding, else one per row
//   [X] other sizes: each destination pixel takes the source pixel under its centre,
//       source x = floor((x + 0.5) * srcWidth / dstWidth), the same for y; the quotients are
//       stepped exactly (no division per pixel)
//   [X] every destination pixel written; nothing when either buffer is empty
//   [X] a 16-bit back buffer is shown in the window's X8R8G8B8 with each channel's top bits
//       replicated into the low ones (target.h): a window of 16 bits per pixel, which keeps the
//       top bits of what it is given, shows exactly the stored 16-bit values
#include <cstddef>
#include <cstring>

#include "numeric.h"
#include "raster.h"
#include "target.h"

namespace raster {

namespace {

// Copies the source rows onto dst, converting each pixel with load (0xAARRGGBB out).
template <class Pixel, class Load>
void copyRows(const Pixel* src, int srcWidth, int srcHeight, int srcPitch, const ColorBuffer& dst, Load load) {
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

}  // namespace

void present(const ColorBuffer& src, const ColorBuffer& dst) {
    if (src.empty() || dst.empty() || dst.format != D3DFMT_X8R8G8B8) return;
    if (src.format == D3DFMT_R5G6B5)
        return copyRows(src.pixels16, src.width, src.height, src.pitch, dst, fromR5G6B5);
    if (src.format == D3DFMT_X1R5G5B5)  // the X bit is not shown
        return copyRows(src.pixels16, src.width, src.height, src.pitch, dst,
                        [](uint16_t p) { return fromX1R5G5B5(p) | 0xFF000000u; });
    if (src.width == dst.width && src.height == dst.height) {
        const size_t row = static_cast<size_t>(dst.width) * sizeof(uint32_t);
        if (src.pitch == src.width && dst.pitch == dst.width) {
            std::memcpy(dst.pixels, src.pixels, row * static_cast<size_t>(dst.height));
            return;
        }
        for (int y = 0; y < dst.height; ++y)
            std::memcpy(dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch,
                        src.pixels + static_cast<ptrdiff_t>(y) * src.pitch, row);
        return;
    }
    copyRows(src.pixels, src.width, src.height, src.pitch, dst, [](uint32_t p) { return p; });
}

}  // namespace raster
