// raster_wire.cpp: lines and points.
// Needs: raster_wire.h, shade.h, numeric.h.
//   [X] major-axis walk with an exact minor-axis quotient, clipped to the scissor
#include "raster_wire.h"

#include <algorithm>
#include <cstdlib>

#include "numeric.h"
#include "shade.h"

namespace raster {
namespace {

int64_t pixelX(int64_t x) { return floorDiv(x + kSubPixel / 2, kSubPixel); }  // floor(x + 0.5)
int64_t pixelY(int64_t y) { return ceilDiv(y - kSubPixel / 2, kSubPixel); }   // ceil(y - 0.5)

// Shades pixel (x, y) of the line at parameter u in [0, 1] from a to b.
template <class Target>
void linePixel(const DrawContext& ctx, const ScreenVertex& a, const ScreenVertex& b, int64_t x,
               int64_t y, double u) {
    if (x < ctx.box.x0 || x >= ctx.box.x1 || y < ctx.box.y0 || y >= ctx.box.y1) return;
    u = std::clamp(u, 0.0, 1.0);
    auto lerp = [u](double p, double q) { return p + u * (q - p); };
    double q = lerp(a.q, b.q);
    if (!(q > 0.0)) q = 1e-300;
    const double inv = 1.0 / q;
    Fragment f{quantiseDepth(lerp(a.z, b.z)), lerp(a.s, b.s) * inv, lerp(a.t, b.t) * inv, 0.0, 0, lerp(a.a, b.a) * inv};
    f.diffuse = packColor(lerp(a.r, b.r) * inv, lerp(a.g, b.g) * inv, lerp(a.b, b.b) * inv, f.alpha);
    shadePixel<Target>(ctx, static_cast<int>(x), static_cast<int>(y), f);
}

template <class Target>
void rasterLine(const DrawContext& ctx, const ScreenVertex& a, const ScreenVertex& b, bool lastPixel) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // Major axis: m runs from the start's pixel m0 to the end's m1 in steps of dir.
    const int64_t m0 = xMajor ? pixelX(a.x) : pixelY(a.y);
    const int64_t m1 = xMajor ? pixelX(b.x) : pixelY(b.y);
    const int64_t dMajor = xMajor ? dx : dy;
    if (dMajor == 0) {  // shorter than the grid resolution: only its last pixel, if asked for
        if (lastPixel) linePixel<Target>(ctx, a, b, pixelX(b.x), pixelY(b.y), 1.0);
        return;
    }
    const int64_t dir = dMajor > 0 ? 1 : -1;
    int64_t count = (m1 - m0) * dir + (lastPixel ? 1 : 0);
    if (count <= 0) return;

    // The pixels first..first + (count - 1) * dir, cut to the scissor's major range.
    const int64_t lo = xMajor ? ctx.box.x0 : ctx.box.y0;
    const int64_t hi = (xMajor ? ctx.box.x1 : ctx.box.y1) - 1;
    int64_t first = m0, last = m0 + (count - 1) * dir;
    if (dir > 0) {
        first = std::max(first, lo);
        last = std::min(last, hi);
        if (first > last) return;
        count = last - first + 1;
    } else {
        first = std::min(first, hi);
        last = std::max(last, lo);
        if (first < last) return;
        count = first - last + 1;
    }

    // Minor coordinate at major pixel m, with P = a's position along the major axis, Q along
    // the minor, dM = dMajor, dN the minor delta (fixed point):
    //   n(m) = Q + (256 m - P) * dN / dM.
    // x-major: row = ceil((n - 128) / 256); y-major: column = floor((n + 128) / 256).
    // With den = 256 |dM| and sgn = sign(dM), both become a floor of (sgn * num) / den:
    //   x-major: row = -floor(-sgn * ((Q - 128) dM + (256 m - P) dN) / den)
    //   y-major: col =  floor( sgn * ((Q + 128) dM + (256 m - P) dN) / den)
    const int64_t P = xMajor ? a.x : a.y, Q = xMajor ? a.y : a.x;
    const int64_t dN = xMajor ? dy : dx;
    const int64_t den = dMajor * dir * kSubPixel;
    const int64_t num0 = dir * ((Q + (xMajor ? -kSubPixel / 2 : kSubPixel / 2)) * dMajor + (first * kSubPixel - P) * dN);
    const int64_t numStep = dir * dir * kSubPixel * dN;  // num grows by this per step of m by dir
    FloorStepper minor;
    if (xMajor) minor.init(-num0, den, -numStep);
    else minor.init(num0, den, numStep);

    const double invMajor = 1.0 / static_cast<double>(dMajor);
    int64_t m = first;
    for (int64_t k = 0; k < count; ++k, m += dir) {
        const int64_t n = xMajor ? -minor.q : minor.q;
        const double u = static_cast<double>(m * kSubPixel - P) * invMajor;
        if (xMajor) linePixel<Target>(ctx, a, b, m, n, u);
        else linePixel<Target>(ctx, a, b, n, m, u);
        minor.next();
    }
}

template <class Target>
void rasterPoint(const DrawContext& ctx, const ScreenVertex& p) {
    const int64_t x = pixelX(p.x), y = pixelY(p.y);
    if (x < ctx.box.x0 || x >= ctx.box.x1 || y < ctx.box.y0 || y >= ctx.box.y1) return;
    const double inv = 1.0 / p.q;
    Fragment f{quantiseDepth(p.z), p.s * inv, p.t * inv, 0.0, 0, p.a * inv};
    f.diffuse = packColor(p.r * inv, p.g * inv, p.b * inv, f.alpha);
    shadePixel<Target>(ctx, static_cast<int>(x), static_cast<int>(y), f);
}

}  // namespace

LineFn lineFunction(const DrawContext& ctx) {
    return withTarget(ctx, []<class Target>() -> LineFn { return rasterLine<Target>; });
}

PointFn pointFunction(const DrawContext& ctx) {
    return withTarget(ctx, []<class Target>() -> PointFn { return rasterPoint<Target>; });
}

}  // namespace raster
