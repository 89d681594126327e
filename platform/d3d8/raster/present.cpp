// present.cpp: copies the back buffer onto the window's surface, stretching when sizes differ.
// Needs: raster.h.
//   [X] same size: row copies
//   [X] other sizes: nearest source pixel to each destination pixel's centre
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "raster.h"

namespace raster {

void present(const ColorBuffer& src, const ColorBuffer& dst) {
    if (!src.pixels || !dst.pixels || src.width <= 0 || src.height <= 0) return;
    if (src.width == dst.width && src.height == dst.height) {
        for (int y = 0; y < dst.height; ++y)
            std::memcpy(dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch,
                        src.pixels + static_cast<ptrdiff_t>(y) * src.pitch,
                        static_cast<size_t>(dst.width) * sizeof(uint32_t));
        return;
    }
    for (int y = 0; y < dst.height; ++y) {
        const int sy = std::min(static_cast<int>((static_cast<int64_t>(2 * y + 1) * src.height) / (2 * dst.height)), src.height - 1);
        const uint32_t* srow = src.pixels + static_cast<ptrdiff_t>(sy) * src.pitch;
        uint32_t* drow = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch;
        for (int x = 0; x < dst.width; ++x) {
            const int sx = std::min(static_cast<int>((static_cast<int64_t>(2 * x + 1) * src.width) / (2 * dst.width)), src.width - 1);
            drow[x] = srow[sx];
        }
    }
}

}  // namespace raster
