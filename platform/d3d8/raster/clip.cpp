// clip.cpp: clipping of triangles, lines and points against the clip volume and the guard band.
// Needs: nothing beyond its header.
// How: Sutherland-Hodgman over seven planes: z >= 0, z <= w, w >= kMinW, and the guard band's
// four; outcodes first for trivial accept and reject; non-finite vertices drop the primitive.
#include "platform/d3d8/raster/clip.h"

#include <cmath>

namespace raster {
namespace {

// w must stay positive for the divide; anything this small is already far past the guard band
// in x and y, so the exact value does not show.
constexpr double kMinW = 1e-30;
constexpr int kPlaneCount = 7;

bool finite(const ClipVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w) &&
           std::isfinite(v.s) && std::isfinite(v.t);
}

// Signed distance to plane p; inside when >= 0.
double distance(const ClipVertex& v, int p, const ClipVolume& c) {
    switch (p) {
        case 0: return v.z;
        case 1: return v.w - v.z;
        case 2: return v.w - kMinW;
        case 3: return v.x - c.xLo * v.w;
        case 4: return c.xHi * v.w - v.x;
        case 5: return v.y - c.yLo * v.w;
        default: return c.yHi * v.w - v.y;
    }
}

// One bit per plane the vertex is outside of. Written out plane by plane: each distance is
// then the plane's own expression, with no switch (every vertex of every triangle comes here).
unsigned outcode(const ClipVertex& v, const ClipVolume& c) {
    static_assert(kPlaneCount == 7);
    auto out = [&](int p) { return static_cast<unsigned>(distance(v, p, c) < 0) << p; };
    return out(0) | out(1) | out(2) | out(3) | out(4) | out(5) | out(6);
}

// The point where the edge p-q meets the plane (dp, dq: their distances, of opposite signs).
// Interpolated from the end nearer the plane, so a far end (1e30) costs no precision: the
// error is that of the near end's coordinates. The choice depends only on the two ends and
// the plane, never on the edge's direction, so two triangles sharing the edge agree.
ClipVertex intersect(const ClipVertex& p, double dp, const ClipVertex& q, double dq) {
    const bool fromP = std::fabs(dp) < std::fabs(dq) || (std::fabs(dp) == std::fabs(dq) && dp >= 0);
    const ClipVertex& a = fromP ? p : q;
    const ClipVertex& b = fromP ? q : p;
    const double da = fromP ? dp : dq, db = fromP ? dq : dp;
    const double t = da / (da - db);  // in [0, 0.5]
    auto lerp = [t](double x, double y) { return x + t * (y - x); };
    ClipVertex v;
    v.x = lerp(a.x, b.x);
    v.y = lerp(a.y, b.y);
    v.z = lerp(a.z, b.z);
    v.w = lerp(a.w, b.w);
    v.s = lerp(a.s, b.s);
    v.t = lerp(a.t, b.t);
    v.r = lerp(a.r, b.r);
    v.g = lerp(a.g, b.g);
    v.b = lerp(a.b, b.b);
    v.a = lerp(a.a, b.a);
    return v;
}

}  // namespace

ClipVolume clipVolumeFor(const Viewport& vp) {
    // Screen x = X + (1 + x/w) * W/2 must stay within [-kGuardPixels, kGuardPixels].
    ClipVolume c;
    const double halfW = vp.width > 0 ? vp.width * 0.5 : 0.5;
    const double halfH = vp.height > 0 ? vp.height * 0.5 : 0.5;
    c.xLo = (-kGuardPixels - vp.x) / halfW - 1.0;
    c.xHi = (kGuardPixels - vp.x) / halfW - 1.0;
    c.yLo = 1.0 - (kGuardPixels - vp.y) / halfH;  // screen y grows as clip y falls
    c.yHi = 1.0 - (-kGuardPixels - vp.y) / halfH;
    return c;
}

int clipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                 const ClipVolume& volume, ClipVertex out[kMaxClipVertices]) {
    if (!finite(a) || !finite(b) || !finite(c)) return 0;
    const unsigned ca = outcode(a, volume), cb = outcode(b, volume), cc = outcode(c, volume);
    if (ca & cb & cc) return 0;  // all three outside one plane
    out[0] = a;
    out[1] = b;
    out[2] = c;
    if ((ca | cb | cc) == 0) return 3;  // all inside

    ClipVertex buffer[kMaxClipVertices];
    ClipVertex* src = out;
    ClipVertex* dst = buffer;
    int count = 3;
    const unsigned crossed = ca | cb | cc;
    for (int p = 0; p < kPlaneCount && count > 0; ++p) {
        if (!(crossed & (1u << p))) continue;
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const ClipVertex& cur = src[i];
            const ClipVertex& next = src[(i + 1) % count];
            const double dc = distance(cur, p, volume), dn = distance(next, p, volume);
            if (dc >= 0) dst[n++] = cur;
            if ((dc >= 0) != (dn >= 0)) dst[n++] = intersect(cur, dc, next, dn);
        }
        count = n;
        ClipVertex* t = src;
        src = dst;
        dst = t;
    }
    if (count < 3) return 0;
    if (src != out)
        for (int i = 0; i < count; ++i) out[i] = src[i];
    return count;
}

bool insideVolume(const ClipVertex& v, const ClipVolume& volume) {
    return finite(v) && outcode(v, volume) == 0;
}

bool clipLine(ClipVertex& a, ClipVertex& b, const ClipVolume& volume) {
    if (!finite(a) || !finite(b)) return false;
    const unsigned ca = outcode(a, volume), cb = outcode(b, volume);
    if (ca & cb) return false;
    for (int p = 0; p < kPlaneCount; ++p) {
        if (!((ca | cb) & (1u << p))) continue;
        const double da = distance(a, p, volume), db = distance(b, p, volume);
        if (da < 0 && db < 0) return false;
        if (da < 0)
            a = intersect(b, db, a, da);
        else if (db < 0)
            b = intersect(a, da, b, db);
    }
    return true;
}

bool pointVisible(const ClipVertex& p) {
    return finite(p) && p.w > kMinW && p.z >= 0 && p.z <= p.w && p.x >= -p.w && p.x <= p.w &&
           p.y >= -p.w && p.y <= p.w;
}

}  // namespace raster
