// resample.cpp: separable scaling with exact integer weights.
// Needs: resample.h.
//   [X] each filter is a list of (source index, integer weight) taps per destination column
//       and per row, with a fixed weight total per axis; a texel is the weighted sum of
//       sources divided by both totals, rounded once, halves upward
//   [X] Area: source texel i spans [i * dst, (i + 1) * dst) and destination texel j spans
//       [j * src, (j + 1) * src) in units of 1 / (src * dst); the weight is their overlap
//   [X] Linear: the centre of destination texel j lies at source position
//       ((2j + 1) * src - dst) / (2 * dst); the two neighbours get weights by distance
//   [X] Point: source texel floor((2j + 1) * src / (2 * dst))
//   [X] None: source texel j where it exists, else no tap (transparent black)
//   [X] work memory is two rows of the destination, whatever the sizes
//   [X] a power-of-two weight total (mip levels of power-of-two images) divides by a shift;
//       Area halving on both axes sums the four texels directly, with the same rounding
#include "d3dx8/resample.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace d3dx8 {
namespace {

struct Tap {
    uint32_t index;
    uint64_t weight;
};

// The taps of one axis: destination j uses taps[first[j]] .. taps[first[j + 1] - 1].
struct Axis {
    std::vector<uint32_t> first;
    std::vector<Tap> taps;
    uint64_t total = 1;  // the weights of a destination texel that has taps sum to this
};

int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

uint32_t wrapIndex(int64_t i, uint32_t n, Edge edge) {
    if (edge == Edge::Clamp) return static_cast<uint32_t>(std::clamp<int64_t>(i, 0, n - 1));
    const int64_t r = i % n;
    return static_cast<uint32_t>(r < 0 ? r + n : r);
}

Axis makeAxis(ResampleFilter filter, Edge edge, uint32_t src, uint32_t dst) {
    Axis axis;
    axis.first.reserve(size_t{dst} + 1);
    const uint64_t s = src, d = dst;
    for (uint64_t j = 0; j < d; ++j) {
        axis.first.push_back(static_cast<uint32_t>(axis.taps.size()));
        switch (filter) {
            case ResampleFilter::None:
                if (j < s) axis.taps.push_back({static_cast<uint32_t>(j), 1});
                break;
            case ResampleFilter::Point:
                axis.taps.push_back({static_cast<uint32_t>((2 * j + 1) * s / (2 * d)), 1});
                break;
            case ResampleFilter::Linear: {
                const int64_t num = static_cast<int64_t>((2 * j + 1) * s) - static_cast<int64_t>(d);
                const int64_t den = static_cast<int64_t>(2 * d);
                const int64_t i0 = floorDiv(num, den);
                const uint64_t frac = static_cast<uint64_t>(num - i0 * den);
                axis.taps.push_back({wrapIndex(i0, src, edge), 2 * d - frac});
                if (frac) axis.taps.push_back({wrapIndex(i0 + 1, src, edge), frac});
                break;
            }
            case ResampleFilter::Area: {
                const uint64_t begin = j * s, end = (j + 1) * s;  // in units of 1 / (s * d)
                for (uint64_t i = begin / d; i * d < end; ++i) {
                    const uint64_t overlap = std::min(end, (i + 1) * d) - std::max(begin, i * d);
                    axis.taps.push_back({static_cast<uint32_t>(i), overlap});
                }
                break;
            }
        }
    }
    axis.first.push_back(static_cast<uint32_t>(axis.taps.size()));
    axis.total = filter == ResampleFilter::Area     ? s
                 : filter == ResampleFilter::Linear ? 2 * d
                                                    : 1;
    return axis;
}

}  // namespace

RgbaImage resample(const RgbaImage& source, uint32_t width, uint32_t height,
                   const ResampleOptions& options) {
    if (source.width == width && source.height == height) return source;

    // Area halving on both axes (every mip level of an even-sized level): each destination
    // texel covers four whole source texels, each of weight d, over totals 2d per axis, so
    // (d^2 * sum + 2 d^2) / (4 d^2) is (sum + 2) / 4 exactly.
    if (options.filter == ResampleFilter::Area && source.width == 2 * width &&
        source.height == 2 * height) {
        RgbaImage out(width, height);
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* top = source.at(0, 2 * y);
            const uint8_t* bottom = source.at(0, 2 * y + 1);
            uint8_t* dst = out.at(0, y);
            for (uint32_t i = 0; i < width * 4; ++i) {
                const uint32_t x = (i & ~3u) * 2 + (i & 3u);  // channel i & 3 of column 2 (i / 4)
                dst[i] = static_cast<uint8_t>((top[x] + top[x + 4] + bottom[x] + bottom[x + 4] + 2u) >> 2);
            }
        }
        return out;
    }

    const Axis columns = makeAxis(options.filter, options.edgeU, source.width, width);
    const Axis rows = makeAxis(options.filter, options.edgeV, source.height, height);
    const uint64_t total = columns.total * rows.total;  // at most 2^28 * 255 after summing
    // Power-of-two totals (every mip level of a power-of-two texture) divide by shifting.
    const int shift = std::has_single_bit(total) ? std::countr_zero(total) : -1;

    RgbaImage out(width, height);
    std::vector<uint64_t> across(size_t{width} * 4);  // one source row, filtered across
    std::vector<uint64_t> sum(size_t{width} * 4);     // the rows of one destination row
    for (uint32_t y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0);
        for (uint32_t t = rows.first[y]; t < rows.first[y + 1]; ++t) {
            const Tap& rowTap = rows.taps[t];
            const uint8_t* src = source.at(0, rowTap.index);
            std::fill(across.begin(), across.end(), 0);
            for (uint32_t x = 0; x < width; ++x) {
                uint64_t* a = &across[size_t{x} * 4];
                for (uint32_t c = columns.first[x]; c < columns.first[x + 1]; ++c) {
                    const Tap& tap = columns.taps[c];
                    const uint8_t* texel = src + size_t{tap.index} * 4;
                    for (int k = 0; k < 4; ++k) a[k] += tap.weight * texel[k];
                }
            }
            for (size_t i = 0; i < sum.size(); ++i) sum[i] += rowTap.weight * across[i];
        }
        uint8_t* dst = out.at(0, y);
        if (shift >= 0) {  // the same quotient as the division, without a divide per byte
            for (size_t i = 0; i < sum.size(); ++i)
                dst[i] = static_cast<uint8_t>((sum[i] + total / 2) >> shift);
        } else {
            for (size_t i = 0; i < sum.size(); ++i)
                dst[i] = static_cast<uint8_t>((sum[i] + total / 2) / total);
        }
    }
    return out;
}

}  // namespace d3dx8
