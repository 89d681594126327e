// texel_span_sse2.cpp: the texel copy eight pixels at a time with SSE2, the baseline of every
// x86-64 processor.
// Needs: texel_span.h; SSE2 (elsewhere the one-pixel loop).
//   [X] coordinates and depth as two 32-bit words per pixel (texel_span.h), two registers of
//       four pixels each; the eight depths packed to 16 bits and tested in one compare
//   [X] texels fetched one by one (SSE2 has no gather), colour stored four pixels at a time,
//       merged with the stored pixels where the depth test fails
#include "texel_span.h"

#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

#if defined(__SSE2__)
namespace {

// The 64-bit values v + k dv of pixels k = 0..7 as two words a pixel (texel_span.h): hi, and lo
// offset by 2^31 so that a signed compare orders it as unsigned.
struct WordLanes {
    __m128i hi[2], lo[2];
    __m128i hi8, lo8;  // the words of 8 dv

    WordLanes(uint64_t v, uint64_t dv) {
        alignas(16) uint32_t h[8], l[8];
        for (int k = 0; k < 8; ++k) {
            const uint64_t x = v + static_cast<uint64_t>(k) * dv;
            h[k] = static_cast<uint32_t>(x >> 32);
            l[k] = static_cast<uint32_t>(x) ^ 0x80000000u;
        }
        for (int i = 0; i < 2; ++i) {
            hi[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(h + 4 * i));
            lo[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(l + 4 * i));
        }
        const uint64_t step = 8 * dv;
        hi8 = _mm_set1_epi32(static_cast<int32_t>(step >> 32));
        lo8 = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(step)));
    }
    // Eight pixels on: add the low words, carry where they wrapped (the new one below the old).
    void next() {
        for (int i = 0; i < 2; ++i) {
            const __m128i l = _mm_add_epi32(lo[i], lo8);
            const __m128i carry = _mm_cmpgt_epi32(lo[i], l);  // -1 where it wrapped
            hi[i] = _mm_sub_epi32(_mm_add_epi32(hi[i], hi8), carry);
            lo[i] = l;
        }
    }
};

inline __m128i index(__m128i hi, __m128i mask) { return _mm_and_si128(_mm_srli_epi32(hi, 8), mask); }

template <class D, bool kRowFixed>
void kernel(const TexelSpan<D>& sp) {
    const int groups = sp.n / 8;
    WordLanes s(sp.s.v, sp.s.dv), t(sp.t.v, sp.t.dv), z(sp.z.v, sp.z.dv);
    const __m128i sMask = _mm_set1_epi32(static_cast<int32_t>(sp.s.mask));
    const __m128i tMask = _mm_set1_epi32(static_cast<int32_t>(sp.t.mask));
    const __m128i andMask = _mm_set1_epi32(static_cast<int32_t>(sp.andMask));
    const __m128i orMask = _mm_set1_epi32(static_cast<int32_t>(sp.orMask));
    const __m128i bias32 = _mm_set1_epi32(0x8000), bias16 = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    // DepthAny: which of less, equal, greater pass, as all-ones or zero words.
    __m128i passLess = _mm_setzero_si128(), passEqual = passLess, passGreater = passLess;
    if constexpr (std::is_same_v<D, DepthAny>) {
        passLess = _mm_set1_epi16(static_cast<int16_t>((sp.test.passBits & 1) ? -1 : 0));
        passEqual = _mm_set1_epi16(static_cast<int16_t>((sp.test.passBits & 2) ? -1 : 0));
        passGreater = _mm_set1_epi16(static_cast<int16_t>((sp.test.passBits & 4) ? -1 : 0));
    }
    const uint32_t* row = sp.texels + static_cast<ptrdiff_t>(sp.t.index()) * sp.pitch;
    auto next = [&] {  // eight pixels on
        s.next();
        if constexpr (!kRowFixed) t.next();
        if constexpr (D::kActive) z.next();
    };
    for (int g = 0; g < groups; ++g, next()) {
        uint32_t* c = sp.color + 8 * g;
        __m128i pass = _mm_set1_epi32(-1);  // 16-bit lanes, one per pixel
        int passBits = 0xffff;              // two bits per pixel
        if constexpr (D::kActive) {
            uint16_t* zr = sp.depth + 8 * g;
            // D16 values offset by 0x8000 compare as signed words; the offset packs them exactly.
            const __m128i zb = _mm_packs_epi32(_mm_sub_epi32(z.hi[0], bias32), _mm_sub_epi32(z.hi[1], bias32));
            const __m128i sb = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(zr)), bias16);
            const __m128i greater = _mm_cmpgt_epi16(zb, sb);
            if constexpr (std::is_same_v<D, DepthLessEqualWrite>) {
                pass = _mm_andnot_si128(greater, pass);
            } else if constexpr (std::is_same_v<D, DepthAny>) {
                const __m128i less = _mm_cmpgt_epi16(sb, zb), equal = _mm_cmpeq_epi16(zb, sb);
                pass = _mm_or_si128(_mm_or_si128(_mm_and_si128(less, passLess), _mm_and_si128(equal, passEqual)),
                                    _mm_and_si128(greater, passGreater));
            }
            passBits = _mm_movemask_epi8(pass);
            if (passBits == 0) continue;  // nothing to fetch
            if (sp.test.write()) {
                const __m128i merged = _mm_or_si128(_mm_and_si128(pass, zb), _mm_andnot_si128(pass, sb));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(zr), _mm_xor_si128(merged, bias16));
            }
        }
        alignas(16) uint32_t si[8], texel[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(si), index(s.hi[0], sMask));
        _mm_store_si128(reinterpret_cast<__m128i*>(si + 4), index(s.hi[1], sMask));
        if constexpr (kRowFixed) {
            for (int k = 0; k < 8; ++k) texel[k] = row[si[k]];
        } else {
            alignas(16) uint32_t ti[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(ti), index(t.hi[0], tMask));
            _mm_store_si128(reinterpret_cast<__m128i*>(ti + 4), index(t.hi[1], tMask));
            for (int k = 0; k < 8; ++k) texel[k] = sp.texels[static_cast<ptrdiff_t>(ti[k]) * sp.pitch + si[k]];
        }
        for (int i = 0; i < 2; ++i) {
            __m128i* out = reinterpret_cast<__m128i*>(c + 4 * i);
            __m128i color = _mm_load_si128(reinterpret_cast<const __m128i*>(texel + 4 * i));
            color = _mm_or_si128(_mm_and_si128(color, andMask), orMask);
            if (passBits != 0xffff) {
                const __m128i keep = i == 0 ? _mm_unpacklo_epi16(pass, pass) : _mm_unpackhi_epi16(pass, pass);
                color = _mm_or_si128(_mm_and_si128(keep, color), _mm_andnot_si128(keep, _mm_loadu_si128(out)));
            }
            _mm_storeu_si128(out, color);
        }
    }
    texelCopyLoop(sp, 8 * groups);
}

}  // namespace

template <class D>
void texelCopySse2(const TexelSpan<D>& sp) {
    if (sp.t.dv == 0) kernel<D, true>(sp);  // the texel row is the same all along the span
    else kernel<D, false>(sp);
}

#else

template <class D>
void texelCopySse2(const TexelSpan<D>& sp) {
    texelCopyLoop(sp, 0);
}

#endif

template void texelCopySse2(const TexelSpan<DepthOff>&);
template void texelCopySse2(const TexelSpan<DepthLessEqualWrite>&);
template void texelCopySse2(const TexelSpan<DepthAny>&);

}  // namespace raster
