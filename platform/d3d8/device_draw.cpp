// device_draw.cpp: scenes, Clear, DrawPrimitive and Present.
// Needs: the window seam (window::Window) to present through.
// How: updateDerived brings the DrawCall up to date for the marked parts and rebuilds the
// matching PreparedDraw parts; DrawPrimitive records into frame_, Present renders it onto the
// window.
#include <algorithm>

#include "platform/d3d8/device.h"
#include "platform/window/window.h"

namespace d3d8 {
namespace {

// Vertices that count primitives of a type read (count > 0, type a D3DPT_*).
uint64_t verticesRead(D3DPRIMITIVETYPE type, UINT count) {
    switch (type) {
        case D3DPT_POINTLIST: return count;
        case D3DPT_LINELIST: return 2 * uint64_t{count};
        case D3DPT_LINESTRIP: return uint64_t{count} + 1;
        case D3DPT_TRIANGLELIST: return 3 * uint64_t{count};
        default: return uint64_t{count} + 2;  // strips and fans
    }
}

raster::Viewport toRaster(const D3DVIEWPORT8& v) {
    return {static_cast<int>(v.X),
            static_cast<int>(v.Y),
            static_cast<int>(v.Width),
            static_cast<int>(v.Height),
            v.MinZ,
            v.MaxZ};
}

}  // namespace

HRESULT Device::BeginScene() {
    if (inScene_) return fail(Err::NestedBeginScene);
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!inScene_) return fail(Err::EndWithoutBegin);
    inScene_ = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                      DWORD /*Stencil: there is no stencil buffer*/) {
    constexpr DWORD kKnown = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    if (Count > 0 && !pRects) return fail(Err::NullClearRects);
    if (Flags == 0 || (Flags & ~kKnown)) return fail(Err::BadClearFlags);
    if (Flags & D3DCLEAR_STENCIL) return fail(Err::NoStencil);
    if (Flags & D3DCLEAR_ZBUFFER) {
        if (depthBits_.empty()) return fail(Err::NoDepthBuffer);
        if (!(Z >= 0.0f && Z <= 1.0f)) return fail(Err::BadClearZ);  // NaN too
    }
    if (targetsLocked()) return fail(Err::TargetLocked);
    // Noted in the deferred frame: each band's thread clears its own rows when it draws.
    frame_.addClear((Flags & D3DCLEAR_TARGET) != 0, (Flags & D3DCLEAR_ZBUFFER) != 0,
                    toRaster(viewport_), Count > 0 ? pRects : nullptr, Count, Color, Z);
    return D3D_OK;
}

uint32_t Device::updateDerived() {
    uint32_t parts = 0;
    if (dirty_ & kDirtyTransforms) parts |= raster::kPrepareTransforms;
    if (dirty_ & kDirtyViewport) parts |= raster::kPrepareViewport;
    if (dirty_ & (kDirtyRenderStates | kDirtyStage0 | kDirtyTexture))
        parts |= raster::kPrepareStates;
    if (dirty_ & kDirtyTargets) parts |= raster::kPrepareAll;
    if (dirty_ & kDirtyTransforms) {
        call_.world = world_[0];
        call_.view = view_;
        call_.projection = projection_;
    }
    if (dirty_ & kDirtyViewport) call_.viewport = toRaster(viewport_);
    if (dirty_ & kDirtyRenderStates) {
        const DWORD* rs = renderStates_;
        raster::RenderState& s = call_.state;
        s.fillMode = rs[D3DRS_FILLMODE];
        s.cullMode = rs[D3DRS_CULLMODE];
        s.shadeMode = rs[D3DRS_SHADEMODE];
        s.zEnable = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
        s.zFunc = rs[D3DRS_ZFUNC];
        s.zWrite = rs[D3DRS_ZWRITEENABLE] != FALSE;
        s.lastPixel = rs[D3DRS_LASTPIXEL] != FALSE;
        s.clipping = rs[D3DRS_CLIPPING] != FALSE;
        s.lighting = rs[D3DRS_LIGHTING] != FALSE;
        s.alphaBlend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
        s.srcBlend = rs[D3DRS_SRCBLEND];
        s.destBlend = rs[D3DRS_DESTBLEND];
        s.blendOp = rs[D3DRS_BLENDOP];
        s.colorWriteEnable = rs[D3DRS_COLORWRITEENABLE];
        s.alphaTest = rs[D3DRS_ALPHATESTENABLE] != FALSE;
        s.alphaFunc = rs[D3DRS_ALPHAFUNC];
        s.alphaRef = rs[D3DRS_ALPHAREF];
        s.textureFactor = rs[D3DRS_TEXTUREFACTOR];
        s.ambient = rs[D3DRS_AMBIENT];
    }
    if (dirty_ & kDirtyStage0) {
        const DWORD* ts = stageStates_[0];
        raster::StageState& s = call_.stage0;
        s.colorOp = ts[D3DTSS_COLOROP];
        s.colorArg1 = ts[D3DTSS_COLORARG1];
        s.colorArg2 = ts[D3DTSS_COLORARG2];
        s.alphaOp = ts[D3DTSS_ALPHAOP];
        s.alphaArg1 = ts[D3DTSS_ALPHAARG1];
        s.alphaArg2 = ts[D3DTSS_ALPHAARG2];
        s.addressU = ts[D3DTSS_ADDRESSU];
        s.addressV = ts[D3DTSS_ADDRESSV];
        s.borderColor = ts[D3DTSS_BORDERCOLOR];
        s.magFilter = ts[D3DTSS_MAGFILTER];
        s.minFilter = ts[D3DTSS_MINFILTER];
        s.mipFilter = ts[D3DTSS_MIPFILTER];
        s.maxMipLevel = ts[D3DTSS_MAXMIPLEVEL];
        s.mipMapLodBias = ts[D3DTSS_MIPMAPLODBIAS];
        s.colorArg0 = ts[D3DTSS_COLORARG0];
        s.alphaArg0 = ts[D3DTSS_ALPHAARG0];
        s.texCoordIndex = ts[D3DTSS_TEXCOORDINDEX];
    }
    if (dirty_ & kDirtyTexture)
        call_.texture = textures_[0] ? &textures_[0]->rasterTexture() : nullptr;
    if (dirty_ & kDirtyTargets) {
        call_.color = colorBuffer();
        call_.depth = depthBuffer();
    }
    dirty_ = 0;
    return parts;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                              UINT PrimitiveCount) {
    if (!inScene_) return fail(Err::DrawOutsideScene);
    if (PrimitiveType < D3DPT_POINTLIST || PrimitiveType > D3DPT_TRIANGLEFAN)
        return fail(Err::BadPrimitiveType);
    if (PrimitiveCount == 0) return fail(Err::NoPrimitives);
    if (fvf_ == 0) return fail(Err::NoVertexFormat);
    if (!stream_) return fail(Err::NoStream);
    if (stream_->locked()) return fail(Err::StreamLocked);
    const UINT vertexSize = vertexSize_;
    if (stride_ < vertexSize) return fail(Err::StrideTooSmall);
    // The last vertex read is StartVertex + n - 1 (below 2^35). Past the buffer's byte count it
    // cannot fit (stride >= 12); below it (at most 2^28), index * stride fits in 64 bits.
    const uint64_t last = uint64_t{StartVertex} + verticesRead(PrimitiveType, PrimitiveCount) - 1;
    if (last >= stream_->size() || last * stride_ + vertexSize > stream_->size())
        return fail(Err::VerticesOutsideBuffer);
    if (textures_[0] && textures_[0]->anyLevelLocked()) return fail(Err::TextureLocked);
    if (targetsLocked()) return fail(Err::TargetLocked);

    uint32_t parts = updateDerived();
    if (call_.stride != stride_ || call_.fvf != fvf_) parts |= raster::kPrepareLayout;
    call_.type = PrimitiveType;
    call_.primitiveCount = PrimitiveCount;
    call_.vertices = stream_->data() + uint64_t{StartVertex} * stride_;
    call_.stride = stride_;
    call_.fvf = fvf_;
    if (parts) raster::prepareDraw(call_, parts, prepared_);

    // Recorded now with its vertices fetched (so the stream may be locked again at once), set up
    // and drawn with the frame; the texture is read then, so it is held until then.
    Texture* texture = textures_[0];
    if (texture && prepared_.drawable &&
        std::find(pendingTextures_.begin(), pendingTextures_.end(), texture) ==
            pendingTextures_.end()) {
        texture->bind();
        pendingTextures_.push_back(texture);
    }
    frame_.addDraw(call_, prepared_);
    return D3D_OK;
}

HRESULT Device::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                        const RGNDATA* pDirtyRegion) {
    if (pSourceRect || pDestRect || pDirtyRegion) return fail(Err::PresentRectsNeedCopy);
    window::Window* target =
        window::Window::fromHandle(hDestWindowOverride ? hDestWindowOverride : window_);
    if (!target)
        return fail(hDestWindowOverride ? Err::PresentOverrideNotWindow : Err::PresentWindowGone);
    if (color_.locked) return fail(Err::TargetLocked);
    const window::Size size = target->clientSize();
    if (target->minimized() || size.width <= 0 || size.height <= 0) {
        finishDraws();  // nothing shown, but the back buffer holds the frame
        return D3D_OK;
    }
    window::Surface frame;
    if (!target->beginFrame(frame)) {
        finishDraws();
        return D3D_OK;
    }
    if (frame.pixels && frame.width > 0 && frame.height > 0 && frame.pitch >= frame.width) {
        const raster::ColorBuffer dst{frame.pixels, frame.width, frame.height, frame.pitch};
        if (frame.width == static_cast<int>(color_.width) &&
            frame.height == static_cast<int>(color_.height)) {
            // Each band's thread draws its rows, then copies them while they are in cache.
            frame_.render(&dst);
            finishDraws();
        } else {
            finishDraws();
            raster::present(colorBuffer(), dst);
        }
    } else {
        finishDraws();
    }
    target->endFrame();
    return D3D_OK;
}

}  // namespace d3d8
