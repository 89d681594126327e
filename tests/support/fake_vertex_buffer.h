// fake_vertex_buffer.h: a vertex buffer that only counts references, for tests that check a
// holder neither takes nor drops one.
// Needs: d3d8.h.
//   [X] counts AddRef and Release
//   [ ] Lock, Unlock, GetDesc and the rest return E_NOTIMPL
#pragma once

#include <d3d8.h>
#include "tests/support/fake_resource.h"

namespace fakes {

class FakeVertexBuffer final : public FakeResource<IDirect3DVertexBuffer8> {
public:
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT STDMETHODCALLTYPE Lock(UINT, UINT, BYTE** data, DWORD) override {
        if (data) *data = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Unlock() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC*) override { return E_NOTIMPL; }
};

}  // namespace fakes
