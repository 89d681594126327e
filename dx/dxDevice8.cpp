// dxDevice8.cpp: clear, present, camera, projection and texture loading on the device; the
// upload of a batch into a vertex buffer, and its drawing in one scene.
// Needs: nothing beyond its header.
// How: each operation is the sequence of device calls its header entry lists, checking only the
// results that decide its own; CreateBuffer copies the batch's vertex array into the locked buffer.
#include "dx/dxDevice8.h"

#include <cstring>

#include "shapes/dxPrimitiveFlags.h"

dxDevice8::dxDevice8()
    : device_(nullptr),
      red_(0),
      green_(0),
      blue_(0),
      spareWord_(0),
      lookAt_(0.0f, 0.0f, 0.0f),
      eye_(0.0f, 0.0f, 0.0f) {  // SetCamera writes it before it is used
    D3DXMatrixIdentity(&projection_);
    D3DXMatrixIdentity(&view_);
}

dxDevice8::~dxDevice8() {
    if (device_ != nullptr) device_->Release();
}

HRESULT dxDevice8::SetClearColor(INT r, INT g, INT b) {
    red_ = r;
    green_ = g;
    blue_ = b;
    return S_OK;
}

D3DCOLOR dxDevice8::GetClearColor() const {
    return 0xFF000000u | (static_cast<DWORD>(red_) & 0xFF) << 16 |
           (static_cast<DWORD>(green_) & 0xFF) << 8 | (static_cast<DWORD>(blue_) & 0xFF);
}

HRESULT dxDevice8::Clear(bool clearDepth) {
    if (device_ == nullptr) return E_FAIL;
    const DWORD flags = clearDepth ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER : D3DCLEAR_TARGET;
    device_->Clear(0, nullptr, flags, GetClearColor(), 1.0f, 0);  // whole viewport
    return S_OK;
}

HRESULT dxDevice8::Present() {
    if (device_ == nullptr) return E_FAIL;
    const HRESULT hr = device_->Present(nullptr, nullptr, nullptr, nullptr);
    return FAILED(hr) ? E_FAIL : hr;
}

HRESULT dxDevice8::SetProjection(float nearZ, float farZ, float aspect, float fovY) {
    if (device_ == nullptr) return E_FAIL;
    // The library's order differs from this operation's: field of view, aspect, near, far.
    D3DXMatrixPerspectiveFovLH(&projection_, fovY, aspect, nearZ, farZ);
    device_->SetTransform(D3DTS_PROJECTION, &projection_);
    return S_OK;
}

HRESULT dxDevice8::SetCamera(float x, float y, float z) {
    if (device_ == nullptr) return E_FAIL;
    eye_ = D3DXVECTOR3(x, y, z);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view_, &eye_, &lookAt_, &up);
    return device_->SetTransform(D3DTS_VIEW, &view_);
}

IDirect3DTexture8* dxDevice8::LoadTexture(const char* fileName) {
    if (device_ == nullptr || fileName == nullptr) return nullptr;
    IDirect3DTexture8* texture = nullptr;
    const HRESULT hr = D3DXCreateTextureFromFileExA(
        device_, fileName, 256, 256, D3DX_DEFAULT, D3DUSAGE_DYNAMIC, D3DFMT_UNKNOWN,
        D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture);
    if (FAILED(hr) && texture != nullptr) {
        // A failure that still handed out a texture: do not pass on what it made.
        texture->Release();
        texture = nullptr;
    }
    return texture;
}

HRESULT dxDevice8::CreateBuffer(dxBufferColor8* batch) {
    if (device_ == nullptr || batch == nullptr) return E_FAIL;
    if (batch->Build() == -1) return E_FAIL;  // nothing added since the last upload

    const UINT bytes = static_cast<UINT>(batch->GetVertexCount() * batch->GetStride());
    IDirect3DVertexBuffer8* buffer = nullptr;
    if (FAILED(device_->CreateVertexBuffer(bytes, 0, batch->GetFVF(), D3DPOOL_DEFAULT, &buffer)) ||
        buffer == nullptr)
        return E_FAIL;

    BYTE* data = nullptr;
    if (FAILED(buffer->Lock(0, bytes, &data, 0))) {
        buffer->Release();
        return E_FAIL;
    }
    if (data == nullptr) {  // a lock that gave no memory to write into
        buffer->Unlock();
        buffer->Release();
        return E_FAIL;
    }
    std::memcpy(data, batch->GetVertexData(), bytes);
    buffer->Unlock();

    IDirect3DVertexBuffer8* earlier = batch->GetVertexBuffer();
    batch->SetVertexBuffer(buffer);
    batch->ClearDirty();
    if (earlier != nullptr && earlier != buffer) earlier->Release();
    return S_OK;
}

HRESULT dxDevice8::Draw(dxBufferTextura* batch, INT mode) {
    if (batch == nullptr || device_ == nullptr) return E_FAIL;

    if (FAILED(device_->SetStreamSource(0, batch->GetVertexBuffer(),
                                        static_cast<UINT>(batch->GetStride()))))
        return E_FAIL;
    if (FAILED(device_->SetVertexShader(batch->GetFVF()))) return E_FAIL;
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);

    const D3DXMATRIX world = batch->GetWorld();  // applies to this draw only
    device_->SetTransform(D3DTS_WORLD, &world);
    batch->ResetWorld();

    const INT primitives = batch->GetTriangleCount() + batch->GetQuadCount();
    UINT start = 0;

    if (FAILED(device_->BeginScene())) return E_FAIL;

    // Stage 0 shows the texture's colour alone.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

    for (INT i = 0; i < primitives; ++i) {
        const DWORD flags = batch->GetPrimitiveFlags(i);

        device_->SetRenderState(D3DRS_FILLMODE,
                                flags & PF_WIREFRAME ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
        // Culling: none unless asked; with both bits, counter-clockwise culling is set last.
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        if (flags & PF_CULL_CW) device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        if (flags & PF_CULL_CCW) device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

        device_->SetTexture(0, flags & PF_TEXTURED ? batch->GetTexture(i) : nullptr);
        if (mode == DRAW_WIRE) {
            device_->SetTexture(0, nullptr);
            device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
        }

        if (flags & PF_QUAD) {
            device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, start, 2);
            start += 4;
        } else {
            device_->DrawPrimitive(D3DPT_TRIANGLELIST, start, 1);
            start += 3;
        }
    }

    return FAILED(device_->EndScene()) ? E_FAIL : S_OK;
}
