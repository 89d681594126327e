// dxPrimitiveFlags.h: the bits of a primitive's flags word, as shapes, batches and Draw read it.
// Needs: nothing beyond our windows.h types (DWORD).
//   [X] PF_QUAD: four vertices drawn as a strip of two triangles; clear: three, one triangle
//   [X] PF_WIREFRAME, PF_CULL_CW, PF_CULL_CCW: fill and culling of the primitive
//   [X] PF_TEXTURED: the primitive is drawn with its own texture
// A shape's own word is what its creator gave it; the batch adds PF_QUAD for four-vertex
// shapes and PF_TEXTURED for textured ones and clears nothing.
#pragma once

#include <windows.h>

constexpr DWORD PF_QUAD = 0x01;
constexpr DWORD PF_WIREFRAME = 0x02;
constexpr DWORD PF_CULL_CW = 0x04;
constexpr DWORD PF_CULL_CCW = 0x08;
constexpr DWORD PF_TEXTURED = 0x10;
