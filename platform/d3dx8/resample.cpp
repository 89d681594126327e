// resample.cpp: separable scaling with exact integer weights.
// Needs: nothing beyond its header.
//   [X] each filter gives, per destination column and per row, a list of (source index,
//       integer weight) taps with a fixed weight total per axis; a texel is the weighted sum
//       of sources divided by both totals, rounded once, halves upward
//   [X] Area: source texel i spans [i * dst, (i + 1) * dst) and destination texel j spans
//       [j * src, (j + 1) * src) in units of 1 / (src * dst); the weight is their overlap.
//       Its taps are worked out as they are used, never stored (a side may be 2^26 texels)
//   [X] Linear: the centre of destination texel j lies at source position
//       ((2j + 1) * src - dst) / (2 * dst); the two neighbours get weights by distance
//   [X] Point: source texel floor((2j + 1) * src / (2 * dst))
//   [X] None: source texel j where it exists, else no tap (transparent black)
//   [X] bounded work for any shape: the axis filtered first is the one that keeps the work
//       near source + destination texels: down the columns first (source rows summed into
//       one source-wide row per destination row) when dstH * srcW <= dstW * srcH, else
//       across first (each source row filtered across once, kept while destination rows
//       use it). Either way the work is at most about src + dst + 2 * min(dstH * srcW,
//       dstW * srcH), and min(a, b) <= sqrt(a * b) = sqrt(src * dst) <= (src + dst) / 2
//   [X] work memory: a few rows of the source's or the destination's width
//   [X] a power-of-two weight total (mip levels of power-of-two images) divides by a shift;
//       Area halving on both axes sums the four texels directly, with the same rounding
#include "platform/d3dx8/resample.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

namespace d3dx8 {
namespace {

int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

uint32_t wrapIndex(int64_t i, uint32_t n, Edge edge) {
    if (edge == Edge::Clamp) return static_cast<uint32_t>(std::clamp<int64_t>(i, 0, n - 1));
    const int64_t r = i % n;
    return static_cast<uint32_t>(r < 0 ? r + n : r);
}

// One axis of the scaling: src texels to dst texels.
struct Axis {
    ResampleFilter filter;
    Edge edge;
    uint64_t src, dst;

    // The weights of a destination texel that has taps sum to this.
    uint64_t total() const {
        return filter == ResampleFilter::Area     ? src
               : filter == ResampleFilter::Linear ? 2 * dst
                                                  : 1;
    }

    // Calls tap(source index, weight) for each tap of destination texel j, sources in order.
    template <class Tap>
    void taps(uint64_t j, Tap&& tap) const {
        switch (filter) {
            case ResampleFilter::None:
                if (j < src) tap(static_cast<uint32_t>(j), uint64_t{1});
                return;
            case ResampleFilter::Point:
                tap(static_cast<uint32_t>((2 * j + 1) * src / (2 * dst)), uint64_t{1});
                return;
            case ResampleFilter::Linear: {
                const int64_t num =
                    static_cast<int64_t>((2 * j + 1) * src) - static_cast<int64_t>(dst);
                const int64_t den = static_cast<int64_t>(2 * dst);
                const int64_t i0 = floorDiv(num, den);
                const uint64_t frac = static_cast<uint64_t>(num - i0 * den);
                tap(wrapIndex(i0, static_cast<uint32_t>(src), edge), 2 * dst - frac);
                if (frac) tap(wrapIndex(i0 + 1, static_cast<uint32_t>(src), edge), frac);
                return;
            }
            case ResampleFilter::Area: {
                const uint64_t begin = j * src, end = (j + 1) * src;  // in units of 1 / (src * dst)
                for (uint64_t i = begin / dst; i * dst < end; ++i)
                    tap(static_cast<uint32_t>(i),
                        std::min(end, (i + 1) * dst) - std::max(begin, i * dst));
                return;
            }
        }
    }
};

// `values` (4 per texel, `count` texels) filtered across by `columns` into `out` (4 per
// destination column), added to what is there.
template <class Value>
void filterAcross(const Axis& columns, const Value* values, uint64_t* out) {
    for (uint64_t x = 0; x < columns.dst; ++x) {
        uint64_t* a = out + x * 4;
        columns.taps(x, [&](uint32_t i, uint64_t w) {
            const Value* v = values + size_t{i} * 4;
            for (int k = 0; k < 4; ++k) a[k] += w * v[k];
        });
    }
}

// Source rows filtered across, each once while it is in use: destination rows take their
// source rows in order (the wrapped first row of Linear aside), so a few entries suffice.
class FilteredRows {
public:
    FilteredRows(const RgbaImage& source, const Axis& columns)
        : source_(source), columns_(columns) {
        for (Entry& e : entries_) e.values.resize(size_t{columns.dst} * 4);
    }

    const uint64_t* row(uint32_t index) {
        for (Entry& e : entries_)
            if (e.index == int64_t{index}) return e.values.data();
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % entries_.size();
        e.index = index;
        std::fill(e.values.begin(), e.values.end(), 0);
        filterAcross(columns_, source_.at(0, index), e.values.data());
        return e.values.data();
    }

private:
    struct Entry {
        int64_t index = -1;
        std::vector<uint64_t> values;
    };
    const RgbaImage& source_;
    const Axis& columns_;
    std::array<Entry, 4> entries_;
    size_t next_ = 0;
};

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
                dst[i] = static_cast<uint8_t>(
                    (top[x] + top[x + 4] + bottom[x] + bottom[x + 4] + 2u) >> 2);
            }
        }
        return out;
    }

    const Axis columns{options.filter, options.edgeU, source.width, width};
    const Axis rows{options.filter, options.edgeV, source.height, height};
    // Area: src texels per axis, at most 2^26 together; Linear: 4 dst texels. Sums stay below
    // 255 * total, far inside 64 bits.
    const uint64_t total = columns.total() * rows.total();
    // Power-of-two totals (every mip level of a power-of-two texture) divide by shifting.
    const int shift = std::has_single_bit(total) ? std::countr_zero(total) : -1;

    RgbaImage out(width, height);
    std::vector<uint64_t> sum(size_t{width} * 4);  // one destination row, before dividing
    const bool downFirst = uint64_t{height} * source.width <= uint64_t{width} * source.height;
    std::vector<uint64_t> down(downFirst ? size_t{source.width} * 4 : 0);  // source rows summed
    std::optional<FilteredRows> across;
    if (!downFirst) across.emplace(source, columns);
    for (uint32_t y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0);
        if (downFirst) {
            std::fill(down.begin(), down.end(), 0);
            rows.taps(y, [&](uint32_t i, uint64_t w) {
                const uint8_t* src = source.at(0, i);
                for (size_t k = 0; k < down.size(); ++k) down[k] += w * src[k];
            });
            filterAcross(columns, down.data(), sum.data());
        } else {
            rows.taps(y, [&](uint32_t i, uint64_t w) {
                const uint64_t* filtered = across->row(i);
                for (size_t k = 0; k < sum.size(); ++k) sum[k] += w * filtered[k];
            });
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
