// fake_resource.h: what every fake Direct3D resource does the same way, for tests without a
// device: references counted but never freeing anything, no interface to query, no device.
// Needs: d3d8.h.
//   [X] AddRef and Release counted (addRefs(), releases()) and answering 1 + the balance, so a
//       test can see that nobody took or dropped a reference
//   [X] QueryInterface and GetDevice return E_NOTIMPL and a null out pointer
#pragma once

#include <d3d8.h>

namespace fakes {

template <class Interface>
class FakeResource : public Interface {
public:
    int addRefs() const { return addRefs_; }
    int releases() const { return releases_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(1 + ++addRefs_ - releases_);
    }
    ULONG STDMETHODCALLTYPE Release() override {
        return static_cast<ULONG>(1 + addRefs_ - ++releases_);
    }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

private:
    int addRefs_ = 0;
    int releases_ = 0;
};

}  // namespace fakes
