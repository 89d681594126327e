// present.cpp: copies the back buffer onto the window's surface, stretching when sizes differ.
// Needs: raster.h, numeric.h (FloorStepper).
//   [X] same size: one memcpy when neither buffer has padding, else one per row
//   [X] other sizes: each destination pixel takes the source pixel under its centre,
//       source x = floor((x + 0.5) * srcWidth / dstWidth), the same for y; the quotients are
//       stepped exactly (no division per pixel)
//   [X] every destination pixel written; nothing when either buffer is empty
#include <cstddef>
#include <cstring>

#include "numeric.h"
#include "raster.h"

namespace raster {

void present(const ColorBuffer& src, const ColorBuffer& dst) {
    if (!src.pixels || !dst.pixels || src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return;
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
    // floor((2x + 1) * srcWidth / (2 dstWidth)): numerator grows by 2 srcWidth per pixel.
    FloorStepper sy;
    sy.init(src.height, 2 * int64_t{dst.height}, 2 * int64_t{src.height});
    for (int y = 0; y < dst.height; ++y, sy.next()) {
        const uint32_t* srow = src.pixels + static_cast<ptrdiff_t>(sy.q) * src.pitch;
        uint32_t* drow = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch;
        FloorStepper sx;
        sx.init(src.width, 2 * int64_t{dst.width}, 2 * int64_t{src.width});
        for (int x = 0; x < dst.width; ++x, sx.next()) drow[x] = srow[sx.q];
    }
}

}  // namespace raster
