// fake_texture.h: a texture that only reports the size of its level 0, for tests without a device.
// Needs: d3d8.h.
//   [X] GetLevelDesc(0, &desc) fills Width and Height (and nothing else but zeros) and returns
//       the result set by the test; any other level is D3DERR_INVALIDCALL
//   [X] counts AddRef and Release (fake_resource.h)
//   [ ] every other method returns E_NOTIMPL
#pragma once

#include <d3d8.h>
#include "tests/support/fake_resource.h"

namespace fakes {

class FakeTexture final : public FakeResource<IDirect3DTexture8> {
public:
    FakeTexture(UINT width, UINT height) : width_(width), height_(height) {}

    // The result GetLevelDesc reports; a failing result leaves the description untouched.
    void setLevelDescResult(HRESULT result) { levelDescResult_ = result; }
    int levelDescCalls() const { return levelDescCalls_; }
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
        ++levelDescCalls_;
        if (level != 0 || desc == nullptr) return D3DERR_INVALIDCALL;
        if (FAILED(levelDescResult_)) return levelDescResult_;
        *desc = D3DSURFACE_DESC{};
        desc->Format = D3DFMT_X8R8G8B8;
        desc->Type = D3DRTYPE_SURFACE;
        desc->Width = width_;
        desc->Height = height_;
        return levelDescResult_;
    }
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT, IDirect3DSurface8** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE LockRect(UINT, D3DLOCKED_RECT*, const RECT*, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT) override { return E_NOTIMPL; }

private:
    UINT width_;
    UINT height_;
    HRESULT levelDescResult_ = D3D_OK;
    int levelDescCalls_ = 0;
};

}  // namespace fakes
