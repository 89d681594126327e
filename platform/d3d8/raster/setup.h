// setup.h: primitive assembly, the divide by w, the viewport mapping, culling, and the plane
// equations that the span functions interpolate.
// Needs: double precision for every plane (setup.cpp says why). Implemented in setup.cpp.
//   [X] TRIANGLELIST (3k, 3k+1, 3k+2); TRIANGLESTRIP (k, k+1, k+2) with every odd-indexed
//       triangle taken as (k, k+2, k+1) so all share the first one's winding;
//       TRIANGLEFAN (k+1, k+2, 0): the fan's winding, led by the vertex that flat shading uses
//   [X] LINELIST, LINESTRIP and POINTLIST vertex indices
//   [X] viewport: sx = X + (1 + x/w) * W/2, sy = Y + (1 - y/w) * H/2,
//       sz = MinZ + (z/w)(MaxZ - MinZ)
//   [X] positions snapped to 1/256 pixel (kSubPixelBits) for coverage only, pixel centres at
//       integer coordinates; the planes of every attribute (depth, 1/w, texture coordinates,
//       colour) are built from the unsnapped positions in double, so each attribute is the
//       exact value of the primitive at the pixel centre (a colour of 72.5002 rounds to 73,
//       where the snapped vertices put it at 72.49); single precision is not enough for any
//       of them (setup.cpp); from the snapped positions only when the unsnapped triangle has
//       no area (a sliver the snap opened up); the snap clamps first, so no float -> int
//       conversion is out of range
//   [X] winding (x1-x0)(y2-y0) - (x2-x0)(y1-y0) > 0 is clockwise with y down; CULL_CW culls
//       clockwise, CULL_CCW counter-clockwise, NONE nothing; zero area draws nothing
//   [X] planes: depth affine in screen space; 1/w and attribute/w for perspective-correct
//       interpolation, or the attributes themselves when all three w are equal (then affine
//       interpolation is exactly the perspective-correct result)
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/numeric.h"
#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/transform.h"

namespace raster {

// Number of vertices `count` primitives of `type` read; 0 for an unknown type.
uint64_t vertexCountFor(D3DPRIMITIVETYPE type, uint64_t count);

// Vertices of triangle k of a list, strip or fan, in drawing order (the first leads flat shading).
void triangleIndices(D3DPRIMITIVETYPE type, uint64_t k, uint64_t out[3]);

// The viewport mapping, from NDC (x/w, y/w, z/w) to pixels and depth.
struct ViewportMap {
    double ox = 0, oy = 0;  // screen position of NDC (0, 0): X + W/2, Y + H/2
    double kx = 1, ky = 1;  // pixels per NDC unit: W/2, -H/2
    double oz = 0, kz = 1;  // depth: MinZ + (z/w) * (MaxZ - MinZ)
};

ViewportMap viewportMapFor(const Viewport& viewport);

// A vertex on the screen, ready for the plane equations. Plain data: toScreen sets every field.
struct ScreenVertex {
    int64_t x, y;       // pixels in 24.8 fixed point, |x|, |y| <= kGuardPixels * 256: coverage
    double fx, fy;      // the same position unsnapped, in pixels: attribute planes
    double z;           // depth in [MinZ, MaxZ], a subset of [0, 1]
    double q;           // 1/w, or 1 when interpolating affinely
    double s, t;        // texel coordinates (times q)
    double r, g, b, a;  // diffuse in [0, 255] (times q)
};

// Divides by w and maps to the screen. perspective: attributes are multiplied by q = 1/w;
// otherwise they are copied and q is 1. w > 0 and x/w, y/w inside the guard band (clip).
ScreenVertex toScreen(const ClipVertex& v, const ViewportMap& map, bool perspective);

// Twice the signed area in 1/65536 pixel^2: > 0 clockwise on screen (y down).
inline int64_t winding(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// True when the cull mode removes a triangle of this winding.
inline bool culled(uint32_t cullMode, int64_t area2) {
    return (cullMode == D3DCULL_CW && area2 > 0) || (cullMode == D3DCULL_CCW && area2 < 0);
}

// value(x, y) = c + dx * x + dy * y, x and y in pixels.
struct Plane {
    double c, dx, dy;
    double at(double x, double y) const { return c + dx * x + dy * y; }
};

// A triangle ready to rasterize: clockwise, positive area. Plain data, made per triangle:
// setupTriangle sets every field but the last two, which its caller sets.
// The flags sit together after the planes: 256 bytes in all, which the compiler copies with
// vector moves (a larger struct is copied with rep movs, slow to start, once per triangle
// binned by the deferred frame).
struct Triangle {
    int64_t x[3], y[3];  // 24.8 fixed point, clockwise on screen
    Plane z;             // depth in [0, 1], always affine in screen space
    Plane q;             // 1/w (the constant 1 when affine)
    Plane s, t;          // texel coordinates at level 0
    Plane r, g, b, a;    // diffuse, [0, 255]
    double stMax;        // largest |s| or |t| over the three vertices (when affine)
    bool affine;         // planes hold attributes; else attribute * q, with q = 1/w
    bool colorConstant;  // set by the caller: the whole triangle has one diffuse colour
    uint32_t color;      // that colour, 0xAARRGGBB
};
static_assert(sizeof(Triangle) == 256);

// Orders (a, b, c) clockwise and fills the planes; false when the (snapped) area is zero.
// Depth is interpolated from the unsnapped positions like every other attribute: primitives
// that lie in one plane then get the same depth at a pixel whatever their vertices, as an
// EQUAL depth test over a differently cut surface needs; the snap moves coverage only.
bool setupTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool affine,
                   Triangle& out);

}  // namespace raster
