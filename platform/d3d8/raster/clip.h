// clip.h: clipping of triangles, lines and points against the clip volume and the guard band.
// Needs: nothing beyond the vertex stage's clip-space vertices (ClipVertex, transform.h).
// Implemented in clip.cpp.
//   [X] volume 0 <= z <= w (z starts at 0, not -w), and w > 0 (vertices behind the eye)
//   [X] x and y against a guard band far outside the viewport (the viewport edges themselves
//       are scissored per pixel, which looks the same as clipping there)
//   [X] a vertex with any non-finite coordinate or texture coordinate drops its primitive
//   [X] new vertices interpolate every attribute linearly in clip space (perspective-correct)
//   [X] an edge shared by two triangles is cut at the same point in both (interpolated from
//       the end nearer the plane, whichever way the edge runs), so clipped neighbours stay
//       watertight; a far end (1e30) costs no precision
//   [X] points are kept or dropped whole
//   [X] a primitive wholly inside or wholly outside is kept or dropped before any
//       interpolation; insideVolume tells a vertex that needs no clipping (a triangle of three
//       such vertices is clipped to itself)
#pragma once

#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/transform.h"

namespace raster {

// Screen positions are kept within +-kGuardPixels of the origin; see numeric.h for why this
// bound keeps every fixed-point product inside 64 bits. Render targets up to kMaxTargetSize
// pixels on a side therefore always lie inside the band.
inline constexpr double kGuardPixels = 32768.0;
inline constexpr int kMaxTargetSize = 16384;

// A triangle clipped by all seven planes has at most 3 + 7 vertices.
inline constexpr int kMaxClipVertices = 10;

// The guard band as clip-space planes: xLo * w <= x <= xHi * w, yLo * w <= y <= yHi * w
// (NDC units).
struct ClipVolume {
    double xLo = -1, xHi = 1, yLo = -1, yHi = 1;
};

ClipVolume clipVolumeFor(const Viewport& viewport);

// Clips the triangle (a, b, c) to the volume; writes the convex polygon, in the same winding,
// to out and returns its vertex count: 0 when nothing is left or a vertex is not finite.
int clipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                 const ClipVolume& volume, ClipVertex out[kMaxClipVertices]);

// True when v is finite and inside all seven planes: clipTriangle keeps a triangle of three
// such vertices as it is.
bool insideVolume(const ClipVertex& v, const ClipVolume& volume);

// Clips the segment in place; false when nothing is left or an end is not finite.
bool clipLine(ClipVertex& a, ClipVertex& b, const ClipVolume& volume);

// True when the point lies inside the true clip volume (-w <= x, y <= w, 0 <= z <= w, w > 0).
bool pointVisible(const ClipVertex& p);

}  // namespace raster
