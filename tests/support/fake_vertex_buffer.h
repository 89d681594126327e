// fake_vertex_buffer.h: a vertex buffer that only counts references, for tests that check a
// holder neither takes nor drops one.
// Needs: d3d8.h.
//   [X] counts AddRef and Release
//   [ ] Lock, Unlock, GetDesc and the rest return E_NOTIMPL
#pragma once

#include "d3d8.h"

namespace fakes {

class FakeVertexBuffer final : public IDirect3DVertexBuffer8 {
public:
    int addRefs() const { return addRefs_; }
    int releases() const { return releases_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(1 + ++addRefs_ - releases_); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(1 + addRefs_ - ++releases_); }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT STDMETHODCALLTYPE Lock(UINT, UINT, BYTE** data, DWORD) override {
        if (data) *data = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Unlock() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC*) override { return E_NOTIMPL; }

private:
    int addRefs_ = 0;
    int releases_ = 0;
};

}  // namespace fakes
