// vertex_format.h: sizes of flexible vertex formats (FVF codes).
// Needs: nothing beyond the Direct3D 8 declarations. Implemented in vertex_format.cpp.
//   [X] position: XYZ (12 bytes), XYZRHW (16), XYZB1..XYZB5 (12 + 4 per blend weight)
//   [X] NORMAL 12, PSIZE 4, DIFFUSE 4, SPECULAR 4 bytes
//   [X] up to 8 texture coordinate sets of 1 to 4 floats (D3DFVF_TEXCOORDSIZEn bits)
//   [X] invalid codes refused: no position, the reserved bit, unknown bits, more than 8 sets,
//       size bits for sets the code does not have, LASTBETA_UBYTE4 without blend weights
//   [X] the layout order of the FVF pages: position, blend weights, normal, point size,
//       diffuse, specular, texture coordinate sets
#pragma once

#include <d3d8.h>

namespace d3d8 {

// Bytes of one vertex of the format, or 0 when fvf is not a valid vertex format.
UINT fvfSize(DWORD fvf);

// The fixed-function formats the device draws: D3DFVF_XYZ with optional DIFFUSE and TEX0..TEX8,
// every coordinate set of two floats.
bool isDrawableFvf(DWORD fvf);

}  // namespace d3d8
