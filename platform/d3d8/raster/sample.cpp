// sample.cpp: texture sampling of stage 0: linear filter, mip level choice, the per-draw view.
// Needs: nothing beyond its header.
// How: the level and filter chosen from LOD, the linear filter, and the level blend for MIPFILTER
// LINEAR; point sampling stays inline in sample.h.
#include "platform/d3d8/raster/sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace raster {
namespace {

// a + (b - a) * w / 256 per channel, w in [0, 256].
uint32_t lerpColor(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xff),
                  cb = static_cast<int>((b >> shift) & 0xff);
        const int c = ca + (((cb - ca) * static_cast<int>(w) + 128) >> 8);
        out |= static_cast<uint32_t>(c) << shift;
    }
    return out;
}

uint32_t sampleLevel(const TextureView& tex, const TextureLevel& level, double s, double t,
                     uint32_t filter) {
    return filter == D3DTEXF_LINEAR ? sampleLinear(tex, level, s, t)
                                    : samplePoint(tex, level, s, t);
}

}  // namespace

TextureView textureViewFor(const Texture* texture, const StageState& stage) {
    TextureView v;
    if (!texture || !texture->levels || texture->levelCount <= 0) return v;
    const TextureLevel& top = texture->levels[0];
    if (!top.texels || top.width <= 0 || top.height <= 0) return v;
    v.levels = texture->levels;
    v.levelCount = texture->levelCount;
    v.alphaOr = texture->hasAlpha ? 0u : 0xff000000u;
    v.addressU = stage.addressU;
    v.addressV = stage.addressV;
    v.border = stage.borderColor;
    v.magFilter = stage.magFilter;
    v.minFilter = stage.minFilter;
    v.mipFilter = stage.mipFilter;
    float bias;
    std::memcpy(&bias, &stage.mipMapLodBias, sizeof bias);
    v.lodBias = std::isfinite(bias) ? bias : 0.0;
    v.firstLevel = static_cast<int>(
        std::min<uint32_t>(stage.maxMipLevel, static_cast<uint32_t>(v.levelCount - 1)));
    // Only a valid chain below level 0 can be used for mipmapping.
    for (int i = 1; i < v.levelCount; ++i)
        if (!v.levels[i].texels || v.levels[i].width <= 0 || v.levels[i].height <= 0) {
            v.levelCount = i;
            v.firstLevel = std::min(v.firstLevel, i - 1);
            break;
        }
    v.needsLod = v.minFilter != v.magFilter || (v.mipFilter != D3DTEXF_NONE && v.levelCount > 1);
    return v;
}

uint32_t sampleLinear(const TextureView& tex, const TextureLevel& level, double s, double t) {
    // Weights in 1/256 texel; the texel left of (above) the sample point is floor(s - 0.5).
    const int64_t fs = roundClamped((s - 0.5) * 256.0, -kTexelLimit, kTexelLimit);
    const int64_t ft = roundClamped((t - 0.5) * 256.0, -kTexelLimit, kTexelLimit);
    const int64_t i = fs >> 8, j = ft >> 8;
    const uint32_t ws = static_cast<uint32_t>(fs & 255), wt = static_cast<uint32_t>(ft & 255);
    const uint32_t top =
        lerpColor(fetchTexel(tex, level, i, j), fetchTexel(tex, level, i + 1, j), ws);
    const uint32_t bottom =
        lerpColor(fetchTexel(tex, level, i, j + 1), fetchTexel(tex, level, i + 1, j + 1), ws);
    return lerpColor(top, bottom, wt);
}

uint32_t sampleTexture(const TextureView& tex, double s, double t, double lod) {
    const TextureLevel& top = tex.levels[0];
    lod += tex.lodBias;
    const bool minifying = tex.needsLod && lod > 0.0;  // false for NaN
    const uint32_t filter = minifying ? tex.minFilter : tex.magFilter;
    if (!tex.needsLod || tex.mipFilter == D3DTEXF_NONE || tex.levelCount <= 1)
        return sampleLevel(tex, top, s, t, filter);

    // Mipmapped: level LOD, no finer than MAXMIPLEVEL and no coarser than the last level.
    const double maxLevel = tex.levelCount - 1;
    const double l =
        std::clamp(minifying ? lod : 0.0, static_cast<double>(tex.firstLevel), maxLevel);
    auto at = [&](int n) {
        const TextureLevel& lv = tex.levels[n];
        return sampleLevel(tex, lv, s * lv.width / top.width, t * lv.height / top.height, filter);
    };
    if (tex.mipFilter == D3DTEXF_LINEAR) {
        const int n = static_cast<int>(l);
        const uint32_t w = static_cast<uint32_t>((l - n) * 256.0 + 0.5);
        if (n + 1 > static_cast<int>(maxLevel) || w == 0) return at(n);
        return lerpColor(at(n), at(n + 1), w);
    }
    return at(static_cast<int>(l + 0.5));  // POINT: the nearest level
}

}  // namespace raster
