// vertex_buffer.h: IDirect3DVertexBuffer8: vertex data in system memory, with counted locks.
// Needs: nothing beyond the layer's COM objects. Implemented in vertex_buffer.cpp.
//   [X] Length > 0 and at least one vertex of a non-zero FVF; FVF 0 means no declared format
//   [X] usage WRITEONLY, DYNAMIC, SOFTWAREPROCESSING, DONOTCLIP; pools DEFAULT, MANAGED,
//       SYSTEMMEM; DYNAMIC not with MANAGED; at most 256 MiB, checked before allocating
//   [X] Lock(0, 0) locks all; Lock(offset, 0) from offset to the end; a range past the end fails
//   [X] locks nest and are counted: each Lock needs its Unlock, an Unlock without a Lock fails,
//       and the buffer counts as locked (no drawing from it) until the count is back at 0
//   [X] D3DLOCK_DISCARD and D3DLOCK_NOOVERWRITE only on DYNAMIC buffers; contents are kept
//   [X] the buffer holds a reference on its device while held from outside (com_object.h)
//   [X] every argument checked before allocation; a refused call leaves *ppVertexBuffer null
//   [X] offsets and sizes compared in 64 bits: no wrap-around
//   [X] contents start as zero bytes
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/com_object.h"

namespace d3d8 {

class VertexBuffer final : public ComObject<IDirect3DVertexBuffer8, IUnknown, IDirect3DResource8,
                                            IDirect3DVertexBuffer8> {
public:
    static HRESULT create(IDirect3DDevice8* device, Object& reporter, UINT length, DWORD usage,
                          DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** out);

    IDirect3DDevice8* device() const { return device_; }
    const uint8_t* data() const { return data_.data(); }
    UINT size() const { return static_cast<UINT>(data_.size()); }
    bool locked() const { return locks_ > 0; }

    // IDirect3DResource8
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    // IDirect3DVertexBuffer8
    HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData,
                                   DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE Unlock() override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

private:
    VertexBuffer(IDirect3DDevice8* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~VertexBuffer() override = default;

    IDirect3DDevice8* device_;
    DWORD usage_;
    DWORD fvf_;
    D3DPOOL pool_;
    UINT locks_ = 0;
    std::vector<uint8_t> data_;
};

}  // namespace d3d8
