// texel_span_sse2.cpp: the texel copy eight pixels at a time with SSE2, the baseline of every
// x86-64 processor.
// Needs: texel_span.h; SSE2 on x86-64 (elsewhere the one-pixel loop).
//   [X] coordinates and depth as two 32-bit words per pixel (texel_span.h), two registers of
//       four pixels each; the eight depths packed to 16 bits and tested in one compare
//   [X] texels fetched one by one (SSE2 has no gather), colour stored four pixels at a time,
//       merged with the stored pixels where the depth test fails
//   [X] a span whose length is not a multiple of 8 ends with its last eight pixels, those the
//       group before drew masked off; spans under kMinKernelSpan take the one-pixel loop
#include "texel_span.h"

#include <type_traits>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace raster {

#if defined(__SSE2__) && defined(__x86_64__)
namespace {

// The 64-bit values v + k dv of pixels k = 0..7 as two words a pixel (texel_span.h): hi, and lo
// offset by 2^31 so that a signed compare orders it as unsigned.
struct WordLanes {
    __m128i hi[2], lo[2];
    __m128i hi8, lo8;  // the words of 8 dv

    WordLanes(uint64_t v, uint64_t dv) {
        // v + k dv in 64-bit lanes, two pixels a register, then their high and their low words.
        const auto d = static_cast<long long>(dv);
        const __m128i two = _mm_set1_epi64x(2 * d);
        __m128i x[4];
        x[0] = _mm_add_epi64(_mm_set1_epi64x(static_cast<long long>(v)), _mm_set_epi64x(d, 0));
        for (int i = 1; i < 4; ++i) x[i] = _mm_add_epi64(x[i - 1], two);
        const __m128i bias = _mm_set1_epi32(static_cast<int32_t>(0x80000000u));
        for (int i = 0; i < 2; ++i) {
            const __m128 p = _mm_castsi128_ps(x[2 * i]), q = _mm_castsi128_ps(x[2 * i + 1]);
            hi[i] = _mm_castps_si128(_mm_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1)));
            lo[i] = _mm_xor_si128(_mm_castps_si128(_mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0))), bias);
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

// The four texels at base[offset lane k]; read through two 64-bit moves and built back in
// registers (a round trip through memory would stall on the wide load of narrow stores).
inline __m128i fetch4(const uint32_t* base, __m128i offsets) {
    const auto a = static_cast<uint64_t>(_mm_cvtsi128_si64(offsets));
    const auto b = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(offsets, offsets)));
    auto texel = [base](uint64_t i) { return _mm_cvtsi32_si128(static_cast<int32_t>(base[i])); };
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(texel(a & 0xffffffffu), texel(a >> 32)),
                              _mm_unpacklo_epi32(texel(b & 0xffffffffu), texel(b >> 32)));
}

// The four texels at texels[row lane k * pitch + column lane k].
inline __m128i fetch4(const uint32_t* texels, ptrdiff_t pitch, __m128i rows, __m128i columns) {
    const auto ra = static_cast<uint64_t>(_mm_cvtsi128_si64(rows));
    const auto rb = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(rows, rows)));
    const auto ca = static_cast<uint64_t>(_mm_cvtsi128_si64(columns));
    const auto cb = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(columns, columns)));
    auto texel = [&](uint64_t r, uint64_t c) {
        return _mm_cvtsi32_si128(static_cast<int32_t>(texels[static_cast<ptrdiff_t>(r) * pitch + static_cast<ptrdiff_t>(c)]));
    };
    constexpr uint64_t kLow = 0xffffffffu;
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(texel(ra & kLow, ca & kLow), texel(ra >> 32, ca >> 32)),
                              _mm_unpacklo_epi32(texel(rb & kLow, cb & kLow), texel(rb >> 32, cb >> 32)));
}

template <class D, bool kRowFixed>
void kernel(const TexelSpan<D>& sp) {
    if (sp.n < kMinKernelSpan) return texelCopyLoop(sp, 0);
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
    // Pixels x .. x + 7; the lanes of `valid` not yet drawn (all but on the last eight pixels
    // of a span whose length is not a multiple of 8: those overlap the group before).
    int x = 0;
    __m128i valid = _mm_set1_epi16(-1);
    for (;;) {
        uint32_t* c = sp.color + x;
        __m128i pass = valid;  // 16-bit lanes, one per pixel
        if constexpr (D::kActive) {
            uint16_t* zr = sp.depth + x;
            // D16 values offset by 0x8000 compare as signed words; the offset packs them exactly.
            const __m128i zb = _mm_packs_epi32(_mm_sub_epi32(z.hi[0], bias32), _mm_sub_epi32(z.hi[1], bias32));
            const __m128i sb = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(zr)), bias16);
            const __m128i greater = _mm_cmpgt_epi16(zb, sb);
            if constexpr (std::is_same_v<D, DepthLessEqualWrite>) {
                pass = _mm_andnot_si128(greater, pass);
            } else if constexpr (std::is_same_v<D, DepthAny>) {
                const __m128i less = _mm_cmpgt_epi16(sb, zb), equal = _mm_cmpeq_epi16(zb, sb);
                pass = _mm_and_si128(pass, _mm_or_si128(_mm_or_si128(_mm_and_si128(less, passLess),
                                                                     _mm_and_si128(equal, passEqual)),
                                                        _mm_and_si128(greater, passGreater)));
            }
            if (sp.test.write()) {
                const __m128i merged = _mm_or_si128(_mm_and_si128(pass, zb), _mm_andnot_si128(pass, sb));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(zr), _mm_xor_si128(merged, bias16));
            }
        }
        const int bits = _mm_movemask_epi8(pass);  // two bits per pixel
        if (bits != 0) {                            // else nothing to fetch
            for (int i = 0; i < 2; ++i) {
                const __m128i si = index(s.hi[i], sMask);
                __m128i texel;
                if constexpr (kRowFixed) texel = fetch4(row, si);
                else texel = fetch4(sp.texels, sp.pitch, index(t.hi[i], tMask), si);
                __m128i color = _mm_or_si128(_mm_and_si128(texel, andMask), orMask);
                __m128i* out = reinterpret_cast<__m128i*>(c + 4 * i);
                if (bits != 0xffff) {
                    const __m128i keep = i == 0 ? _mm_unpacklo_epi16(pass, pass) : _mm_unpackhi_epi16(pass, pass);
                    color = _mm_or_si128(_mm_and_si128(keep, color), _mm_andnot_si128(keep, _mm_loadu_si128(out)));
                }
                _mm_storeu_si128(out, color);
            }
        }
        x += 8;
        if (x + 8 <= sp.n) {  // eight pixels on
            s.next();
            if constexpr (!kRowFixed) t.next();
            if constexpr (D::kActive) z.next();
            continue;
        }
        if (x == sp.n) break;
        // The last eight pixels, of which the first `done` are drawn already.
        const int done = x - (sp.n - 8);
        x = sp.n - 8;
        const auto at = static_cast<uint64_t>(x);
        s = WordLanes(sp.s.v + at * sp.s.dv, sp.s.dv);
        if constexpr (!kRowFixed) t = WordLanes(sp.t.v + at * sp.t.dv, sp.t.dv);
        if constexpr (D::kActive) z = WordLanes(sp.z.v + at * sp.z.dv, sp.z.dv);
        valid = _mm_cmpgt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(static_cast<int16_t>(done - 1)));
    }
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
