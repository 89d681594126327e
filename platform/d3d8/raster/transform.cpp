// transform.cpp: model space to clip space, and the vertex's attributes in the form the later
// stages interpolate.
// Needs: nothing beyond its header.
// How: vertexStageFor multiplies the three matrices once per draw; transformVertex applies the
// product to a row vector, unpacks the diffuse and scales u, v to texels.
#include "platform/d3d8/raster/transform.h"

namespace raster {

Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                          a.m[r][3] * b.m[3][c];
    return out;
}

Matrix4 toMatrix4(const D3DMATRIX& m) {
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = m.m[r][c];
    return out;
}

VertexStage vertexStageFor(const DrawCall& call) {
    VertexStage stage;
    stage.worldViewProjection =
        multiply(multiply(toMatrix4(call.world), toMatrix4(call.view)), toMatrix4(call.projection));
    stage.lighting = call.state.lighting;
    if (call.texture && call.texture->levelCount > 0 && call.texture->levels) {
        stage.texWidth = call.texture->levels[0].width;
        stage.texHeight = call.texture->levels[0].height;
    }
    return stage;
}

ClipVertex transformVertex(const VertexStage& stage, const InVertex& v) {
    const auto& m = stage.worldViewProjection.m;
    const double x = v.x, y = v.y, z = v.z;
    ClipVertex out;
    out.x = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    out.y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    out.z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    out.w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    out.s = out.t = 0;  // without a texture the coordinates are unused, whatever their bits
    if (stage.texWidth > 0) {
        out.s = static_cast<double>(v.u) * stage.texWidth;
        out.t = static_cast<double>(v.v) * stage.texHeight;
    }
    const uint32_t c = stage.lighting ? (v.diffuse & 0xff000000u) : v.diffuse;
    out.a = static_cast<double>(c >> 24);
    out.r = static_cast<double>((c >> 16) & 0xff);
    out.g = static_cast<double>((c >> 8) & 0xff);
    out.b = static_cast<double>(c & 0xff);
    return out;
}

}  // namespace raster
