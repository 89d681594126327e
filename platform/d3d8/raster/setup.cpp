// setup.cpp: primitive assembly, the divide by w, the viewport mapping, culling, and the plane
// equations that the span functions interpolate.
// Needs: the guard band's size (clip.h), which bounds the snapped positions.
// How: strip triangle k odd read as (k, k+2, k+1), fan triangle k as (k+1, k+2, 0); planes in
// double: built in single precision, depth, texel coordinates and colour change pixels
// (plane_precision_test: c, the value extrapolated to pixel (0, 0), is large far from the
// origin or for large texel coordinates, and a float keeps seven digits of it), and 1/w changes
// the perspective-correct texels; nor was it faster (raster_bench BM_StripTriangles,
// BM_FillTriangle/4: 1 to 8 % slower, the spans reading the planes in double).
#include "platform/d3d8/raster/setup.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d8/raster/clip.h"

namespace raster {

uint64_t vertexCountFor(D3DPRIMITIVETYPE type, uint64_t count) {
    if (count == 0) return 0;
    switch (type) {
        case D3DPT_POINTLIST: return count;
        case D3DPT_LINELIST: return 2 * count;
        case D3DPT_LINESTRIP: return count + 1;
        case D3DPT_TRIANGLELIST: return 3 * count;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return count + 2;
        default: return 0;
    }
}

void triangleIndices(D3DPRIMITIVETYPE type, uint64_t k, uint64_t out[3]) {
    if (type == D3DPT_TRIANGLESTRIP) {
        out[0] = k;
        out[1] = (k & 1) ? k + 2 : k + 1;
        out[2] = (k & 1) ? k + 1 : k + 2;
    } else if (type == D3DPT_TRIANGLEFAN) {
        out[0] = k + 1;  // (0, k+1, k+2) rotated: same winding
        out[1] = k + 2;
        out[2] = 0;
    } else {
        out[0] = 3 * k;
        out[1] = 3 * k + 1;
        out[2] = 3 * k + 2;
    }
}

ViewportMap viewportMapFor(const Viewport& vp) {
    ViewportMap map;
    map.kx = vp.width * 0.5;
    map.ky = -vp.height * 0.5;
    map.ox = vp.x + map.kx;
    map.oy = vp.y - map.ky;
    map.oz = vp.minZ;
    map.kz = static_cast<double>(vp.maxZ) - vp.minZ;
    return map;
}

ScreenVertex toScreen(const ClipVertex& v, const ViewportMap& map, bool perspective) {
    constexpr double kLimit = kGuardPixels * kSubPixel;  // the guard band, in fixed point
    const double q = 1.0 / v.w;
    const double px = map.ox + v.x * q * map.kx, py = map.oy + v.y * q * map.ky;
    ScreenVertex out;
    out.x = roundClamped(px * kSubPixel, -kLimit, kLimit);
    out.y = roundClamped(py * kSubPixel, -kLimit, kLimit);
    out.fx = std::clamp(px, -kGuardPixels, kGuardPixels);  // the clipper keeps it inside anyway
    out.fy = std::clamp(py, -kGuardPixels, kGuardPixels);
    out.z = std::clamp(map.oz + v.z * q * map.kz, 0.0, 1.0);
    const double k = perspective ? q : 1.0;
    out.q = k;
    out.s = v.s * k;
    out.t = v.t * k;
    out.r = v.r * k;
    out.g = v.g * k;
    out.b = v.b * k;
    out.a = v.a * k;
    return out;
}

namespace {

struct PlaneBasis {
    double x0, y0;              // vertex 0 in pixels
    double d1x, d1y, d2x, d2y;  // vertex 1 and 2 relative to vertex 0
    double invArea;             // 1 / ((d1x * d2y) - (d2x * d1y))
};

Plane planeOf(const PlaneBasis& b, double a0, double a1, double a2) {
    Plane p;
    const double e1 = a1 - a0, e2 = a2 - a0;
    p.dx = (e1 * b.d2y - e2 * b.d1y) * b.invArea;
    p.dy = (e2 * b.d1x - e1 * b.d2x) * b.invArea;
    p.c = a0 - p.dx * b.x0 - p.dy * b.y0;
    return p;
}

}  // namespace

bool setupTriangle(const ScreenVertex& a, const ScreenVertex& b0, const ScreenVertex& c0,
                   bool affine, Triangle& out) {
    int64_t area2 = winding(a, b0, c0);
    if (area2 == 0) return false;
    const bool swap = area2 < 0;
    const ScreenVertex& b = swap ? c0 : b0;
    const ScreenVertex& c = swap ? b0 : c0;
    if (swap) area2 = -area2;

    const ScreenVertex* v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        out.x[i] = v[i]->x;
        out.y[i] = v[i]->y;
    }
    // The planes' basis: the unsnapped positions. Should rounding have left the unsnapped
    // triangle without area while its snapped one has some, the snapped positions serve
    // (exact: below 2^24 in fixed point, their differences below 2^25, far inside a double).
    PlaneBasis basis;
    basis.x0 = a.fx;
    basis.y0 = a.fy;
    basis.d1x = b.fx - a.fx;
    basis.d1y = b.fy - a.fy;
    basis.d2x = c.fx - a.fx;
    basis.d2y = c.fy - a.fy;
    const double area = basis.d1x * basis.d2y - basis.d2x * basis.d1y;
    if (area != 0.0 && std::isfinite(area)) {
        basis.invArea = 1.0 / area;
    } else {
        constexpr double kInv = 1.0 / kSubPixel;
        auto px = [](int64_t v) { return static_cast<double>(v) * kInv; };
        basis.x0 = px(a.x);
        basis.y0 = px(a.y);
        basis.d1x = px(b.x - a.x);
        basis.d1y = px(b.y - a.y);
        basis.d2x = px(c.x - a.x);
        basis.d2y = px(c.y - a.y);
        basis.invArea = 1.0 / (static_cast<double>(area2) * (kInv * kInv));
    }

    out.affine = affine;
    out.z = planeOf(basis, a.z, b.z, c.z);
    out.q = affine ? Plane{1.0, 0.0, 0.0} : planeOf(basis, a.q, b.q, c.q);
    out.s = planeOf(basis, a.s, b.s, c.s);
    out.t = planeOf(basis, a.t, b.t, c.t);
    out.r = planeOf(basis, a.r, b.r, c.r);
    out.g = planeOf(basis, a.g, b.g, c.g);
    out.b = planeOf(basis, a.b, b.b, c.b);
    out.a = planeOf(basis, a.a, b.a, c.a);
    out.stMax = std::max({std::fabs(a.s), std::fabs(b.s), std::fabs(c.s), std::fabs(a.t),
                          std::fabs(b.t), std::fabs(c.t)});
    return true;
}

}  // namespace raster
