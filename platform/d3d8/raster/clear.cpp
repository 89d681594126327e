// clear.cpp: fills rectangles of the colour and depth buffers.
// Needs: x86-64 and GCC or Clang for the string store (elsewhere, and under ASan, std::fill);
// the depth rounding that drawing uses (depth.h, quantiseDepth).
//   [X] rectangles intersected with the viewport and the buffers; none means the whole viewport
//   [X] depth stored as D16: round(z * 65535), z clamped to [0, 1], NaN as 1 (the far plane)
//   [X] 16-bit colour buffers get the top bits of the colour (target.h)
//   [X] whole rows of a buffer without padding are filled as one run; long runs use the x86
//       string store (the processor writes whole cache lines, as memset does: ~20% faster than
//       a loop of 16-byte stores here), short ones and other targets std::fill
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/d3d8/raster/depth.h"
#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/target.h"

namespace raster {
namespace {

struct Box {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};

Box intersect(Box a, Box b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RASTER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RASTER_ASAN 1
#endif

// n copies of value from p on. AddressSanitizer cannot see inside asm, so its builds keep the
// checked loop.
template <typename T>
void fillRun(T* p, size_t n, T value) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(RASTER_ASAN)
    if (n >= 256) {
        if constexpr (sizeof(T) == 4)
            asm volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(value) : "memory");
        else
            asm volatile("rep stosw" : "+D"(p), "+c"(n) : "a"(value) : "memory");
        return;
    }
#endif
    std::fill(p, p + n, value);
}

template <typename T>
void fill(T* base, int pitch, int width, Box box, T value) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4);
    if (box.x0 == 0 && box.x1 == width && pitch == width) {  // one contiguous run
        fillRun(base + static_cast<ptrdiff_t>(box.y0) * pitch,
                static_cast<size_t>(box.y1 - box.y0) * pitch, value);
        return;
    }
    for (int y = box.y0; y < box.y1; ++y)
        fillRun(base + static_cast<ptrdiff_t>(y) * pitch + box.x0,
                static_cast<size_t>(box.x1 - box.x0), value);
}

}  // namespace

void clear(ColorBuffer* color, DepthBuffer* depth, const Viewport& viewport, const D3DRECT* rects,
           uint32_t rectCount, uint32_t argb, float z) {
    const Box view{viewport.x, viewport.y, viewport.x + viewport.width,
                   viewport.y + viewport.height};
    const uint16_t d16 =
        quantiseDepth(std::isnan(z) ? 1.0 : std::clamp(static_cast<double>(z), 0.0, 1.0));
    const uint32_t count = rectCount == 0 ? 1 : rectCount;
    for (uint32_t i = 0; i < count; ++i) {
        Box box = view;
        if (rectCount != 0)
            box = intersect(box, {rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
        if (color && !color->empty()) {
            const Box b = intersect(box, {0, 0, color->width, color->height});
            if (b.x0 < b.x1 && b.y0 < b.y1) {
                if (is16Bit(color->format))
                    fill(color->pixels16, color->pitch, color->width, b,
                         to16Bit(color->format, argb));
                else
                    fill(color->pixels, color->pitch, color->width, b, argb);
            }
        }
        if (depth && depth->values) {
            const Box b = intersect(box, {0, 0, depth->width, depth->height});
            if (b.x0 < b.x1 && b.y0 < b.y1) fill(depth->values, depth->pitch, depth->width, b, d16);
        }
    }
}

}  // namespace raster
