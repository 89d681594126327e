// floor_kernels.cpp: the floor's memory loops in every form worth measuring on this machine.
// Built with -O3 -march=native (bench/CMakeLists.txt), for this file only.
//
// What the disassembly shows (objdump -d floor_kernels.cpp.o, GCC 12, -O3 -march=native on an
// AMD EPYC with AVX2, so -mtune=znver1; re-check after a compiler, flag or machine change):
//   fill/memset        a tail call to memset (perf shows glibc's __memset_avx2_unaligned_erms)
//   fill/rep_stosd     `rep stos %eax,%es:(%rdi)`
//   fill/avx2_store    an unrolled loop of four 32-byte `vmovdqa %ymm0,(%rax)` per 128 bytes
//   fill/avx2_stream   the same with `vmovntdq`, then `sfence`
//   copy/memcpy        a tail call to memcpy (perf: __memmove_avx_unaligned_erms)
//   copy/rep_movsb     `rep movsb %ds:(%rsi),%es:(%rdi)`
//   copy/avx2_store    four `vmovdqa (%rax),%ymm` loads and four `vmovdqa %ymm,(%rdx)` stores per
//                      128 bytes
//   copy/avx2_stream   the same loads with `vmovntdq` stores, then `sfence`
//   square/autovec     the plain per-pixel loop, vectorised 128 bits wide (znver1's preference):
//                      the texels by scalar `vmovd`/`vpinsrd` loads (no gather), the depth by
//                      `vpminuw`, `vpsubusw`/`vpcmpeqw`, the colour by `vpblendvb`
//   square/avx2_gather eight pixels per step: `vpgatherdd` for the texels, `vpminuw` and
//                      `vpcmpeqw` on the depth, `vpmovsxwd` widening the test, `vpblendvb`
//   square/avx2_permute eight pixels per step without a gather: u steps by less than one texel
//                      per pixel, so the eight texels lie in eight consecutive words from the
//                      first one's; one `vpermd` with a memory operand picks them
//   The unaligned 32-byte colour stores of both AVX2 squares come out as a `vmovdqu %xmm` plus a
//   `vextracti128` (GCC splits unaligned 256-bit stores for znver1).
// The tails (fewer than eight pixels of a row) are scalar in every form.
#include "bench/floor/floor_kernels.h"

#include <algorithm>
#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace floorbench {
namespace {

constexpr uint32_t kDu = kTexelStep;

// The texel row that square row y reads: v runs from the bottom of the texture up.
inline const uint32_t* texelRow(const uint32_t* texels, int y) {
    return texels + ((static_cast<uint32_t>(kSquareSide - 1 - y) * kDu) >> 16) * kTextureSide;
}

// One pixel, branch-free: LESSEQUAL decides both writes.
inline void squarePixel(uint32_t* crow, uint16_t* zrow, const uint32_t* trow, int x) {
    const uint16_t old = zrow[x];
    const bool pass = kSquareDepth <= old;
    const uint32_t texel = trow[(static_cast<uint32_t>(x) * kDu) >> 16];
    zrow[x] = pass ? kSquareDepth : old;
    crow[x] = pass ? texel : crow[x];
}

// --- fills ---------------------------------------------------------------------------------

bool byteUniform(uint32_t p) { return p == (p & 0xFFu) * 0x01010101u; }

void fillMemset(void* dst, size_t bytes, uint32_t pattern) {
    if (byteUniform(pattern)) {
        std::memset(dst, static_cast<int>(pattern & 0xFFu), bytes);
        return;
    }
    uint32_t* p = static_cast<uint32_t*>(dst);
    std::fill(p, p + bytes / 4, pattern);
}

#if defined(__x86_64__)
void fillRepStos(void* dst, size_t bytes, uint32_t pattern) {
    size_t n = bytes / 4;
    asm volatile("rep stosl" : "+D"(dst), "+c"(n) : "a"(pattern) : "memory");
}

void copyRepMovsb(void* dst, const void* src, size_t bytes) {
    asm volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(bytes) : : "memory");
}
#endif

#if defined(__AVX2__)
template <bool Stream>
void fillAvx2(void* dst, size_t bytes, uint32_t pattern) {
    const __m256i v = _mm256_set1_epi32(static_cast<int>(pattern));
    auto* p = static_cast<__m256i*>(dst);
    size_t n = bytes / 32;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        if constexpr (Stream) {
            _mm256_stream_si256(p + i, v);
            _mm256_stream_si256(p + i + 1, v);
            _mm256_stream_si256(p + i + 2, v);
            _mm256_stream_si256(p + i + 3, v);
        } else {
            _mm256_store_si256(p + i, v);
            _mm256_store_si256(p + i + 1, v);
            _mm256_store_si256(p + i + 2, v);
            _mm256_store_si256(p + i + 3, v);
        }
    }
    for (; i < n; ++i) {
        if constexpr (Stream)
            _mm256_stream_si256(p + i, v);
        else
            _mm256_store_si256(p + i, v);
    }
    if constexpr (Stream) _mm_sfence();
    uint32_t* tail = reinterpret_cast<uint32_t*>(p + n);
    for (size_t k = 0; k < (bytes % 32) / 4; ++k) tail[k] = pattern;
}

template <bool Stream>
void copyAvx2(void* dst, const void* src, size_t bytes) {
    auto* d = static_cast<__m256i*>(dst);
    const auto* s = static_cast<const __m256i*>(src);
    const size_t n = bytes / 32;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256i a = _mm256_load_si256(s + i), b = _mm256_load_si256(s + i + 1);
        const __m256i c = _mm256_load_si256(s + i + 2), e = _mm256_load_si256(s + i + 3);
        if constexpr (Stream) {
            _mm256_stream_si256(d + i, a);
            _mm256_stream_si256(d + i + 1, b);
            _mm256_stream_si256(d + i + 2, c);
            _mm256_stream_si256(d + i + 3, e);
        } else {
            _mm256_store_si256(d + i, a);
            _mm256_store_si256(d + i + 1, b);
            _mm256_store_si256(d + i + 2, c);
            _mm256_store_si256(d + i + 3, e);
        }
    }
    for (; i < n; ++i) {
        if constexpr (Stream)
            _mm256_stream_si256(d + i, _mm256_load_si256(s + i));
        else
            _mm256_store_si256(d + i, _mm256_load_si256(s + i));
    }
    if constexpr (Stream) _mm_sfence();
    std::memcpy(d + n, s + n, bytes % 32);
}
#endif

// --- the square ----------------------------------------------------------------------------

void squareAutovec(uint32_t* __restrict color, uint16_t* __restrict depth,
                   const uint32_t* __restrict texels) {
    for (int y = 0; y < kSquareSide; ++y) {
        const uint32_t* trow = texelRow(texels, y);
        uint32_t* __restrict crow = color + (kSquareY + y) * kWidth + kSquareX;
        uint16_t* __restrict zrow = depth + (kSquareY + y) * kWidth + kSquareX;
        for (int x = 0; x < kSquareSide; ++x) {
            const uint16_t old = zrow[x];
            const bool pass = kSquareDepth <= old;
            const uint32_t texel = trow[(static_cast<uint32_t>(x) * kDu) >> 16];
            zrow[x] = pass ? kSquareDepth : old;
            crow[x] = pass ? texel : crow[x];
        }
    }
}

#if defined(__AVX2__)
// Eight pixels from x on: depth test and write, the texels (fetched by Fetch), the colour write.
template <typename Fetch>
inline void squareEight(uint32_t* crow, uint16_t* zrow, int x, __m128i z, Fetch fetch, __m256i u) {
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zrow + x));
    const __m128i kept = _mm_min_epu16(old, z);       // LESSEQUAL with write: min(old, z)
    const __m128i pass16 = _mm_cmpeq_epi16(kept, z);  // z <= old
    _mm_storeu_si128(reinterpret_cast<__m128i*>(zrow + x), kept);
    const __m256i pass = _mm256_cvtepi16_epi32(pass16);  // 0xFFFF -> 0xFFFFFFFF
    const __m256i texel = fetch(_mm256_srli_epi32(u, 16));
    __m256i* c = reinterpret_cast<__m256i*>(crow + x);
    _mm256_storeu_si256(c, _mm256_blendv_epi8(_mm256_loadu_si256(c), texel, pass));
}

template <bool Gather>
void squareAvx2(uint32_t* __restrict color, uint16_t* __restrict depth,
                const uint32_t* __restrict texels) {
    const __m128i z = _mm_set1_epi16(static_cast<short>(kSquareDepth));
    const __m256i step = _mm256_set1_epi32(static_cast<int>(8 * kDu));
    const __m256i u0 = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                          _mm256_set1_epi32(static_cast<int>(kDu)));
    for (int y = 0; y < kSquareSide; ++y) {
        const uint32_t* trow = texelRow(texels, y);
        uint32_t* crow = color + (kSquareY + y) * kWidth + kSquareX;
        uint16_t* zrow = depth + (kSquareY + y) * kWidth + kSquareX;
        auto fetch = [trow](__m256i index) {
            if constexpr (Gather) {
                return _mm256_i32gather_epi32(reinterpret_cast<const int*>(trow), index, 4);
            } else {
                // index - index[0] is 0..5 (seven steps of 0.66 texel): one load, one permute.
                const int first = _mm256_cvtsi256_si32(index);
                const __m256i eight =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(trow + first));
                return _mm256_permutevar8x32_epi32(
                    eight, _mm256_sub_epi32(index, _mm256_set1_epi32(first)));
            }
        };
        __m256i u = u0;
        int x = 0;
        for (; x + 8 <= kSquareSide; x += 8, u = _mm256_add_epi32(u, step))
            squareEight(crow, zrow, x, z, fetch, u);
        for (; x < kSquareSide; ++x) squarePixel(crow, zrow, trow, x);
    }
}
#endif

}  // namespace

const Variant<FillFn> kFills[] = {
    {"memset", fillMemset},
#if defined(__x86_64__)
    {"rep_stosd", fillRepStos},
#endif
#if defined(__AVX2__)
    {"avx2_store", fillAvx2<false>},
    {"avx2_stream", fillAvx2<true>},
#endif
    {nullptr, nullptr},
};

const Variant<CopyFn> kCopies[] = {
    {"memcpy", [](void* d, const void* s, size_t n) { std::memcpy(d, s, n); }},
#if defined(__x86_64__)
    {"rep_movsb", copyRepMovsb},
#endif
#if defined(__AVX2__)
    {"avx2_store", copyAvx2<false>},
    {"avx2_stream", copyAvx2<true>},
#endif
    {nullptr, nullptr},
};

const Variant<SquareFn> kSquares[] = {
    {"autovec", squareAutovec},
#if defined(__AVX2__)
    {"avx2_gather", squareAvx2<true>},
    {"avx2_permute", squareAvx2<false>},
#endif
    {nullptr, nullptr},
};

const char* instructionSet() {
#if defined(__AVX512F__)
    return "AVX-512";
#elif defined(__AVX2__)
    return "AVX2";
#elif defined(__AVX__)
    return "AVX";
#else
    return "SSE2";
#endif
}

}  // namespace floorbench
