// texel_span_avx2.cpp: the texel copy eight pixels at a time with AVX2, for processors that
// have it (cpu_features.h decides, once).
// Needs: texel_span.h; GCC or Clang (the kernels carry __attribute__((target("avx2"))), so
// the file builds with the generic x86-64 flags and nothing else in it uses AVX2).
//   [X] coordinates and depth as two 32-bit words per pixel (texel_span.h), one register of
//       eight pixels
//   [X] texels fetched with one vpgatherdd, or, when the eight indices fall inside eight
//       texels in a row (a magnified span), one load and one vpermd
//   [X] colour stored with vpmaskmovd: pixels failing the depth test are not written at all
//   [X] texel offsets of 2^31 and more (row * pitch + column): the one-pixel loop
#include "texel_span.h"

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
    alignas(32) uint32_t h[8], l[8];
    for (int k = 0; k < 8; ++k) {
        const uint64_t x = v + static_cast<uint64_t>(k) * dv;
        h[k] = static_cast<uint32_t>(x >> 32);
        l[k] = static_cast<uint32_t>(x) ^ 0x80000000u;
    }
    const uint64_t step = 8 * dv;
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(h)), _mm256_load_si256(reinterpret_cast<const __m256i*>(l)),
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

RASTER_AVX2 inline __m256i index(__m256i hi, __m256i mask) { return _mm256_and_si256(_mm256_srli_epi32(hi, 8), mask); }

template <class D, bool kRowFixed>
RASTER_AVX2 void kernel(const TexelSpan<D>& sp) {
    const int groups = sp.n / 8;
    WordLanes s = wordLanes(sp.s.v, sp.s.dv), t = wordLanes(sp.t.v, sp.t.dv), z = wordLanes(sp.z.v, sp.z.dv);
    const __m256i sMask = _mm256_set1_epi32(static_cast<int32_t>(sp.s.mask));
    const __m256i tMask = _mm256_set1_epi32(static_cast<int32_t>(sp.t.mask));
    const __m256i pitch = _mm256_set1_epi32(static_cast<int32_t>(sp.pitch));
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
    for (int g = 0; g < groups; ++g) {
        uint32_t* c = sp.color + 8 * g;
        __m256i pass = _mm256_set1_epi32(-1);  // 32-bit lanes, one per pixel
        bool all = true;
        if constexpr (D::kActive) {
            uint16_t* zr = sp.depth + 8 * g;
            // D16 values offset by 0x8000 compare as signed words; the offset packs them exactly.
            const __m256i zo = _mm256_sub_epi32(z.hi, bias32);
            const __m128i zb = _mm_packs_epi32(_mm256_castsi256_si128(zo), _mm256_extracti128_si256(zo, 1));
            const __m128i sb = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(zr)), bias16);
            const __m128i greater = _mm_cmpgt_epi16(zb, sb);
            __m128i pass16 = _mm_set1_epi16(-1);
            if constexpr (std::is_same_v<D, DepthLessEqualWrite>) {
                pass16 = _mm_andnot_si128(greater, pass16);
            } else if constexpr (std::is_same_v<D, DepthAny>) {
                const __m128i less = _mm_cmpgt_epi16(sb, zb), equal = _mm_cmpeq_epi16(zb, sb);
                pass16 = _mm_or_si128(_mm_or_si128(_mm_and_si128(less, passLess), _mm_and_si128(equal, passEqual)),
                                      _mm_and_si128(greater, passGreater));
            }
            const int bits = _mm_movemask_epi8(pass16);
            next(z);
            if (bits == 0) {  // nothing to fetch
                next(s);
                if constexpr (!kRowFixed) next(t);
                continue;
            }
            all = bits == 0xffff;
            pass = _mm256_cvtepi16_epi32(pass16);
            if (sp.test.write()) {
                const __m128i merged = _mm_or_si128(_mm_and_si128(pass16, zb), _mm_andnot_si128(pass16, sb));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(zr), _mm_xor_si128(merged, bias16));
            }
        }
        const __m256i si = index(s.hi, sMask);
        next(s);
        __m256i texel;
        if constexpr (kRowFixed) {
            const int first = _mm256_cvtsi256_si32(si);
            const __m256i offset = _mm256_sub_epi32(si, _mm256_set1_epi32(first));
            if (first <= lastPermuteStart && _mm256_testz_si256(offset, notSeven)) {
                const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
                texel = _mm256_permutevar8x32_epi32(eight, offset);
            } else {
                texel = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), si, 4);
            }
        } else {
            const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(index(t.hi, tMask), pitch), si);
            next(t);
            texel = _mm256_i32gather_epi32(reinterpret_cast<const int*>(sp.texels), at, 4);
        }
        const __m256i color = _mm256_or_si256(_mm256_and_si256(texel, andMask), orMask);
        if (all) _mm256_storeu_si256(reinterpret_cast<__m256i*>(c), color);
        else _mm256_maskstore_epi32(reinterpret_cast<int*>(c), pass, color);
    }
    texelCopyLoop(sp, 8 * groups);
}

}  // namespace

template <class D>
void texelCopyAvx2(const TexelSpan<D>& sp) {
    constexpr int64_t kMaxOffset = INT32_MAX;  // vpgatherdd offsets are signed 32-bit
    if (sp.t.dv == 0) return kernel<D, true>(sp);  // the texel row is the same all along the span
    if (static_cast<int64_t>(sp.t.mask) * sp.pitch + static_cast<int64_t>(sp.s.mask) > kMaxOffset)
        return texelCopyLoop(sp, 0);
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
