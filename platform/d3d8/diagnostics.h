// diagnostics.h: why the software Direct3D 8 device refused a call, and how many of its objects live.
// Needs: the one table of refusals (errors.def). Implemented in com_object.cpp.
//
// WHAT IT DOES
//   Every refusal of the layer has an id (d3d8::Err), a result code and a reason text, all from
//   errors.def. The layer prints nothing: the last refusal is kept on the object that refused
//   (the IDirect3D8 object for CreateDevice, the device for its methods, the resource for
//   Lock and the like) and also layer-wide, and tests read it here. liveObjects() counts the
//   layer's COM objects that have not been freed, so tests can check that Release frees.
//
// IT DOES NOT
//   reset the kept failure when a later call succeeds: read it right after the failing call.
//   It is not COM: these are plain functions for tests and tools.
#pragma once

#include <cstdint>

#include <d3d8.h>

namespace d3d8 {

enum class Err : uint16_t {
#define D3D8_ERROR(id, result, reason) id,
#include "platform/d3d8/errors.def"
#undef D3D8_ERROR
};

struct Failure {
    Err id = Err::None;
    const char* name = "None";  // the id as written in errors.def
    HRESULT result = S_OK;
    const char* reason = "no failure";
};

// The table row of an id.
Failure describe(Err id);

// The last refusal of this object, if it is one of this layer's objects; Err::None otherwise
// (null, a fake, or an object that never refused anything).
Failure lastFailure(IUnknown* object);

// The last refusal anywhere in the layer, including Direct3DCreate8's (which returns null).
Failure lastFailure();

// The layer's COM objects (Direct3D objects, devices, buffers, textures, surfaces) alive now.
long liveObjects();

}  // namespace d3d8
