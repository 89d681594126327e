// single_precision.cpp: the single-precision diffuse: positions, planes and rows.
// Needs: this file built with -ffp-contract=off (CMakeLists.txt), so that every operation here
// rounds as written, with or without FMA instructions.
// How: singleRow runs the FMA instructions (a function compiled for AVX2 and FMA) at the AVX2
// level, fusedMultiplyAdd at the baseline: the same bits either way.
#include "platform/d3d8/raster/single_precision.h"

#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/d3d8/raster/cpu_features.h"
#include "platform/d3d8/raster/numeric.h"

namespace raster {

SingleViewport singleViewportFor(const ViewportMap& map) {
    SingleViewport m;  // map: kx = W/2, ky = -H/2, ox = X + W/2, oy = Y + H/2, all exact
    m.invW = 1.0f / static_cast<float>(2.0 * map.kx);
    m.invH = 1.0f / static_cast<float>(-2.0 * map.ky);
    m.kx = static_cast<float>(map.kx);
    m.ky = static_cast<float>(map.ky);
    m.ox = static_cast<float>(map.ox);
    m.oy = static_cast<float>(map.oy);
    return m;
}

SinglePosition singlePosition(double x, double y, double w, const SingleViewport& map) {
    const float cw = static_cast<float>(w);
    const float nx = (static_cast<float>(x) + cw * map.invW) / cw;
    const float ny = (static_cast<float>(y) - cw * map.invH) / cw;
    return {fusedMultiplyAdd(nx, map.kx, map.ox), fusedMultiplyAdd(ny, map.ky, map.oy)};
}

namespace {

// What every plane of one triangle shares: vertex 0, the other two relative to it, the area.
struct SingleBasis {
    float x0, y0, dx1, dy1, dx2, dy2, area;
};

// The plane through the three vertices' values a[i], each in [0, 1].
SinglePlane singlePlaneOf(const SingleBasis& b, const float a[3]) {
    const float e1 = a[1] - a[0], e2 = a[2] - a[0];
    SinglePlane p;
    p.dx = (e1 * b.dy2 - e2 * b.dy1) / b.area;
    p.dy = (e2 * b.dx1 - e1 * b.dx2) / b.area;
    p.c = a[0] - p.dx * b.x0 - p.dy * b.y0;
    return p;
}

}  // namespace

bool singlePlanesFor(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                     const ViewportMap& viewport, SinglePlanes& out) {
    const SingleViewport map = singleViewportFor(viewport);
    const ClipVertex* v[3] = {&a, &b, &c};
    SinglePosition p[3];
    for (int i = 0; i < 3; ++i) p[i] = singlePosition(v[i]->x, v[i]->y, v[i]->w, map);
    SingleBasis basis{p[0].x,          p[0].y, p[1].x - p[0].x, p[1].y - p[0].y, p[2].x - p[0].x,
                      p[2].y - p[0].y, 0.0f};
    basis.area = basis.dx1 * basis.dy2 - basis.dx2 * basis.dy1;
    if (!(basis.area != 0.0f && std::isfinite(basis.area))) return false;
    auto plane = [&](double ClipVertex::*channel) {
        float values[3];
        for (int i = 0; i < 3; ++i) values[i] = byteUnit(static_cast<float>(v[i]->*channel));
        return singlePlaneOf(basis, values);
    };
    out = {{plane(&ClipVertex::b), plane(&ClipVertex::g), plane(&ClipVertex::r),
            plane(&ClipVertex::a)}};
    return true;
}

namespace {

// v clamped to [0, 1]; NaN gives 0 (as the vector max does).
inline float clampUnit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// The row at either level: fma is fusedMultiplyAdd or the instruction.
template <float (*fma)(float, float, float)>
inline void row(const SinglePlane& p, int py, int x0, int n, float* out) {
    const int by = py & ~3;
    const float rowOffset = static_cast<float>(by) + 0.5f, j = static_cast<float>(py - by);
    for (int k = 0; k < n; ++k) {
        const int px = x0 + k, bx = px & ~3;
        const float c0 = fma(p.dy, rowOffset, fma(p.dx, static_cast<float>(bx) + 0.5f, p.c));
        out[k] = clampUnit(fma(p.dy, j, fma(p.dx, static_cast<float>(px - bx), c0)));
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2,fma"))) float fmaInstruction(float a, float b, float c) {
    return __builtin_fmaf(a, b, c);
}

// Eight pixels at a time, the same operations as row().
__attribute__((target("avx2,fma"))) void rowFma(const SinglePlane& p, int py, int x0, int n,
                                                float* out) {
    const int by = py & ~3;
    const __m256 dx = _mm256_set1_ps(p.dx), dy = _mm256_set1_ps(p.dy), c = _mm256_set1_ps(p.c);
    const __m256 rowOffset = _mm256_set1_ps(static_cast<float>(by) + 0.5f);
    const __m256 j = _mm256_set1_ps(static_cast<float>(py - by));
    const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps(),
                 one = _mm256_set1_ps(1.0f);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i low = _mm256_set1_epi32(3), high = _mm256_set1_epi32(~3);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i px = _mm256_add_epi32(_mm256_set1_epi32(x0 + k), lanes);
        const __m256 bx = _mm256_cvtepi32_ps(_mm256_and_si256(px, high));
        const __m256 i = _mm256_cvtepi32_ps(_mm256_and_si256(px, low));
        const __m256 c0 =
            _mm256_fmadd_ps(dy, rowOffset, _mm256_fmadd_ps(dx, _mm256_add_ps(bx, half), c));
        const __m256 v = _mm256_fmadd_ps(dy, j, _mm256_fmadd_ps(dx, i, c0));
        _mm256_storeu_ps(out + k, _mm256_min_ps(_mm256_max_ps(v, zero), one));
    }
    row<fmaInstruction>(p, py, x0 + k, n - k, out + k);
}
#endif

}  // namespace

void singleRow(const SinglePlane& plane, int py, int x0, int n, float* out) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (simdLevel() == SimdLevel::Avx2) return rowFma(plane, py, x0, n, out);
#endif
    row<fusedMultiplyAdd>(plane, py, x0, n, out);
}

}  // namespace raster
