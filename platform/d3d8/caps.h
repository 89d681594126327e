// caps.h: what the software device can do, as D3DCAPS8 and as the formats it makes resources in.
// Needs: nothing beyond the Direct3D 8 declarations. Implemented in caps.cpp; answered by
// IDirect3D8 (GetDeviceCaps, CheckDeviceFormat) and by the device (GetDeviceCaps).
//   [X] one table of capabilities, true of every device the layer makes (HAL, adapter 0)
//   [X] a format check for textures, render targets and depth buffers on a display format
//       (X8R8G8B8, R5G6B5, X1R5G5B5)
//   [X] the caps say what the rasterizer draws and nothing more: they are built from its one
//       table (raster/supported.h), each field it names holding exactly the bits of its YES
//       rows, and the counts (stages, coordinate sets, point size, anisotropy, clip planes)
//       from its kLimits
//   [X] on X8R8G8B8, R5G6B5 and X1R5G5B5 displays: texture formats as CreateTexture makes them
//       (texture.h: the 32-bit, 16-bit and 8-bit formats and DXT1..DXT5); render target the
//       display's format (the back buffer); depth D16; nothing on others
#pragma once

#include <d3d8.h>

namespace d3d8 {

// The capabilities of the layer's device: every bit set is honoured by the rasterizer; a state
// whose bit is clear is accepted by SetRenderState / SetTextureStageState but not drawn.
D3DCAPS8 deviceCaps();

// Whether a resource of `type` with `usage` (0, D3DUSAGE_RENDERTARGET, D3DUSAGE_DEPTHSTENCIL,
// possibly with D3DUSAGE_DYNAMIC) can be made in `format` on a desktop of `displayFormat`.
bool formatSupported(D3DFORMAT displayFormat, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format);

}  // namespace d3d8
