// Arbitrary vertex bits, matrices and states: every draw must finish, keep to its buffers
// (canary frames intact; out-of-range texture reads show up under the sanitizers since each
// texture level is its own exactly-sized allocation) and never hit undefined behaviour.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

// Fuzzes raster::draw with 3000 draws built from one pseudo-random stream, passing when each draw
// returns and leaves the canary frames of its target intact. Vertices, matrices, texture, viewport
// and states all take their numbers from the same generator, so adding, removing or reordering one
// request changes everything after it, and a failing iteration can be reached only by replaying
// the earlier ones. What is random is the content: primitive counts fit the vertices, the viewport
// stays inside the target and a texture level matches its allocation, so an access outside the
// buffers comes from the rasterizer.
class Random {
public:
    explicit Random(uint32_t seed) : rng_(seed) {}
    uint32_t u32() { return static_cast<uint32_t>(rng_()); }
    // n must not be 0. Plain modulo instead of a library distribution keeps the sequence the same
    // on every standard library; the slight bias does not matter here.
    uint32_t below(uint32_t n) { return u32() % n; }
    bool chance(uint32_t percent) { return below(100) < percent; }
    // Mostly ordinary values around the target, sometimes any bit pattern (NaN, infinities,
    // denormals, huge) or a few chosen extremes.
    float value() {
        const uint32_t kind = below(100);
        if (kind < 70)
            return static_cast<float>(static_cast<int32_t>(below(4001)) - 2000) / 1000.0f;
        if (kind < 80) {
            const float extremes[] = {0.0f,     -0.0f,  1e30f,  -1e30f,   3.4e38f,
                                      -3.4e38f, 1e-40f, 1e-30f, 65536.0f, 0.5f};
            return extremes[below(10)];
        }
        // The remaining 20 percent reinterpret 32 random bits.
        const uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    std::mt19937 rng_;
};

// Either the identity, or the identity with about 30 percent of its entries replaced, so that many
// matrices still leave some geometry in view.
D3DMATRIX randomMatrix(Random& r) {
    D3DMATRIX m = identity();
    if (r.chance(40)) return m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (r.chance(30)) m.m[i][j] = r.value();
    return m;
}

// A chain of 1 to 4 levels, the first 1 to 9 texels a side. The texture points into levels and
// each level into storage, so the object has to outlive the draw.
struct RandomTexture {
    std::vector<std::unique_ptr<uint32_t[]>> storage;
    std::vector<raster::TextureLevel> levels;
    raster::Texture texture;

    explicit RandomTexture(Random& r) {
        int w = 1 + static_cast<int>(r.below(9)), h = 1 + static_cast<int>(r.below(9));
        const int count = 1 + static_cast<int>(r.below(4));
        for (int i = 0; i < count; ++i) {
            // Up to two texels of padding per row, so that a mix-up of pitch and width shows.
            const int pitch = w + static_cast<int>(r.below(3));
            storage.emplace_back(
                new uint32_t[static_cast<size_t>(pitch) * (h - 1) + w]);  // the last row ends at w
            for (int k = 0; k < pitch * (h - 1) + w; ++k)
                storage.back()[static_cast<size_t>(k)] = r.u32();
            levels.push_back({storage.back().get(), w, h, pitch});
            // Halves rounding down and stops at 1: 9 gives 4, 2, 1.
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
        // Set only after the loop, since push_back may move the levels array.
        texture = {levels.data(), static_cast<int>(levels.size()), r.chance(50)};
    }
};

TEST(Robustness, ArbitraryInputsStayInsideTheBuffers) {
    Random r(20240601);
    const D3DPRIMITIVETYPE types[] = {D3DPT_POINTLIST,    D3DPT_LINELIST,      D3DPT_LINESTRIP,
                                      D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
    for (int iteration = 0; iteration < 3000; ++iteration) {
        SCOPED_TRACE(iteration);
        const int w = 1 + static_cast<int>(r.below(20)), h = 1 + static_cast<int>(r.below(20));
        Target t(w, h);
        // At least 3 vertices, so that n / 3 and n - 2 below are at least 1 and below() never gets
        // 0.
        std::vector<Vertex> v(3 + r.below(40));
        for (Vertex& x : v) {
            x.x = r.chance(85) ? r.value() * 1.5f : r.value() * 1e6f;
            x.y = r.chance(85) ? r.value() * 1.5f : r.value() * 1e6f;
            x.z = r.chance(90) ? 0.5f + r.value() * 0.6f : r.value();
            x.color = r.u32();
            x.u = r.chance(80) ? r.value() * 3 : r.value();
            x.v = r.chance(80) ? r.value() * 3 : r.value();
        }
        const D3DPRIMITIVETYPE type = types[r.below(6)];
        const uint32_t n = static_cast<uint32_t>(v.size());
        uint32_t count = 1;
        // The largest count the vertices can feed: 7 vertices allow 2 list triangles but 5 in a
        // strip or fan.
        switch (type) {
            case D3DPT_POINTLIST: count = 1 + r.below(n); break;
            case D3DPT_LINELIST: count = 1 + r.below(n / 2); break;
            case D3DPT_LINESTRIP: count = 1 + r.below(n - 1); break;
            case D3DPT_TRIANGLELIST: count = 1 + r.below(n / 3); break;
            default: count = 1 + r.below(n - 2); break;
        }
        raster::DrawCall call = makeCall(t, v, type, count, r.chance(30));
        if (r.chance(50)) {
            call.world = randomMatrix(r);
            call.view = randomMatrix(r);
            call.projection = randomMatrix(r);
        }
        if (r.chance(30)) {
            call.viewport.x = static_cast<int>(r.below(static_cast<uint32_t>(w)));
            call.viewport.y = static_cast<int>(r.below(static_cast<uint32_t>(h)));
            // From x, at most w - x pixels remain: with w = 10 and x = 7 the width is 1 to 3.
            call.viewport.width =
                1 + static_cast<int>(r.below(static_cast<uint32_t>(w - call.viewport.x)));
            call.viewport.height =
                1 + static_cast<int>(r.below(static_cast<uint32_t>(h - call.viewport.y)));
            call.viewport.minZ = static_cast<float>(r.below(50)) / 100.0f;
            // May equal minZ, an empty depth range.
            call.viewport.maxZ = call.viewport.minZ + static_cast<float>(r.below(51)) / 100.0f;
        }
        raster::RenderState& s = call.state;
        // Direct3D numbers these enumerations from 1, hence the 1 + here and below.
        s.fillMode = 1 + r.below(3);
        s.cullMode = 1 + r.below(3);
        s.shadeMode = 1 + r.below(2);
        s.zFunc = 1 + r.below(8);
        s.zWrite = r.chance(70);
        s.zEnable = r.chance(85);
        s.lastPixel = r.chance(50);
        s.lighting = r.chance(10);
        s.alphaBlend = r.chance(20);
        s.srcBlend = 1 + r.below(13);
        s.destBlend = 1 + r.below(13);
        s.alphaTest = r.chance(20);
        s.alphaFunc = 1 + r.below(8);
        s.alphaRef = r.u32();
        s.textureFactor = r.u32();
        raster::StageState& st = call.stage0;
        st.colorOp = 1 + r.below(26);
        st.alphaOp = 1 + r.below(26);
        // Six bits: four select the source, including values Direct3D 8 does not define, and two
        // are the complement and alpha-replicate modifiers.
        st.colorArg1 = r.below(64);
        st.colorArg2 = r.below(64);
        st.alphaArg1 = r.below(64);
        st.alphaArg2 = r.below(64);
        st.addressU = 1 + r.below(5);
        st.addressV = 1 + r.below(5);
        st.borderColor = r.u32();
        st.magFilter = r.below(3);
        st.minFilter = r.below(3);
        st.mipFilter = r.below(3);
        // Can lie beyond the last level of a short chain.
        st.maxMipLevel = r.below(5);
        // Declared outside the if so that the texture is still alive at the draw.
        std::unique_ptr<RandomTexture> tex;
        if (r.chance(70)) {
            tex = std::make_unique<RandomTexture>(r);
            call.texture = &tex->texture;
        }
        // Independent of zEnable, so depth testing may be on with an empty depth buffer.
        if (r.chance(10)) call.depth = {};
        raster::draw(call);
        ASSERT_TRUE(t.bordersIntact());
    }
}

}  // namespace
}  // namespace rastertest
