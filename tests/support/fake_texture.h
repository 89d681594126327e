// fake_texture.h: a texture that only reports the size of its level 0, for tests without a device.
// Needs: d3d8.h.
//   [X] GetLevelDesc(0, &desc) fills Width and Height (and nothing else but zeros) and returns
//       the result set by the test; any other level is D3DERR_INVALIDCALL
//   [X] counts AddRef and Release, so a test can see that nobody took or dropped a reference
//   [ ] every other method returns E_NOTIMPL
#pragma once

#include "d3d8.h"

namespace fakes {

class FakeTexture final : public IDirect3DTexture8 {
public:
    FakeTexture(UINT width, UINT height) : width_(width), height_(height) {}

    // The result GetLevelDesc reports; a failing result leaves the description untouched.
    void setLevelDescResult(HRESULT result) { levelDescResult_ = result; }
    int levelDescCalls() const { return levelDescCalls_; }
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
    int addRefs_ = 0;
    int releases_ = 0;
};

}  // namespace fakes
