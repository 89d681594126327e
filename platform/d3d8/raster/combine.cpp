// combine.cpp: the once-per-triangle analysis of the stage-0 combiner.
// Needs: nothing beyond its header.
// How: resolveStage rewrites the operations that read a missing texture as DISABLE, once per
// draw; planCombine matches the resolved stage against the three simple shapes, per triangle.
#include "platform/d3d8/raster/combine.h"

namespace raster {
namespace {

struct Analysis {
    const StageState& st;
    uint32_t tfactor;
    bool hasTexture;
    bool diffuseConstant;
    uint32_t diffuse;

    uint32_t select(uint32_t arg) const { return arg & D3DTA_SELECTMASK; }
    bool readsTexture(uint32_t arg) const { return hasTexture && select(arg) == D3DTA_TEXTURE; }
    bool readsDiffuse(uint32_t arg) const {
        return !diffuseConstant && (select(arg) == D3DTA_DIFFUSE || select(arg) == D3DTA_CURRENT);
    }
    bool varies(uint32_t arg) const { return readsTexture(arg) || readsDiffuse(arg); }

    // The argument's value when it is the same at every pixel of the triangle.
    uint32_t constant(uint32_t arg) const {
        return packColor(combineArgument(arg, inputs()));  // never TEXTURE: varies() holds
    }
    // The triangle's one diffuse and TFACTOR, as the combiner reads them.
    CombineInputs inputs() const {
        CombineInputs in;
        in.diffuse = colorOf(diffuse);
        in.tfactor = tfactor;
        return in;
    }
    // mask: the channels that matter (0x00FFFFFF colour, 0xFF000000 alpha).
    bool white(uint32_t arg, uint32_t mask) const {
        return !varies(arg) && (constant(arg) & mask) == mask;
    }

    // Does the operation read anything that changes across the triangle?
    bool opVaries(uint32_t op, uint32_t a0, uint32_t a1, uint32_t a2) const {
        if (readsArg0(op) && varies(a0)) return true;
        if (op == D3DTOP_SELECTARG1) return varies(a1);
        if (op == D3DTOP_SELECTARG2) return varies(a2);
        if ((op == D3DTOP_BLENDDIFFUSEALPHA || op == D3DTOP_BLENDCURRENTALPHA) && !diffuseConstant)
            return true;
        if ((op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM) && hasTexture)
            return true;
        return varies(a1) || varies(a2);
    }

    // The result is exactly one argument kind, unmodified: `sel` is TEXTURE or DIFFUSE.
    bool passes(uint32_t op, uint32_t a1, uint32_t a2, uint32_t mask, bool texture) const {
        auto is = [&](uint32_t arg) {
            if (arg & (D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) return false;
            return texture ? readsTexture(arg) : readsDiffuse(arg);
        };
        if (op == D3DTOP_SELECTARG1) return is(a1);
        if (op == D3DTOP_SELECTARG2) return is(a2);
        if (op == D3DTOP_MODULATE)
            return (is(a1) && white(a2, mask)) || (is(a2) && white(a1, mask));
        return false;
    }
};

}  // namespace

bool readsTexture(uint32_t op, uint32_t arg0, uint32_t arg1, uint32_t arg2) {
    auto isTexture = [](uint32_t arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    if (op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM) return true;
    return (readsArg0(op) && isTexture(arg0)) || (readsArg1(op) && isTexture(arg1)) ||
           (readsArg2(op) && isTexture(arg2));
}

// Measured on a real Direct3D 8: with no texture, SELECTARG1, SELECTARG2, MODULATE, ADD,
// SUBTRACT, COMPLEMENT and MODULATE with TFACTOR of TEXTURE all give the diffuse colour: the
// stage is skipped, as DISABLE skips it, which also passes the diffuse alpha on. Not measured:
// the two operations that blend by the texture's alpha without naming TEXTURE as an argument;
// they read the texture all the same, so they are taken the same way.
StageState resolveStage(const StageState& stage, bool hasTexture) {
    StageState s = stage;
    if (hasTexture || s.colorOp == D3DTOP_DISABLE) return s;
    if (readsTexture(s.colorOp, s.colorArg0, s.colorArg1, s.colorArg2))
        s.colorOp = D3DTOP_DISABLE;
    else if (readsTexture(s.alphaOp, s.alphaArg0, s.alphaArg1, s.alphaArg2))
        s.alphaOp = D3DTOP_DISABLE;
    return s;
}

CombinePlan planCombine(const StageState& st, uint32_t tfactor, bool hasTexture, uint32_t alphaOr,
                        bool diffuseConstant, uint32_t diffuse) {
    const Analysis an{st, tfactor, hasTexture, diffuseConstant, diffuse};
    const bool colorOff = st.colorOp == D3DTOP_DISABLE;
    const bool alphaOff = colorOff || st.alphaOp == D3DTOP_DISABLE;
    const bool colorVaries =
        colorOff ? !diffuseConstant
                 : an.opVaries(st.colorOp, st.colorArg0, st.colorArg1, st.colorArg2);
    // DOTPRODUCT3 as the colour operation gives the alpha as well.
    const bool alphaVaries =
        st.colorOp == D3DTOP_DOTPRODUCT3 ? colorVaries
        : alphaOff                       ? !diffuseConstant
                   : an.opVaries(st.alphaOp, st.alphaArg0, st.alphaArg1, st.alphaArg2);

    CombinePlan plan;
    if (!colorVaries && !alphaVaries) {
        plan.kind = CombineKind::Constant;
        plan.value = packColor(combineStage0(st, an.inputs()));
        return plan;
    }
    if (!colorOff && an.passes(st.colorOp, st.colorArg1, st.colorArg2, 0x00ffffffu, true)) {
        if (!alphaOff && an.passes(st.alphaOp, st.alphaArg1, st.alphaArg2, 0xff000000u, true)) {
            plan.kind = CombineKind::TexelCopy;
            plan.andMask = 0xffffffffu;
            plan.orMask = alphaOr;
            return plan;
        }
        if (!alphaVaries) {
            plan.kind = CombineKind::TexelCopy;
            plan.andMask = 0x00ffffffu;
            plan.orMask = packColor(combineStage0(st, an.inputs())) & 0xff000000u;
            return plan;
        }
    }
    const bool colorDiffuse =
        colorOff || an.passes(st.colorOp, st.colorArg1, st.colorArg2, 0x00ffffffu, false);
    const bool alphaDiffuse =
        alphaOff || an.passes(st.alphaOp, st.alphaArg1, st.alphaArg2, 0xff000000u, false);
    if (colorDiffuse && alphaDiffuse) plan.kind = CombineKind::Gouraud;
    return plan;
}

}  // namespace raster
