// caps.h: what the software device can do, as D3DCAPS8 and as the formats it makes resources in.
// Needs: d3d8.h. Implemented in caps.cpp; answered by IDirect3D8 (GetDeviceCaps,
// CheckDeviceFormat) and by the device (GetDeviceCaps).
//   [X] one table of capabilities, true of every device the layer makes (HAL, adapter 0)
//   [X] a format check for textures, render targets and depth buffers on a display format
//       (X8R8G8B8, R5G6B5, X1R5G5B5)
#pragma once

#include "d3d8.h"

namespace d3d8 {

// The capabilities of the layer's device: every bit set is honoured by the rasterizer; a state
// whose bit is clear is accepted by SetRenderState / SetTextureStageState but not drawn.
D3DCAPS8 deviceCaps();

// Whether a resource of `type` with `usage` (0, D3DUSAGE_RENDERTARGET, D3DUSAGE_DEPTHSTENCIL,
// possibly with D3DUSAGE_DYNAMIC) can be made in `format` on a desktop of `displayFormat`.
bool formatSupported(D3DFORMAT displayFormat, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format);

}  // namespace d3d8
