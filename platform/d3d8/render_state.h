// render_state.h: which render and texture stage states exist, their starting values and legal values.
// Needs: nothing beyond the Direct3D 8 declarations. Implemented in render_state.cpp (one table per
// kind of state).
//   [X] every D3DRS_* and D3DTSS_* of d3d8.h, with the value a new device starts with
//   [X] ZENABLE starts TRUE only on a device with an automatic depth buffer
//   [X] stage 0 starts COLOROP MODULATE / ALPHAOP SELECTARG1, stages 1..7 DISABLE;
//       TEXCOORDINDEX starts as the stage number
//   [X] enumerated states accept only their enumeration's values; switches (BOOL) and free
//       values (colours, masks, floats as bits) accept anything
//   [X] SOFTWAREVERTEXPROCESSING starts TRUE on a device made with software vertex processing
//       (everything here is processed in software; the state only matters to mixed devices)
//   [ ] per-value checks of WRAPn bits, VERTEXBLEND modes and the patch orders (accepted as given)
#pragma once

#include <cstddef>

#include <d3d8.h>

namespace d3d8 {

constexpr size_t kRenderStateCount = 256;  // every D3DRS_* value is below this
constexpr size_t kStageCount = 8;          // texture stages 0..7
constexpr size_t kStageStateCount = 32;    // every D3DTSS_* value is below this

bool isRenderState(DWORD state);
bool isRenderStateValue(DWORD state, DWORD value);  // state must be a render state
// Writes every render state's starting value (unknown slots get 0).
void defaultRenderStates(DWORD (&values)[kRenderStateCount], bool autoDepthStencil,
                         bool softwareVertexProcessing);

bool isStageState(DWORD type);
bool isStageStateValue(DWORD type, DWORD value);  // type must be a stage state
void defaultStageStates(DWORD (&values)[kStageStateCount], DWORD stage);

}  // namespace d3d8
