// fake_runtime.h: stand-ins for the two free functions the Direct3D layer leaves to the final
// link, Direct3DCreate8 and D3DXCreateTextureFromFileExA. They record every call and return
// what the test set.
// Needs: d3dx8.h; fake_runtime.cpp, linked in place of the Direct3D and D3DX libraries.
//   [X] Direct3DCreate8: the versions passed; returns `result` (null unless set)
//   [X] D3DXCreateTextureFromFileExA: all fourteen arguments, and the out-pointer's value on
//       entry; writes `texture` into it and returns `result`
//   [X] reset() forgets the calls and restores the defaults (call it in SetUp)
#pragma once

#include <string>
#include <vector>

#include <d3dx8.h>

namespace fakes {

struct Direct3DCreate8Fake {
    std::vector<UINT> versions;  // one entry per call
    IDirect3D8* result = nullptr;
};

struct TextureLoadCall {
    LPDIRECT3DDEVICE8 device;
    LPCSTR fileName;  // the pointer as passed
    std::string fileText;
    UINT width;
    UINT height;
    UINT mipLevels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD filter;
    DWORD mipFilter;
    D3DCOLOR colorKey;
    D3DXIMAGE_INFO* srcInfo;
    PALETTEENTRY* palette;
    LPDIRECT3DTEXTURE8* out;
    LPDIRECT3DTEXTURE8 outOnEntry;  // what *out held when the call began
};

struct TextureLoaderFake {
    std::vector<TextureLoadCall> calls;
    IDirect3DTexture8* texture = nullptr;  // written into *ppTexture
    HRESULT result = D3D_OK;
};

Direct3DCreate8Fake& direct3DCreate8();
TextureLoaderFake& textureLoader();
void reset();

}  // namespace fakes
