// back_buffer.h: every pixel of a device's back buffer, or of any lockable surface, row by row,
// read through LockRect. Needs: d3d8.h ("tests/support/back_buffer.h").
//   [X] T is uint32_t for 32-bit formats, uint16_t for 16-bit ones; the pitch may exceed a row
//   [X] the surface's description and pitch go to *desc and *pitch when given
//   [X] a failing call is named with its result (Read::call, Read::result); the pixels are then
//       empty, and the surface is released and left unlocked whatever happens
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <d3d8.h>

namespace backbuffer {

// How a read went: call is null on success, else the method that failed.
struct Read {
    const char* call = nullptr;
    HRESULT result = D3D_OK;
    bool ok() const { return call == nullptr; }
};

template <class T>
Read readSurface(IDirect3DSurface8* surface, std::vector<T>& out, D3DSURFACE_DESC* desc = nullptr,
                 INT* pitch = nullptr) {
    out.clear();
    D3DSURFACE_DESC d{};
    if (const HRESULT hr = surface->GetDesc(&d); FAILED(hr))
        return {"IDirect3DSurface8::GetDesc", hr};
    if (desc) *desc = d;
    D3DLOCKED_RECT locked{};
    if (const HRESULT hr = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY); FAILED(hr))
        return {"IDirect3DSurface8::LockRect", hr};
    if (pitch) *pitch = locked.Pitch;
    out.resize(static_cast<size_t>(d.Width) * d.Height);
    for (UINT y = 0; y < d.Height; ++y)
        std::memcpy(
            &out[static_cast<size_t>(y) * d.Width],
            static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
            d.Width * sizeof(T));
    if (const HRESULT hr = surface->UnlockRect(); FAILED(hr)) {
        out.clear();
        return {"IDirect3DSurface8::UnlockRect", hr};
    }
    return {};
}

template <class T = uint32_t>
Read readBackBuffer(IDirect3DDevice8* device, std::vector<T>& out, D3DSURFACE_DESC* desc = nullptr,
                    INT* pitch = nullptr) {
    out.clear();
    IDirect3DSurface8* surface = nullptr;
    if (const HRESULT hr = device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface); FAILED(hr))
        return {"IDirect3DDevice8::GetBackBuffer", hr};
    const Read read = readSurface(surface, out, desc, pitch);
    surface->Release();
    return read;
}

}  // namespace backbuffer
