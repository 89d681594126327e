// vertex_format.cpp: sizes of flexible vertex formats.
// Needs: nothing beyond its header.
// How: one pass over the code in the layout order, adding each part's size; the first invalid
// bit found gives 0.
#include "platform/d3d8/vertex_format.h"

namespace d3d8 {
namespace {

constexpr DWORD kLastBetaUByte4 = 0x1000;  // the last blend weight is 4 bytes of indices
constexpr DWORD kReservedHigh = 0xe000;    // bits 13..15 (D3DFVF_RESERVED2)

}  // namespace

UINT fvfSize(DWORD fvf) {
    if (fvf & (D3DFVF_RESERVED0 | kReservedHigh)) return 0;
    UINT size = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == 0) return 0;
    if (position == D3DFVF_XYZ)
        size = 12;
    else if (position == D3DFVF_XYZRHW)
        size = 16;
    else
        size = 12 + 4 * ((position - D3DFVF_XYZRHW) / 2);  // XYZB1 (0x6) .. XYZB5 (0xe)
    const bool blended = position >= D3DFVF_XYZB1;
    if ((fvf & kLastBetaUByte4) && !blended) return 0;
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_PSIZE) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets > 8) return 0;
    for (DWORD i = 0; i < 8; ++i) {
        const DWORD code = (fvf >> (16 + 2 * i)) & 3;  // 0: 2 floats, 1: 3, 2: 4, 3: 1
        if (i >= sets) {
            if (code != 0) return 0;
            continue;
        }
        static constexpr UINT kFloats[4] = {2, 3, 4, 1};
        size += 4 * kFloats[code];
    }
    return size;
}

bool isDrawableFvf(DWORD fvf) {
    // XYZ, optionally DIFFUSE, and 0..8 texture coordinate sets of two floats (no size bits).
    constexpr DWORD kAllowed = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEXCOUNT_MASK;
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    return (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZ && (fvf & ~kAllowed) == 0 && sets <= 8;
}

}  // namespace d3d8
