// no_direct3d.cpp: a Direct3D 8 runtime that is not there: Direct3DCreate8 answers null and
// counts how often it was asked.
// Needs: d3d8.h.
#include <d3d8.h>

int direct3DCreateCalls = 0;

IDirect3D8* WINAPI Direct3DCreate8(UINT) {
    ++direct3DCreateCalls;
    return nullptr;
}
