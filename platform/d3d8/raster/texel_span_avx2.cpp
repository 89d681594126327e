// texel_span_avx2.cpp: the texel copy eight pixels at a time with AVX2, for processors that
// have it (cpu_features.h decides, once).
// Needs: AVX2 at run time, chosen by cpu_features.h; GCC or Clang (the kernels carry
// __attribute__((target("avx2"))), so the file builds with the generic x86-64 flags and nothing
// else in it uses AVX2).
// How: coordinates and depth as two 32-bit words per pixel, one register of eight pixels;
// texels fetched with one load and one vpermd when the eight indices fall inside eight texels
// in a row (a magnified span), else one by one (faster than vpgatherdd here); colour stored
// with vpmaskmovd, so pixels failing the depth test are not written at all.
#include "platform/d3d8/raster/texel_span.h"

#include <type_traits>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace raster {

#if defined(__x86_64__)
#define RASTER_AVX2 __attribute__((target("avx2")))
namespace {

// The 64-bit values v + k dv of pixels k = 0..7 as two words a pixel (texel_span.h): hi, and lo
// offset by 2^31 so that a signed compare orders it as unsigned.
struct WordLanes {
    __m256i hi, lo;
    __m256i hi8, lo8;  // the words of 8 dv
};

RASTER_AVX2 inline WordLanes wordLanes(uint64_t v, uint64_t dv) {
    // v + k dv in 64-bit lanes (k = 0..3 and 4..7), then their high and their low words.
    const auto d = static_cast<long long>(dv);
    const __m256i a = _mm256_add_epi64(_mm256_set1_epi64x(static_cast<long long>(v)),
                                       _mm256_setr_epi64x(0, d, 2 * d, 3 * d));
    const __m256i b = _mm256_add_epi64(a, _mm256_set1_epi64x(4 * d));
    // [a0 a1 b0 b1 | a2 a3 b2 b3], one word of each, put in order.
    const __m256 pa = _mm256_castsi256_ps(a), pb = _mm256_castsi256_ps(b);
    const __m256i hi = _mm256_permute4x64_epi64(
        _mm256_castps_si256(_mm256_shuffle_ps(pa, pb, _MM_SHUFFLE(3, 1, 3, 1))),
        _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i lo = _mm256_permute4x64_epi64(
        _mm256_castps_si256(_mm256_shuffle_ps(pa, pb, _MM_SHUFFLE(2, 0, 2, 0))),
        _MM_SHUFFLE(3, 1, 2, 0));
    const uint64_t step = 8 * dv;
    return {hi, _mm256_xor_si256(lo, _mm256_set1_epi32(static_cast<int32_t>(0x80000000u))),
            _mm256_set1_epi32(static_cast<int32_t>(step >> 32)),
            _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(step)))};
}

// Eight pixels on: add the low words, carry where they wrapped (the new one below the old).
RASTER_AVX2 inline void next(WordLanes& w) {
    const __m256i l = _mm256_add_epi32(w.lo, w.lo8);
    const __m256i carry = _mm256_cmpgt_epi32(w.lo, l);  // -1 where it wrapped
    w.hi = _mm256_sub_epi32(_mm256_add_epi32(w.hi, w.hi8), carry);
    w.lo = l;
}

RASTER_AVX2 inline __m256i index(__m256i hi, __m256i mask) {
    return _mm256_and_si256(_mm256_srli_epi32(hi, 8), mask);
}

// The eight texels at base[offset lane k], loaded one by one: on the processor measured (AMD
// Zen 3) eight loads and inserts cost less than one vpgatherdd, which took 43 % of a minified
// span's time.
RASTER_AVX2 inline __m256i fetch8(const uint32_t* base, __m256i offsets) {
    const __m128i low = _mm256_castsi256_si128(offsets),
                  high = _mm256_extracti128_si256(offsets, 1);
    const auto a = static_cast<uint64_t>(_mm_cvtsi128_si64(low)),
               b = static_cast<uint64_t>(_mm_extract_epi64(low, 1));
    const auto c = static_cast<uint64_t>(_mm_cvtsi128_si64(high)),
               d = static_cast<uint64_t>(_mm_extract_epi64(high, 1));
    constexpr uint64_t kLow = 0xffffffffu;
    auto t = [base](uint64_t i) { return static_cast<int32_t>(base[i]); };
    return _mm256_setr_epi32(t(a & kLow), t(a >> 32), t(b & kLow), t(b >> 32), t(c & kLow),
                             t(c >> 32), t(d & kLow), t(d >> 32));
}

// The eight texels at texels[row lane k * pitch + column lane k], the offsets in 64 bits.
RASTER_AVX2 inline __m256i fetch8(const uint32_t* texels, ptrdiff_t pitch, __m256i rows,
                                  __m256i columns) {
    alignas(32) uint32_t r[8], c[8];  // read back one word at a time: no wide load of narrow stores
    _mm256_store_si256(reinterpret_cast<__m256i*>(r), rows);
    _mm256_store_si256(reinterpret_cast<__m256i*>(c), columns);
    auto t = [&](int k) {
        return static_cast<int32_t>(texels[static_cast<ptrdiff_t>(r[k]) * pitch + c[k]]);
    };
    return _mm256_setr_epi32(t(0), t(1), t(2), t(3), t(4), t(5), t(6), t(7));
}

template <class D, bool kRowFixed>
RASTER_AVX2 void kernel(const TexelSpan<D>& sp) {
    if (sp.n < kMinKernelSpan) return texelCopyLoop(sp, 0);
    WordLanes s = wordLanes(sp.s.v, sp.s.dv), t = wordLanes(sp.t.v, sp.t.dv),
              z = wordLanes(sp.z.v, sp.z.dv);
    const __m256i sMask = _mm256_set1_epi32(static_cast<int32_t>(sp.s.mask));
    const __m256i tMask = _mm256_set1_epi32(static_cast<int32_t>(sp.t.mask));
    const __m256i andMask = _mm256_set1_epi32(static_cast<int32_t>(sp.andMask));
    const __m256i orMask = _mm256_set1_epi32(static_cast<int32_t>(sp.orMask));
    const __m256i notSeven = _mm256_set1_epi32(~7);
    const __m256i bias32 = _mm256_set1_epi32(0x8000);
    const __m128i bias16 = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    // The permute needs eight texels from the first index on inside the row.
    const int64_t lastPermuteStart = static_cast<int64_t>(sp.s.mask) + 1 - 8;
    __m128i passLess = _mm_setzero_si128(), passEqual = passLess, passGreater = passLess;
    if constexpr (std::is_same_v<D, DepthAny>) {
        passLess = _mm_set1_epi16(static_cast<int16_t>((sp.test.passBits & 1) ? -1 : 0));
        passEqual = _mm_set1_epi16(static_cast<int16_t>((sp.test.passBits & 2) ? -1 : 0));
        passGreater = _mm_set1_epi16(static_cast<int16_t>((sp.test.passBits & 4) ? -1 : 0));
    }
    const uint32_t* row = sp.texels + static_cast<ptrdiff_t>(sp.t.index()) * sp.pitch;
    // Pixels x .. x + 7; the lanes of `valid` not yet drawn (all but on the last eight pixels
    // of a span whose length is not a multiple of 8: those overlap the group before).
    int x = 0;
    __m128i valid = _mm_set1_epi16(-1);
    for (;;) {
        uint32_t* c = sp.color + x;
        __m128i pass16 = valid;  // 16-bit lanes, one per pixel
        if constexpr (D::kActive) {
            uint16_t* zr = sp.depth + x;
            // D16 values offset by 0x8000 compare as signed words; the offset packs them exactly.
            const __m256i zo = _mm256_sub_epi32(z.hi, bias32);
            const __m128i zb =
                _mm_packs_epi32(_mm256_castsi256_si128(zo), _mm256_extracti128_si256(zo, 1));
            const __m128i sb =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(zr)), bias16);
            const __m128i greater = _mm_cmpgt_epi16(zb, sb);
            if constexpr (std::is_same_v<D, DepthLessEqualWrite>) {
                pass16 = _mm_andnot_si128(greater, pass16);
            } else if constexpr (std::is_same_v<D, DepthAny>) {
                const __m128i less = _mm_cmpgt_epi16(sb, zb), equal = _mm_cmpeq_epi16(zb, sb);
                pass16 = _mm_and_si128(pass16,
                                       _mm_or_si128(_mm_or_si128(_mm_and_si128(less, passLess),
                                                                 _mm_and_si128(equal, passEqual)),
                                                    _mm_and_si128(greater, passGreater)));
            }
            if (sp.test.write()) {
                const __m128i merged =
                    _mm_or_si128(_mm_and_si128(pass16, zb), _mm_andnot_si128(pass16, sb));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(zr), _mm_xor_si128(merged, bias16));
            }
        }
        const int bits = _mm_movemask_epi8(pass16);
        if (bits != 0) {  // else nothing to fetch
            const __m256i si = index(s.hi, sMask);
            __m256i texel;
            if constexpr (kRowFixed) {
                const int first = _mm256_cvtsi256_si32(si);
                const __m256i offset = _mm256_sub_epi32(si, _mm256_set1_epi32(first));
                if (first <= lastPermuteStart && _mm256_testz_si256(offset, notSeven)) {
                    const __m256i eight =
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
                    texel = _mm256_permutevar8x32_epi32(eight, offset);
                } else {
                    texel = fetch8(row, si);
                }
            } else {
                texel = fetch8(sp.texels, sp.pitch, index(t.hi, tMask), si);
            }
            const __m256i color = _mm256_or_si256(_mm256_and_si256(texel, andMask), orMask);
            if (bits == 0xffff)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(c), color);
            else
                _mm256_maskstore_epi32(reinterpret_cast<int*>(c), _mm256_cvtepi16_epi32(pass16),
                                       color);
        }
        x += 8;
        if (x + 8 <= sp.n) {  // eight pixels on
            next(s);
            if constexpr (!kRowFixed) next(t);
            if constexpr (D::kActive) next(z);
            continue;
        }
        if (x == sp.n) break;
        // The last eight pixels, of which the first `done` are drawn already.
        const int done = x - (sp.n - 8);
        x = sp.n - 8;
        const auto at = static_cast<uint64_t>(x);
        s = wordLanes(sp.s.v + at * sp.s.dv, sp.s.dv);
        if constexpr (!kRowFixed) t = wordLanes(sp.t.v + at * sp.t.dv, sp.t.dv);
        if constexpr (D::kActive) z = wordLanes(sp.z.v + at * sp.z.dv, sp.z.dv);
        valid = _mm_cmpgt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                _mm_set1_epi16(static_cast<int16_t>(done - 1)));
    }
}

}  // namespace

template <class D>
void texelCopyAvx2(const TexelSpan<D>& sp) {
    if (sp.t.dv == 0)
        kernel<D, true>(sp);  // the texel row is the same all along the span
    else
        kernel<D, false>(sp);
}

#undef RASTER_AVX2
#else

template <class D>
void texelCopyAvx2(const TexelSpan<D>& sp) {
    texelCopyLoop(sp, 0);
}

#endif

template void texelCopyAvx2(const TexelSpan<DepthOff>&);
template void texelCopyAvx2(const TexelSpan<DepthLessEqualWrite>&);
template void texelCopyAvx2(const TexelSpan<DepthAny>&);

}  // namespace raster
