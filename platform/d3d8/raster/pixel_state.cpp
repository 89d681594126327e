// pixel_state.cpp: the state of one draw, derived once from the DrawCall.
// Needs: the largest target side (clip.h, kMaxTargetSize) and the combiner's resolveStage.
// How: makePixelState works out the scissor from the viewport and the buffers, then depth use,
// fast-path eligibility and stage 0 as drawn.
#include "platform/d3d8/raster/pixel_state.h"

#include <algorithm>

#include "platform/d3d8/raster/clip.h"
#include "platform/d3d8/raster/combine.h"
#include "platform/d3d8/raster/single_precision.h"

namespace raster {
namespace {

// v & (v - 1) clears the lowest set bit, so 8 & 7 is 0 but 6 & 5 leaves 4. The v > 0 test comes
// first because 0 would otherwise pass.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

// Pass a freshly constructed ctx: depth, the two single scales and fastTexel are assigned on some
// paths only, so a reused one would keep the previous draw's values. After false, ctx may be
// partly filled.
bool makePixelState(const DrawCall& call, PixelState& ctx) {
    if (call.color.empty()) return false;
    const Viewport& vp = call.viewport;
    if (vp.width <= 0 || vp.height <= 0) return false;

    ctx.format = call.color.format;
    ctx.color = call.color.pixels;
    ctx.color16 = call.color.pixels16;
    ctx.colorPitch = call.color.pitch;
    Scissor& box = ctx.box;
    box.x0 = std::max(vp.x, 0);
    box.y0 = std::max(vp.y, 0);
    // Summed in 64 bits because x + width can exceed an int; the minimum fits one again.
    box.x1 = static_cast<int>(
        std::min<int64_t>({int64_t{vp.x} + vp.width, call.color.width, kMaxTargetSize}));
    box.y1 = static_cast<int>(
        std::min<int64_t>({int64_t{vp.y} + vp.height, call.color.height, kMaxTargetSize}));
    // Otherwise ctx.depth stays null, which turns off both test and write. A smaller depth buffer
    // narrows colour too: 640 against 800 columns gives x1 = 640.
    if (call.depth.values && call.state.zEnable) {
        ctx.depth = call.depth.values;
        ctx.depthPitch = call.depth.pitch;
        box.x1 = std::min(box.x1, call.depth.width);
        box.y1 = std::min(box.y1, call.depth.height);
    }
    // Tested after the depth cut, which can itself empty the box. A viewport at x = -50, 20 wide,
    // gives x0 = 0, x1 = -30 and ends here.
    if (box.empty()) return false;

    ctx.zFunc = call.state.zFunc;
    ctx.zWrite = call.state.zWrite;
    ctx.tex = textureViewFor(call.texture, call.stage0);
    ctx.stage = resolveStage(call.stage0, ctx.tex.levels != nullptr);
    ctx.tfactor = call.state.textureFactor;
    ctx.alphaTest = call.state.alphaTest;
    ctx.alphaFunc = call.state.alphaFunc;
    ctx.alphaRef = call.state.alphaRef;
    ctx.blend = call.state.alphaBlend;
    ctx.srcBlend = call.state.srcBlend;
    ctx.destBlend = call.state.destBlend;
    ctx.blendOp = call.state.blendOp;
    const uint32_t w = call.state.colorWriteEnable;
    // RED and BLUE alone give 0x00ff00ff.
    ctx.writeMask = (w & D3DCOLORWRITEENABLE_RED ? 0x00ff0000u : 0u) |
                    (w & D3DCOLORWRITEENABLE_GREEN ? 0x0000ff00u : 0u) |
                    (w & D3DCOLORWRITEENABLE_BLUE ? 0x000000ffu : 0u) |
                    (w & D3DCOLORWRITEENABLE_ALPHA ? 0xff000000u : 0u);
    ctx.fastWrites = ctx.format == D3DFMT_X8R8G8B8 && ctx.writeMask == 0xffffffffu;
    ctx.generalOnly = call.generalPathOnly;
    if (ctx.tex.levels && ctx.stage.colorOp != D3DTOP_DISABLE) {
        const StageState& st = ctx.stage;
        ctx.singleColorScale =
            static_cast<float>(singleModulateScale(st.colorOp, st.colorArg1, st.colorArg2));
        // DOTPRODUCT3 writes its result to alpha as well, so the alpha operation does not count
        // and its scale stays 0.
        if (st.colorOp != D3DTOP_DOTPRODUCT3 && st.alphaOp != D3DTOP_DISABLE)
            ctx.singleAlphaScale =
                static_cast<float>(singleModulateScale(st.alphaOp, st.alphaArg1, st.alphaArg2));
    }

    if (ctx.tex.levels) {
        const TextureLevel& top = ctx.tex.levels[0];
        ctx.fastTexel = !ctx.tex.needsLod && ctx.tex.magFilter != D3DTEXF_LINEAR &&
                        ctx.tex.addressU == D3DTADDRESS_WRAP &&
                        ctx.tex.addressV == D3DTADDRESS_WRAP && powerOfTwo(top.width) &&
                        powerOfTwo(top.height) && top.width <= (1 << 20) && top.height <= (1 << 20);
    }
    return true;
}

}  // namespace raster
