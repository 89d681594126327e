// texture.h: IDirect3DTexture8: a 32-bit texture with its mip chain, in system memory.
// Needs: com_object.h, surface.h, raster/raster.h. Implemented in texture.cpp.
//   [X] formats A8R8G8B8 and X8R8G8B8; sizes 1..4096, checked before anything is allocated
//   [X] Levels 0: the whole chain down to 1 x 1 (floor(log2(max(W, H))) + 1 levels); level i is
//       max(1, W >> i) x max(1, H >> i)
//   [X] usage 0 or DYNAMIC (DYNAMIC only in POOL_DEFAULT); pools DEFAULT, MANAGED, SYSTEMMEM
//   [X] GetLevelCount, GetLevelDesc, GetSurfaceLevel, LockRect / UnlockRect per level
//   [X] the texture holds a reference on its device while held from outside (com_object.h)
//   [ ] RENDERTARGET usage, other formats, cube and volume textures
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "com_object.h"
#include "raster/raster.h"
#include "surface.h"

namespace d3d8 {

class Texture final : public ComObject<IDirect3DTexture8, IUnknown, IDirect3DResource8,
                                       IDirect3DBaseTexture8, IDirect3DTexture8> {
public:
    // Validates the arguments (refusals kept on reporter, the device) and makes the texture.
    static HRESULT create(IDirect3DDevice8* device, Object& reporter, UINT width, UINT height,
                          UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** out);

    IDirect3DDevice8* device() const { return device_; }
    const raster::Texture& rasterTexture() const { return raster_; }
    bool anyLevelLocked() const;

    // IDirect3DResource8
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
    // IDirect3DBaseTexture8
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    // IDirect3DTexture8
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) override;
    HRESULT STDMETHODCALLTYPE LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                       DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT Level) override;

private:
    struct Level {
        std::vector<uint32_t> texels;
        Image image;
        Surface* surface = nullptr;  // cached, not owned: the surface clears it when freed
    };

    Texture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
            D3DFORMAT format, D3DPOOL pool);
    ~Texture() override = default;

    D3DSURFACE_DESC levelDesc(UINT level) const;

    IDirect3DDevice8* device_;
    DWORD usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    std::vector<Level> levels_;  // sized once; Image and surface slots never move
    std::vector<raster::TextureLevel> rasterLevels_;
    raster::Texture raster_;
};

// Levels of the full chain of a width x height texture: floor(log2(max(width, height))) + 1.
UINT fullChainLevels(UINT width, UINT height);

}  // namespace d3d8
