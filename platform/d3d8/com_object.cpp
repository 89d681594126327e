// com_object.cpp: reference counts, the live-object count and the kept failures.
// Needs: nothing beyond its header.
// How: Release compares the outside references (refs_ - bindings_) before and after, and
// releases the owner as the last step, after this object is done with its own state. The
// live-object count is atomic and the layer-wide failure thread_local (see below).
#include "platform/d3d8/com_object.h"

#include <atomic>
#include <cstddef>

namespace d3d8 {
namespace {

// The layer's calls come from the application's threads, one at a time for each object (a
// device is never made multithreaded, and its pool's threads make, free and refuse nothing).
// Different objects may still be used on different threads at once (tests do): the last
// layer-wide refusal is kept per thread, and the live count, which every object's making and
// freeing changes, is atomic.
thread_local Err lastGlobal = Err::None;
std::atomic<long> live{0};

struct Row {
    Err id;
    const char* name;
    HRESULT result;
    const char* reason;
};

constexpr Row kTable[] = {
#define D3D8_ERROR(id, result, reason) {Err::id, #id, result, reason},
#include "platform/d3d8/errors.def"
#undef D3D8_ERROR
};

}  // namespace

Failure describe(Err id) {
    const auto index = static_cast<size_t>(id);
    if (index >= sizeof kTable / sizeof kTable[0]) return {};
    return {kTable[index].id, kTable[index].name, kTable[index].result, kTable[index].reason};
}

Failure lastFailure(IUnknown* object) {
    const Object* o = dynamic_cast<const Object*>(object);
    return o ? o->lastFailure() : Failure{};
}

Failure lastFailure() { return describe(lastGlobal); }

long liveObjects() { return live; }

HRESULT failGlobal(Err id) {
    lastGlobal = id;
    return describe(id).result;
}

Object::Object(IUnknown* owner) : owner_(owner) {
    if (owner_) owner_->AddRef();
    ++live;
}

Object::~Object() {
    // Still held from outside only when a derived constructor threw: give the owner back.
    if (refs_ > bindings_ && owner_) owner_->Release();
    --live;
}

ULONG Object::addRef() {
    if (refs_ == bindings_ && owner_) owner_->AddRef();  // first outside reference again
    return ++refs_;
}

ULONG Object::release() {
    if (refs_ == bindings_) return refs_;  // no outside reference to give back
    const ULONG n = --refs_;
    IUnknown* const owner = n == bindings_ ? owner_ : nullptr;
    if (n == 0) delete this;
    // Last: releasing the owner may free it, and a device frees what it still binds, this too.
    if (owner) owner->Release();
    return n;
}

void Object::bind() {
    ++refs_;
    ++bindings_;
}

void Object::unbind() {
    if (bindings_ == 0) return;
    --bindings_;
    if (--refs_ == 0) delete this;
}

HRESULT Object::fail(Err id) {
    last_ = id;
    return failGlobal(id);
}

}  // namespace d3d8
