// texel_span_sse2.cpp: the texel copy eight pixels at a time with SSE2, the baseline of every
// x86-64 processor.
// Needs: SSE2 (x86-64 baseline; elsewhere the one-pixel loop).
// How: depth in two registers of four pixels (not stepped when it is the same all along), the
// eight depths packed to 16 bits, tested in one compare and written back in one store; texel
// indices stepped in 24.40 one pixel at a time, texels fetched and colours stored one by one:
// SSE2 has no gather, and taking indices out of lanes measured 20 % slower on large triangles
// (raster_bench BM_FillTriangle/1024, BM_RasterDrawSquare).
#include "platform/d3d8/raster/texel_span.h"

#include <type_traits>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace raster {

#if defined(__SSE2__) && defined(__x86_64__)
namespace {

// The 64-bit values v + k dv of pixels k = 0..7 (the depth's) as two words a pixel
// (texel_span.h): hi, and lo offset by 2^31 so that a signed compare orders it as unsigned.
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
            lo[i] = _mm_xor_si128(_mm_castps_si128(_mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0))),
                                  bias);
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

template <class D, bool kRowFixed>
void kernel(const TexelSpan<D>& sp) {
    if (sp.n < kMinKernelSpan) return texelCopyLoop(sp, 0);
    WordLanes z(sp.z.v, sp.z.dv);
    const __m128i bias32 = _mm_set1_epi32(0x8000),
                  bias16 = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    // DepthAny: which of less, equal, greater pass, as all-ones or zero words.
    __m128i passLess = _mm_setzero_si128(), passEqual = passLess, passGreater = passLess;
    if constexpr (std::is_same_v<D, DepthAny>) {
        passLess = _mm_set1_epi16(static_cast<int16_t>((sp.test.passBits & 1) ? -1 : 0));
        passEqual = _mm_set1_epi16(static_cast<int16_t>((sp.test.passBits & 2) ? -1 : 0));
        passGreater = _mm_set1_epi16(static_cast<int16_t>((sp.test.passBits & 4) ? -1 : 0));
    }
    // Texel indices stepped in 24.40 as the one-pixel loop steps them, one pixel at a time:
    // without a gather, taking eight indices out of lanes costs more than eight 64-bit adds.
    const uint64_t ds = sp.s.dv, dt = sp.t.dv, sMask = sp.s.mask, tMask = sp.t.mask;
    const uint32_t* const texels = sp.texels;
    const ptrdiff_t pitch = sp.pitch;
    const uint32_t andMask = sp.andMask, orMask = sp.orMask;
    uint64_t sv = sp.s.v, tv = sp.t.v;
    const uint32_t* const row = texels + static_cast<ptrdiff_t>((tv >> 40) & tMask) * pitch;
    auto texel = [&](int k) {  // pixel x + k's colour
        const uint64_t kk = static_cast<uint64_t>(k);
        const uint32_t* r = row;
        if constexpr (!kRowFixed)
            r = texels + static_cast<ptrdiff_t>(((tv + kk * dt) >> 40) & tMask) * pitch;
        return (r[((sv + kk * ds) >> 40) & sMask] & andMask) | orMask;
    };
    const bool zSteps = sp.z.dv != 0;  // else one depth all along: no lanes to step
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
            const __m128i zb =
                _mm_packs_epi32(_mm_sub_epi32(z.hi[0], bias32), _mm_sub_epi32(z.hi[1], bias32));
            const __m128i sb =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(zr)), bias16);
            const __m128i greater = _mm_cmpgt_epi16(zb, sb);
            if constexpr (std::is_same_v<D, DepthLessEqualWrite>) {
                pass = _mm_andnot_si128(greater, pass);
            } else if constexpr (std::is_same_v<D, DepthAny>) {
                const __m128i less = _mm_cmpgt_epi16(sb, zb), equal = _mm_cmpeq_epi16(zb, sb);
                pass =
                    _mm_and_si128(pass, _mm_or_si128(_mm_or_si128(_mm_and_si128(less, passLess),
                                                                  _mm_and_si128(equal, passEqual)),
                                                     _mm_and_si128(greater, passGreater)));
            }
            if (sp.test.write()) {
                const __m128i merged =
                    _mm_or_si128(_mm_and_si128(pass, zb), _mm_andnot_si128(pass, sb));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(zr), _mm_xor_si128(merged, bias16));
            }
        }
        const int bits = _mm_movemask_epi8(pass);  // two bits per pixel
        if (bits == 0xffff) {
            for (int k = 0; k < 8; ++k) c[k] = texel(k);
        } else if (bits != 0) {
            for (int k = 0; k < 8; ++k)
                if (bits >> (2 * k) & 1) c[k] = texel(k);
        }
        sv += 8 * ds;
        if constexpr (!kRowFixed) tv += 8 * dt;
        x += 8;
        if (x + 8 <= sp.n) {  // eight pixels on
            if (D::kActive && zSteps) z.next();
            continue;
        }
        if (x == sp.n) break;
        // The last eight pixels, of which the first `done` are drawn already.
        const int done = x - (sp.n - 8);
        x = sp.n - 8;
        const auto at = static_cast<uint64_t>(x);
        sv = sp.s.v + at * ds;
        tv = sp.t.v + at * dt;
        if constexpr (D::kActive) z = WordLanes(sp.z.v + at * sp.z.dv, sp.z.dv);
        valid = _mm_cmpgt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                _mm_set1_epi16(static_cast<int16_t>(done - 1)));
    }
}

}  // namespace

template <class D>
void texelCopySse2(const TexelSpan<D>& sp) {
    if (sp.t.dv == 0)
        kernel<D, true>(sp);  // the texel row is the same all along the span
    else
        kernel<D, false>(sp);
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
