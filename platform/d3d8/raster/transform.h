// transform.h: model space to clip space, and the vertex's attributes in the form the later
// stages interpolate.
// Needs: nothing beyond the fetched vertex (vertex_fetch.h). Implemented in transform.cpp.
//   [X] row vectors: clip = [x y z 1] * World * View * Projection, the product formed once per draw
//   [X] double precision from here on, so huge float inputs (1e38 through three matrices) stay
//       finite and only inf/NaN inputs give non-finite clip coordinates (dropped by clip)
//   [X] diffuse unpacked to r, g, b, a in [0, 255]
//   [X] lighting on: vertices have no normals, so no light reaches them and the diffuse colour is
//       black; the material's diffuse source is the vertex colour, which keeps its alpha
//   [X] texture coordinates scaled to level-0 texels: s = u * width, t = v * height
#pragma once

#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/vertex_fetch.h"

namespace raster {

// Row-major 4 x 4 matrix for row vectors, in double.
struct Matrix4 {
    double m[4][4] = {};
};

// A vertex after the vertex stage. Clip space: inside when -w <= x, y <= w and 0 <= z <= w.
// Plain data without initialisers: every producer (transformVertex, the clipper) sets every
// field, and arrays of these are set up per triangle, where zeroing them would cost.
struct ClipVertex {
    double x, y, z, w;
    double s, t;        // texture coordinates in level-0 texels (u * width, v * height)
    double r, g, b, a;  // diffuse colour, each in [0, 255]
};

// What the vertex stage needs besides the vertex itself.
struct VertexStage {
    Matrix4 worldViewProjection;  // World * View * Projection
    bool lighting = false;        // true: diffuse becomes black, alpha kept
    double texWidth = 0;          // level-0 size of the bound texture; 0 without texture
    double texHeight = 0;
};

// a * b for row vectors: [v] * a * b.
Matrix4 multiply(const Matrix4& a, const Matrix4& b);
Matrix4 toMatrix4(const D3DMATRIX& m);

VertexStage vertexStageFor(const DrawCall& call);

ClipVertex transformVertex(const VertexStage& stage, const InVertex& v);

}  // namespace raster
