// device_state.cpp: the device's transforms, viewport, render and stage states and bindings.
// Needs: the fixed-function vertex formats (vertex_format.h) SetVertexShader accepts, and
// their vertex sizes.
// How: each Set compares the new value with the stored one and, when it differs, stores it
// and sets the kDirty* bit of what it feeds; bindings go through binding references.
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/d3d8/device.h"
#include "platform/d3d8/vertex_format.h"

namespace d3d8 {

// Gives SetTransform and GetTransform one shared mapping from state number to stored matrix, so
// both accept exactly the same states. The ranges are checked before the subtraction that makes
// the index: D3DTS_TEXTURE0 is 16, so state 18 gives textureTransform_[2]. Null means the state
// has no slot, and the callers turn that into BadTransformState.
D3DMATRIX* Device::transformSlot(D3DTRANSFORMSTATETYPE state) {
    const auto s = static_cast<DWORD>(state);
    if (s == D3DTS_VIEW) return &view_;
    if (s == D3DTS_PROJECTION) return &projection_;
    if (s >= D3DTS_TEXTURE0 && s <= D3DTS_TEXTURE7) return &textureTransform_[s - D3DTS_TEXTURE0];
    if (s >= D3DTS_WORLD && s < D3DTS_WORLD + kWorldMatrices) return &world_[s - D3DTS_WORLD];
    return nullptr;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    D3DMATRIX* slot = transformSlot(State);
    if (!slot) return fail(Err::BadTransformState);
    if (!pMatrix) return fail(Err::NullPointer);
    // Must be worked out before the copy, after which the two would always match. Comparing bits
    // means 0.0 against -0.0 counts as a change, while a NaN with the same bits does not.
    const bool same = std::memcmp(slot, pMatrix, sizeof(D3DMATRIX)) == 0;  // bit for bit
    *slot = *pMatrix;
    // Only the view, the projection and the first world matrix raise the bit; texture transforms
    // and further world matrices are just stored for GetTransform.
    if (!same && (slot == &view_ || slot == &projection_ || slot == &world_[0]))
        dirty_ |= kDirtyTransforms;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
    const D3DMATRIX* slot = transformSlot(State);
    if (!slot) return fail(Err::BadTransformState);
    if (!pMatrix) return fail(Err::NullPointer);
    *pMatrix = *slot;
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* pViewport) {
    if (!pViewport) return fail(Err::NullPointer);
    const D3DVIEWPORT8& v = *pViewport;
    // The sums are made in 64 bits because X and Width are 32-bit: X = 4294967295 with Width = 2
    // would wrap to 1 and pass, but here gives 4294967297 and is refused. A viewport ending
    // exactly on the target's edge is accepted.
    if (uint64_t{v.X} + v.Width > color_.width || uint64_t{v.Y} + v.Height > color_.height)
        return fail(Err::ViewportOutsideTarget);
    const auto unit = [](float z) { return z >= 0.0f && z <= 1.0f; };  // false for NaN
    // Each depth is tested by itself, so MinZ 1 with MaxZ 0 is accepted.
    if (!unit(v.MinZ) || !unit(v.MaxZ)) return fail(Err::BadViewportDepth);
    viewport_ = v;
    // Raised on every accepted call, even when the viewport equals the stored one.
    dirty_ |= kDirtyViewport;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* pViewport) {
    if (!pViewport) return fail(Err::NullPointer);
    *pViewport = viewport_;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    const auto s = static_cast<DWORD>(State);
    // Has to come first: s indexes renderStates_ below, and the value check depends on which state
    // it is.
    if (!isRenderState(s)) return fail(Err::BadRenderState);
    if (!isRenderStateValue(s, Value)) return fail(Err::BadRenderStateValue);
    if (renderStates_[s] == Value) return D3D_OK;
    renderStates_[s] = Value;
    dirty_ |= kDirtyRenderStates;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    const auto s = static_cast<DWORD>(State);
    if (!isRenderState(s)) return fail(Err::BadRenderState);
    if (!pValue) return fail(Err::NullPointer);
    *pValue = renderStates_[s];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) {
    // The result is cleared before the stage is checked, so a bad stage leaves the caller with
    // null. A valid stage with nothing bound also gives null, but with D3D_OK.
    if (!ppTexture) return fail(Err::NullPointer);
    *ppTexture = nullptr;
    if (Stage >= kStageCount) return fail(Err::BadStage);
    if (Texture* texture = textures_[Stage]) {
        // The caller receives a reference of its own and must Release it.
        texture->AddRef();
        *ppTexture = texture;
    }
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) {
    if (Stage >= kStageCount) return fail(Err::BadStage);
    // The texture bound already: it passed the checks when it was bound, and nothing changes.
    if (pTexture && pTexture == static_cast<IDirect3DBaseTexture8*>(textures_[Stage]))
        return D3D_OK;
    Texture* texture = nullptr;
    if (pTexture) {
        // The cast turns away objects of another implementation, and the device test turns away
        // textures of another device. Both come before any change, so a refusal keeps the old
        // binding.
        texture = dynamic_cast<Texture*>(pTexture);
        if (!texture || texture->device() != this) return fail(Err::ForeignTexture);
        texture->bind();
    }
    // The stage already holds the new texture when the old one is unbound, so textures_ never
    // points at a texture whose last reference has just gone.
    Texture* old = std::exchange(textures_[Stage], texture);
    if (old) old->unbind();
    if (Stage == 0 && old != texture) dirty_ |= kDirtyTexture;  // null on null changes nothing
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
    if (Stage >= kStageCount) return fail(Err::BadStage);
    const auto t = static_cast<DWORD>(Type);
    if (!isStageState(t)) return fail(Err::BadStageState);
    if (!pValue) return fail(Err::NullPointer);
    *pValue = stageStates_[Stage][t];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    if (Stage >= kStageCount) return fail(Err::BadStage);
    const auto t = static_cast<DWORD>(Type);
    if (!isStageState(t)) return fail(Err::BadStageState);
    if (!isStageStateValue(t, Value)) return fail(Err::BadStageStateValue);
    if (stageStates_[Stage][t] == Value) return D3D_OK;
    stageStates_[Stage][t] = Value;
    // Other stages keep their values for GetTextureStageState without raising a bit.
    if (Stage == 0) dirty_ |= kDirtyStage0;
    return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD Handle) {
    if (!isDrawableFvf(Handle)) return fail(Err::BadVertexShader);
    fvf_ = Handle;
    // Kept in step with fvf_: both change together, or neither does when the handle is refused.
    vertexSize_ = fvfSize(Handle);
    return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* pHandle) {
    if (!pHandle) return fail(Err::NullPointer);
    *pHandle = fvf_;
    return D3D_OK;
}

// A null buffer unbinds the stream and still stores Stride. A refused call leaves both buffer and
// stride as they were.
HRESULT Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                                UINT Stride) {
    if (StreamNumber != 0) return fail(Err::BadStream);
    // The buffer bound already: it passed the checks when it was bound; only the stride is new.
    if (pStreamData && pStreamData == static_cast<IDirect3DVertexBuffer8*>(stream_)) {
        stride_ = Stride;
        return D3D_OK;
    }
    VertexBuffer* buffer = nullptr;
    if (pStreamData) {
        buffer = dynamic_cast<VertexBuffer*>(pStreamData);
        if (!buffer || buffer->device() != this) return fail(Err::ForeignVertexBuffer);
        buffer->bind();
    }
    // Same order as in SetTexture: the new buffer is bound and stored before the old one is let
    // go.
    if (VertexBuffer* old = std::exchange(stream_, buffer)) old->unbind();
    stride_ = Stride;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData,
                                UINT* pStride) {
    // Cleared ahead of the other checks, so a null pStride or a bad stream number also leaves the
    // caller's buffer pointer null; the stride is written only on success.
    if (ppStreamData) *ppStreamData = nullptr;
    if (!ppStreamData || !pStride) return fail(Err::NullPointer);
    if (StreamNumber != 0) return fail(Err::BadStream);
    if (stream_) {
        stream_->AddRef();
        *ppStreamData = stream_;
    }
    *pStride = stride_;
    return D3D_OK;
}

}  // namespace d3d8
