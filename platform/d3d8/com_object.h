// com_object.h: reference counting, interface queries and kept failures for the layer's COM objects.
// Needs: the one table of refusals (errors.def). Implemented in com_object.cpp.
//   [X] AddRef and Release return the new count; the object frees itself at zero
//   [X] QueryInterface for IUnknown and every interface of the object's chain; AddRefs on success
//   [X] an object holds a reference on its owner (a device on its Direct3D object, a resource
//       on its device, a texture level on its texture) while anyone outside holds it
//   [X] bindings (a texture set on a stage, a buffer on a stream) count as references but do not
//       keep the owner alive, so a device holding its own resources is no reference cycle
//   [X] every refusal goes through fail(id): one table (errors.def), kept per object and layer-wide
//   [X] Release at zero outside references releases the owner last, after this object is done
//   [X] a Release with no outside reference left is ignored instead of freeing a bound object
//
// REFERENCES
//   refs_ counts every reference, bindings_ those held by a device's bindings. The outside
//   references are refs_ - bindings_. While that is above zero the object holds one reference on
//   its owner; when it falls to zero the owner is released (a device then frees itself even if
//   its resources are still bound, and frees them by unbinding them); an AddRef from zero (e.g.
//   GetTexture on a bound texture) takes the owner again. An object is deleted when refs_ is 0.
#pragma once

#include <cstdint>

#include <d3d8.h>
#include "platform/d3d8/diagnostics.h"

namespace d3d8 {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ULONG addRef();
    ULONG release();

    // A binding reference: taken by a device when the object is bound, dropped when unbound.
    void bind();
    void unbind();

    // Records the refusal (on this object and layer-wide) and returns its result code.
    HRESULT fail(Err id);
    Failure lastFailure() const { return describe(last_); }

protected:
    // owner: referenced while the object is held from outside; may be null.
    explicit Object(IUnknown* owner);
    virtual ~Object();

private:
    ULONG refs_ = 1;
    ULONG bindings_ = 0;
    IUnknown* owner_;
    Err last_ = Err::None;
};

// Records a refusal with no object to keep it on (Direct3DCreate8).
HRESULT failGlobal(Err id);

template <class I>
constexpr const IID& iidOf();
template <>
constexpr const IID& iidOf<IUnknown>() {
    return IID_IUnknown;
}
template <>
constexpr const IID& iidOf<IDirect3D8>() {
    return IID_IDirect3D8;
}
template <>
constexpr const IID& iidOf<IDirect3DDevice8>() {
    return IID_IDirect3DDevice8;
}
template <>
constexpr const IID& iidOf<IDirect3DResource8>() {
    return IID_IDirect3DResource8;
}
template <>
constexpr const IID& iidOf<IDirect3DBaseTexture8>() {
    return IID_IDirect3DBaseTexture8;
}
template <>
constexpr const IID& iidOf<IDirect3DTexture8>() {
    return IID_IDirect3DTexture8;
}
template <>
constexpr const IID& iidOf<IDirect3DSurface8>() {
    return IID_IDirect3DSurface8;
}
template <>
constexpr const IID& iidOf<IDirect3DVertexBuffer8>() {
    return IID_IDirect3DVertexBuffer8;
}

// A COM object implementing Interface; Chain lists the interfaces QueryInterface answers for,
// each a base of Interface (IUnknown first, Interface last).
template <class Interface, class... Chain>
class ComObject : public Interface, public Object {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObj) override {
        if (!ppvObj) return fail(Err::NullQueryOutput);
        *ppvObj = nullptr;
        Interface* self = this;
        ((riid == iidOf<Chain>() && !*ppvObj ? void(*ppvObj = static_cast<Chain*>(self)) : void()),
         ...);
        if (!*ppvObj) return fail(Err::NoInterface);
        addRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }

protected:
    explicit ComObject(IUnknown* owner) : Object(owner) {}
};

}  // namespace d3d8
