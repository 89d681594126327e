// raster_wire.cpp: lines and points.
// Needs: the general per-pixel path (general_pixel.h) and the exact steppers (numeric.h).
// How: a walk along the major axis with an exact minor-axis quotient, clipped to the scissor
// first; each pixel's diamond test in 64-bit integers, the nudge kept as a symbolic tie-break.
#include "platform/d3d8/raster/raster_wire.h"

#include <algorithm>
#include <cstdlib>

#include "platform/d3d8/raster/general_pixel.h"
#include "platform/d3d8/raster/numeric.h"

namespace raster {
namespace {

// The pixel a point lights: a one-pixel square around its position covers one pixel centre by
// the top-left rule (left and top edges in, right and bottom edges out), column ceil(x - 0.5)
// and row ceil(y - 0.5): a point exactly between two pixels lights the left (upper) one.
int64_t pixelX(int64_t x) { return ceilDiv(x - kSubPixel / 2, kSubPixel); }
int64_t pixelY(int64_t y) { return ceilDiv(y - kSubPixel / 2, kSubPixel); }

// Shades pixel (x, y) of the line at parameter u in [0, 1] from a to b.
template <class Target>
void linePixel(const PixelState& ctx, const ScreenVertex& a, const ScreenVertex& b, int64_t x,
               int64_t y, double u) {
    if (x < ctx.box.x0 || x >= ctx.box.x1 || y < ctx.box.y0 || y >= ctx.box.y1) return;
    u = std::clamp(u, 0.0, 1.0);
    auto lerp = [u](double p, double q) { return p + u * (q - p); };
    double q = lerp(a.q, b.q);
    if (!(q > 0.0)) q = 1e-300;
    const double inv = 1.0 / q;
    const Fragment f{quantiseDepth(lerp(a.z, b.z)), lerp(a.s, b.s) * inv, lerp(a.t, b.t) * inv, 0.0,
                     interpolatedColor(lerp(a.r, b.r) * inv, lerp(a.g, b.g) * inv,
                                       lerp(a.b, b.b) * inv, lerp(a.a, b.a) * inv)};
    shadePixel<Target, Tie::Up>(ctx, static_cast<int>(x), static_cast<int>(y), f);
}

// The diamond of the pixel centred at the origin, for a point d (24.8 fixed point, relative to
// the centre) moved by the infinitesimal nudge (-e, +e^2), left by e and down by e^2:
// |x| + |y| < 128, where a value equal to 128 is decided by the nudge. For the normal n the
// nudge adds -n.x e + n.y e^2, so n.d + nudge < k holds when n.d < k, or n.d == k and the
// nudge is negative.
struct Nudged {
    int64_t v;   // the exact value
    int e1;      // coefficient of e
    int64_t e2;  // coefficient of e^2
    bool below(int64_t k) const { return v < k || (v == k && (e1 < 0 || (e1 == 0 && e2 < 0))); }
    bool above(int64_t k) const { return v > k || (v == k && (e1 > 0 || (e1 == 0 && e2 > 0))); }
};

constexpr int64_t kHalf = kSubPixel / 2;  // the diamond's radius, half a pixel

// n.(d + nudge) for n = (nx, ny) with |nx| = |ny| = 1.
Nudged along(int nx, int ny, int64_t dx, int64_t dy) { return {nx * dx + ny * dy, -nx, ny}; }

bool inDiamond(int64_t dx, int64_t dy) {
    for (int nx : {1, -1})
        for (int ny : {1, -1})
            if (!along(nx, ny, dx, dy).below(kHalf)) return false;
    return true;
}

// Whether the nudged segment a -> b (relative to the pixel centre) meets the open diamond:
// no separating axis among the diamond's edge normals and the segment's own normal.
bool segmentMeetsDiamond(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    for (int ny : {1, -1}) {
        const Nudged pa = along(1, ny, ax, ay), pb = along(1, ny, bx, by);
        if (!(pa.below(kHalf) || pb.below(kHalf)) || !(pa.above(-kHalf) || pb.above(-kHalf)))
            return false;
    }
    const int64_t dx = bx - ax, dy = by - ay;
    if (dx == 0 && dy == 0) return true;  // a point: the four normals decide
    // m = (-dy, dx): every point of the segment projects to m.a; the diamond to
    // (-128 M, 128 M), M = max(|dx|, |dy|). The nudge adds dy e + dx e^2.
    const Nudged pm{-dy * ax + dx * ay, dy > 0 ? 1 : (dy < 0 ? -1 : 0), dx};
    const int64_t reach = kHalf * std::max(std::llabs(dx), std::llabs(dy));
    return pm.below(reach) && pm.above(-reach);
}

// Pixel i along the major axis of the line, j along its minor one, as (x, y).
struct Axes {
    bool xMajor;
    int64_t x(int64_t i, int64_t j) const { return xMajor ? i : j; }
    int64_t y(int64_t i, int64_t j) const { return xMajor ? j : i; }
};

template <class Target>
void rasterLine(const PixelState& ctx, const ScreenVertex& a, const ScreenVertex& b,
                bool lastPixel) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const Axes axes{std::llabs(dx) >= std::llabs(dy)};
    const bool xMajor = axes.xMajor;
    auto pixel = [&](int64_t i, int64_t j, double u) {
        linePixel<Target>(ctx, a, b, axes.x(i, j), axes.y(i, j), u);
    };

    // The pixel whose diamond holds the end point, drawn only with LASTPIXEL: one of the four
    // centres around it, at most one of which can hold it.
    auto drawLast = [&] {
        if (!lastPixel) return;
        const int64_t cx = floorDiv(b.x, kSubPixel), cy = floorDiv(b.y, kSubPixel);
        for (int64_t j = cy; j <= cy + 1; ++j)
            for (int64_t i = cx; i <= cx + 1; ++i)
                if (inDiamond(b.x - i * kSubPixel, b.y - j * kSubPixel)) {
                    linePixel<Target>(ctx, a, b, i, j, 1.0);
                    return;
                }
    };
    const int64_t dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
    if (dMajor == 0) return drawLast();  // shorter than the grid: no diamond is left

    // The major-axis pixels whose diamonds the segment can reach, cut to the scissor.
    const int64_t P = xMajor ? a.x : a.y, Q = xMajor ? a.y : a.x;  // a, major and minor
    const int64_t lo = std::min(P, P + dMajor), hi = std::max(P, P + dMajor);
    const int64_t first =
        std::max<int64_t>(floorDiv(lo - kHalf, kSubPixel), xMajor ? ctx.box.x0 : ctx.box.y0);
    const int64_t last =
        std::min<int64_t>(ceilDiv(hi + kHalf, kSubPixel), (xMajor ? ctx.box.x1 : ctx.box.y1) - 1);

    // In each major pixel m only one minor pixel's diamond meets the (nudged) line: the one
    // nearest the line at the centre of m. With n(m) = Q + (256 m - P) dN / dM the minor
    // coordinate there, exactly halfway between two pixels the nudge decides: a y-major line
    // takes the left column, ceil((n - 128) / 256); an x-major line of negative slope the upper
    // row, ceil((n - 128) / 256), of slope >= 0 the lower one, floor((n + 128) / 256). As a
    // floor of num / den with den = 256 |dM|, sg = sign(dM) and sigma = -1 for a ceiling:
    //   q = floor((sigma sg (Q dM + (256 m - P) dN) + 128 |dM|) / den), minor = sigma q.
    const int64_t sg = dMajor > 0 ? 1 : -1;
    const bool negativeSlope = (dx > 0 && dy < 0) || (dx < 0 && dy > 0);
    const int64_t sigma = (!xMajor || negativeSlope) ? -1 : 1;
    const int64_t absMajor = dMajor * sg;
    FloorStepper minor;
    minor.init(sigma * sg * (Q * dMajor + (first * kSubPixel - P) * dMinor) + kHalf * absMajor,
               kSubPixel * absMajor, sigma * sg * kSubPixel * dMinor);

    // Attributes: u along the major axis from the unsnapped end points (from the snapped ones
    // if the unsnapped line has no length along it).
    const double fa = xMajor ? a.fx : a.fy, fb = xMajor ? b.fx : b.fy;
    const bool exact = fb != fa;
    const double invMajor = exact ? 1.0 / (fb - fa) : 1.0 / static_cast<double>(dMajor);

    for (int64_t m = first; m <= last; ++m, minor.next()) {
        const int64_t n = sigma * minor.q;
        const int64_t centre = m * kSubPixel;
        // A diamond lying wholly within the segment's span along the major axis is met and
        // left; near the ends the exact test decides: met, and the end point not inside.
        const bool inner = lo < centre - kHalf && centre + kHalf < hi;
        if (!inner) {
            const int64_t ax = a.x - axes.x(m, n) * kSubPixel, ay = a.y - axes.y(m, n) * kSubPixel;
            const int64_t bx = b.x - axes.x(m, n) * kSubPixel, by = b.y - axes.y(m, n) * kSubPixel;
            if (!segmentMeetsDiamond(ax, ay, bx, by) || inDiamond(bx, by)) continue;
        }
        const double u = exact ? (static_cast<double>(m) - fa) * invMajor
                               : static_cast<double>(centre - P) * invMajor;
        pixel(m, n, u);
    }
    drawLast();
}

template <class Target>
void rasterPoint(const PixelState& ctx, const ScreenVertex& p) {
    const int64_t x = pixelX(p.x), y = pixelY(p.y);
    if (x < ctx.box.x0 || x >= ctx.box.x1 || y < ctx.box.y0 || y >= ctx.box.y1) return;
    const double inv = 1.0 / p.q;
    const Fragment f{quantiseDepth(p.z), p.s * inv, p.t * inv, 0.0,
                     interpolatedColor(p.r * inv, p.g * inv, p.b * inv, p.a * inv)};
    shadePixel<Target, Tie::Up>(ctx, static_cast<int>(x), static_cast<int>(y), f);
}

}  // namespace

LineFn lineFunction(const PixelState& ctx) {
    return withTarget(ctx, []<class Target>() -> LineFn { return rasterLine<Target>; });
}

PointFn pointFunction(const PixelState& ctx) {
    return withTarget(ctx, []<class Target>() -> PointFn { return rasterPoint<Target>; });
}

}  // namespace raster
