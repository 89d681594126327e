// fake_runtime.cpp: the recording Direct3DCreate8 and D3DXCreateTextureFromFileExA.
// Needs: fake_runtime.h.
#include "tests/dx/support/fake_runtime.h"

namespace fakes {

// The static is built on first use, so it's ready even for a call made during static
// initialisation. Tests and the replaced function share this one object.
Direct3DCreate8Fake& direct3DCreate8() {
    static Direct3DCreate8Fake fake;
    return fake;
}

TextureLoaderFake& textureLoader() {
    static TextureLoaderFake fake;
    return fake;
}

void reset() {
    // Assigning over the object keeps its address, so references a test already holds stay valid.
    direct3DCreate8() = Direct3DCreate8Fake{};
    textureLoader() = TextureLoaderFake{};
}

}  // namespace fakes

IDirect3D8* WINAPI Direct3DCreate8(UINT SDKVersion) {
    fakes::direct3DCreate8().versions.push_back(SDKVersion);
    return fakes::direct3DCreate8().result;
}

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width,
                                            UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                            DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE8* ppTexture) {
    fakes::TextureLoaderFake& fake = fakes::textureLoader();
    // The text is copied because the caller's buffer may not outlive the call. A null name gives
    // an empty fileText, and fileName still tells it from "".
    fake.calls.push_back({pDevice, pSrcFile, pSrcFile ? pSrcFile : "", Width, Height, MipLevels,
                          Usage, Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo, pPalette,
                          ppTexture, ppTexture ? *ppTexture : nullptr});
    // Must follow the recording, or outOnEntry would hold the new texture.
    if (ppTexture) *ppTexture = fake.texture;
    return fake.result;
}
