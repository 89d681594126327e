// raster_fixture.h: small render targets with canary borders, vertex helpers that place
// vertices at exact screen positions, and a texture whose texels name themselves, for the
// rasterizer tests.
//
// With World = View = Projection = identity, clip = (x, y, z, 1) and the viewport maps
// sx = (1 + x) * W/2, sy = (1 - y) * H/2. ScreenVertex() inverts this, so a test writes pixel
// coordinates (pixel (i, j) has its centre at (i, j)) and depths in [0, 1] directly. For
// sizes that are powers of two the conversion is exact in float.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/d3d8/raster/raster.h"

namespace rastertest {

inline constexpr uint32_t kCanary = 0xDEADBEEFu;
inline constexpr uint16_t kDepthCanary = 0xBEEF;
inline constexpr uint32_t kBackground = 0xFF000000u;  // opaque black
inline constexpr int kBorder = 5;

// x, y, z, diffuse, u, v: D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
inline constexpr uint32_t kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A colour and a depth buffer of w x h with a kBorder-pixel canary frame around each.
class Target {
public:
    Target(int w, int h)
        : w_(w),
          h_(h),
          pitch_(w + 2 * kBorder),
          color_(static_cast<size_t>(pitch_) * (h + 2 * kBorder), kCanary),
          depth_(static_cast<size_t>(pitch_) * (h + 2 * kBorder), kDepthCanary) {
        fill(kBackground, 65535);
    }
    int width() const { return w_; }
    int height() const { return h_; }

    void fill(uint32_t argb, uint16_t z) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                color(x, y) = argb;
                depth(x, y) = z;
            }
    }
    uint32_t& color(int x, int y) { return color_[index(x, y)]; }
    uint16_t& depth(int x, int y) { return depth_[index(x, y)]; }

    raster::ColorBuffer colorBuffer() { return {&color_[index(0, 0)], w_, h_, pitch_}; }
    raster::DepthBuffer depthBuffer() { return {&depth_[index(0, 0)], w_, h_, pitch_}; }

    // True when no canary of either frame was overwritten.
    bool bordersIntact() const {
        for (int y = -kBorder; y < h_ + kBorder; ++y)
            for (int x = -kBorder; x < w_ + kBorder; ++x) {
                if (x >= 0 && x < w_ && y >= 0 && y < h_) continue;
                if (color_[index(x, y)] != kCanary || depth_[index(x, y)] != kDepthCanary)
                    return false;
            }
        return true;
    }

    // Pixels that differ from the background.
    int drawnCount() const {
        int n = 0;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) n += color_[index(x, y)] != kBackground;
        return n;
    }
    bool drawn(int x, int y) const { return color_[index(x, y)] != kBackground; }

    // One character per pixel: '#' drawn, '.' background; rows separated by '\n'.
    std::string mask() const {
        std::string s;
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) s += drawn(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }

private:
    size_t index(int x, int y) const {
        return static_cast<size_t>(y + kBorder) * pitch_ + static_cast<size_t>(x + kBorder);
    }
    int w_, h_, pitch_;
    std::vector<uint32_t> color_;
    std::vector<uint16_t> depth_;
};

inline D3DMATRIX identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// A vertex at screen position (sx, sy) and depth z of a w x h viewport at the origin.
inline Vertex screenVertex(int w, int h, double sx, double sy, double z,
                           uint32_t color = 0xFFFFFFFFu, float u = 0, float v = 0) {
    return {static_cast<float>(sx / (w * 0.5) - 1.0),
            static_cast<float>(1.0 - sy / (h * 0.5)),
            static_cast<float>(z),
            color,
            u,
            v};
}

// A draw of `vertices` into the target with identity transforms, no culling, solid fill,
// depth LESSEQUAL with write, stage 0 showing the diffuse colour (SELECTARG1 DIFFUSE).
inline raster::DrawCall makeCall(Target& t, const std::vector<Vertex>& vertices,
                                 D3DPRIMITIVETYPE type, uint32_t primitiveCount,
                                 bool generalPathOnly = false) {
    raster::DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertices = reinterpret_cast<const uint8_t*>(vertices.data());
    call.stride = sizeof(Vertex);
    call.fvf = kFvf;
    call.world = call.view = call.projection = identity();
    call.viewport = {0, 0, t.width(), t.height(), 0.0f, 1.0f};
    call.state.cullMode = D3DCULL_NONE;
    call.state.lighting = false;
    call.stage0.colorOp = D3DTOP_SELECTARG1;
    call.stage0.colorArg1 = D3DTA_DIFFUSE;
    call.stage0.alphaOp = D3DTOP_SELECTARG1;
    call.stage0.alphaArg1 = D3DTA_DIFFUSE;
    call.color = t.colorBuffer();
    call.depth = t.depthBuffer();
    call.generalPathOnly = generalPathOnly;
    return call;
}

// A w x h texture (w <= 4096, h <= 2048) whose texel (a, b) holds a in its low 12 bits, b in
// the next 11 and bit 23 set (so no texel is the black background); alpha 0, an X8R8G8B8
// texture: alpha reads 255. A pixel names the texel it shows.
struct IndexTexture {
    IndexTexture(int w, int h) : texels(static_cast<size_t>(w) * h) {
        for (int b = 0; b < h; ++b)
            for (int a = 0; a < w; ++a) texels[static_cast<size_t>(b) * w + a] = texel(a, b);
        level = {texels.data(), w, h, w};
        texture = {&level, 1, false};
    }
    static uint32_t texel(int a, int b) {
        return 0x800000u | static_cast<uint32_t>(b) << 12 | static_cast<uint32_t>(a);
    }
    std::vector<uint32_t> texels;
    raster::TextureLevel level;
    raster::Texture texture;
};

// Which path the parameterised suites run: the specialised span functions where they apply,
// or everything through the general one.
enum class Path { Fast, General };
inline bool general(Path p) { return p == Path::General; }
inline std::string pathName(Path p) { return p == Path::Fast ? "FastPaths" : "GeneralPath"; }
// The name of a (case, Path) parameter: the case's name, "_", the path's.
struct CaseAndPathName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return std::string(std::get<0>(info.param).name) + "_" + pathName(std::get<1>(info.param));
    }
};

// A strip over the whole target at depth 0.5, its colour `left` on the left edge and `right`
// on the right one, stage 0 as makeCall leaves it.
inline raster::DrawCall rampQuad(Target& t, std::vector<Vertex>& v, uint32_t left, uint32_t right,
                                 bool generalPath = false) {
    const int w = t.width(), h = t.height();
    v = {screenVertex(w, h, 0, h, 0.5, left), screenVertex(w, h, 0, 0, 0.5, left),
         screenVertex(w, h, w, h, 0.5, right), screenVertex(w, h, w, 0, 0.5, right)};
    return makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, generalPath);
}

// The same in one colour.
inline raster::DrawCall coloredQuad(Target& t, std::vector<Vertex>& v, uint32_t color,
                                    bool generalPath = false) {
    return rampQuad(t, v, color, color, generalPath);
}

// Every pixel of the target holds this colour; otherwise the first one that does not.
inline ::testing::AssertionResult everyPixelIs(Target& t, uint32_t color) {
    for (int j = 0; j < t.height(); ++j)
        for (int i = 0; i < t.width(); ++i)
            if (t.color(i, j) != color)
                return ::testing::AssertionFailure()
                       << "pixel (" << i << ", " << j << ") is 0x" << std::hex << t.color(i, j)
                       << ", not 0x" << color;
    return ::testing::AssertionSuccess();
}

// The mask (as Target::mask prints it) of the pixels (i, j) of a w x h target for which
// covered(i, j) holds.
inline std::string expectedMask(int w, int h, const std::function<bool(int, int)>& covered) {
    std::string s;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) s += covered(i, j) ? '#' : '.';
        s += '\n';
    }
    return s;
}

}  // namespace rastertest
