// load_args.h: the arguments of D3DXCreateTextureFromFileExA after the file name, for the loader
// tests on the fake device and on the software device.
// Needs: d3dx8.h.
#pragma once

#include "d3dx8.h"

namespace loadargs {

// The defaults take everything from the file.
struct Args {
    UINT width = D3DX_DEFAULT;
    UINT height = D3DX_DEFAULT;
    UINT mipLevels = D3DX_DEFAULT;
    DWORD usage = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_MANAGED;
    DWORD filter = D3DX_DEFAULT;
    DWORD mipFilter = D3DX_DEFAULT;
    D3DCOLOR colorKey = 0;
};

}  // namespace loadargs
