// dxDevice8.h: the render device: one Direct3D device with the frame's clear colour, camera
// and projection; clears, presents, loads textures, uploads and draws vertex batches.
// Needs: a Direct3D 8 device, D3DX 8 (matrices, D3DXCreateTextureFromFileExA), the batches.
//   [X] members in this order: device, red, green, blue, a spare word, projection matrix,
//       view matrix, look-at point (the origin, never changed), eye point
//   [X] Clear: whole viewport, TARGET (| ZBUFFER when asked), 0xFF000000 | low 8 bits of
//       red, green, blue, depth 1.0, stencil 0; S_OK whatever the device says
//   [X] Present(null, null, null, null): a failure becomes E_FAIL, anything else is returned
//   [X] SetProjection(near, far, aspect, fovY) -> PerspectiveFovLH(fovY, aspect, near, far)
//   [X] SetCamera(x, y, z): eye, up (0, 1, 0), LookAtLH; returns SetTransform(VIEW)'s result
//   [X] LoadTexture: 256 x 256, all mip levels, dynamic, format from the file, default pool
//       and filters, no colour key; null when the library fails
//   [X] CreateBuffer: Build, a default-pool vertex buffer of vertex count x stride bytes,
//       Lock/copy/Unlock, hand it to the batch, ClearDirty
//   [X] Draw: stream, vertex format, lighting off, world transform (then ResetWorld), one scene,
//       stage 0 = texture colour, and per primitive fill, cull, texture and DrawPrimitive
//   [X] DRAW_WIRE draws every primitive in wireframe with no texture; culling still follows
//       the primitive's flags
//   [X] without a device every operation but SetClearColor returns E_FAIL (LoadTexture null)
//       and calls nothing
//   [X] a vertex buffer made but not filled is released; a batch's earlier buffer is released
//       once the new one has been handed over
//   [X] every device result is read only where it decides the operation's own result
//   [X] CreateBuffer: -1 from Build -> E_FAIL with no device call; CreateVertexBuffer(n, 0,
//       FVF, DEFAULT) and Lock(0, n, &p, 0) tested; Unlock not read
//   [X] Draw order: SetStreamSource, SetVertexShader (both tested), lighting off, world
//       transform then ResetWorld, BeginScene (tested), three stage-0 states, per primitive
//       fill, cull (NONE, then CW, then CCW as the flags say), texture, DRAW_WIRE override,
//       DrawPrimitive; EndScene (tested)
//   [X] quads draw as a strip of 2 from start vertex s (s += 4), triangles as a list of 1
//       (s += 3)
//
// Ownership: the object owns its device (one reference, released by the destructor), the
// caller of LoadTexture owns the texture, and the device layer hands each batch its buffer.
#pragma once

#include <d3d8.h>
#include <d3dx8.h>
#include "batch/dxBufferColor8.h"
#include "batch/dxBufferTextura.h"

// Draw's mode: every primitive untextured and in wireframe. Any other value follows each
// primitive's flags.
constexpr INT DRAW_WIRE = 2;

class dxDevice8 {
public:
    dxDevice8();
    ~dxDevice8();
    dxDevice8(const dxDevice8&) = delete;
    dxDevice8& operator=(const dxDevice8&) = delete;

    IDirect3DDevice8* GetDevice() const { return device_; }
    // Stores device unchanged; takes over the creator's reference and releases no earlier one.
    void SetDevice(IDirect3DDevice8* device) { device_ = device; }

    // Stored unchanged; only the low 8 bits of each are used. S_OK.
    HRESULT SetClearColor(INT r, INT g, INT b);
    HRESULT Clear(bool clearDepth);
    HRESULT Present();
    HRESULT SetProjection(float nearZ, float farZ, float aspect, float fovY);
    HRESULT SetCamera(float x, float y, float z);
    // A new texture the caller owns, or null.
    IDirect3DTexture8* LoadTexture(const char* fileName);

    HRESULT CreateBuffer(dxBufferColor8* batch);
    HRESULT Draw(dxBufferTextura* batch, INT mode);

    // What the frame state holds, for inspection.
    const D3DXMATRIX& GetProjection() const { return projection_; }
    const D3DXMATRIX& GetView() const { return view_; }
    const D3DXVECTOR3& GetLookAt() const { return lookAt_; }
    const D3DXVECTOR3& GetEye() const { return eye_; }
    // The packed clear colour Clear uses: 0xFF000000 | (red & 0xFF) << 16 | ...
    D3DCOLOR GetClearColor() const;

private:
    IDirect3DDevice8* device_;
    INT red_;
    INT green_;
    INT blue_;
    [[maybe_unused]] DWORD spareWord_;  // kept for the layout, never read
    D3DXMATRIX projection_;
    D3DXMATRIX view_;
    D3DXVECTOR3 lookAt_;
    D3DXVECTOR3 eye_;
};
