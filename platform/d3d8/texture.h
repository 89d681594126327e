// texture.h: IDirect3DTexture8: a texture with its mip chain, in system memory.
// Needs: the format library (formats/unpack.h) to decode levels for sampling, and the rasterizer's
// texture view (raster::Texture). Implemented in texture.cpp.
//   [X] formats A8R8G8B8 X8R8G8B8 R5G6B5 X1R5G5B5 A1R5G5B5 A4R4G4B4 A8 L8 A8L8 DXT1..DXT5;
//       sizes 1..4096 (DXT too), checked before anything is allocated
//   [X] Levels 0: the whole chain down to 1 x 1 (floor(log2(max(W, H))) + 1 levels); level i is
//       max(1, W >> i) x max(1, H >> i); a DXT level's storage is rounded up to whole 4 x 4 blocks
//   [X] usage 0 or DYNAMIC (DYNAMIC only in POOL_DEFAULT); pools DEFAULT, MANAGED, SYSTEMMEM
//   [X] GetLevelCount, GetLevelDesc, GetSurfaceLevel, LockRect / UnlockRect per level; Pitch and
//       Size count the level's own bytes (DXT: bytes per row of blocks, whole blocks)
//   [X] the rasterizer samples 0xAARRGGBB levels: A8R8G8B8 and X8R8G8B8 levels are sampled from
//       their own storage; every other format keeps a 32-bit copy of each level, decoded
//       (formats/unpack.h) when the texture is made and at every UnlockRect after a lock that
//       was not READONLY, over the locked rectangle
//   [X] raster::Texture::hasAlpha says whether the format stores alpha (DXT1 does: its
//       transparent texels)
//   [X] the texture holds a reference on its device while held from outside (com_object.h)
//   [X] every argument checked before allocation; a refused call leaves *ppTexture null
//   [X] storage starts as zero bytes (A8R8G8B8: transparent black), and the sampled copy of a
//       level in another format starts as those bytes decoded
//   [X] allocation failure: E_OUTOFMEMORY, nothing leaked
//   [ ] RENDERTARGET usage, palettes and other formats, cube and volume textures
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8/com_object.h"
#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/surface.h"

namespace d3d8 {

class Texture final : public ComObject<IDirect3DTexture8, IUnknown, IDirect3DResource8,
                                       IDirect3DBaseTexture8, IDirect3DTexture8>,
                      private ImageObserver {
public:
    // Validates the arguments (refusals kept on reporter, the device) and makes the texture.
    static HRESULT create(IDirect3DDevice8* device, Object& reporter, UINT width, UINT height,
                          UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** out);

    IDirect3DDevice8* device() const { return device_; }
    const raster::Texture& rasterTexture() const { return raster_; }
    bool anyLevelLocked() const;
    // Every level's locks finish this first (the device's deferred frame reads the texels).
    void setPendingDraws(PendingDraws* pending);

    // IDirect3DResource8
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
    // IDirect3DBaseTexture8
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    // IDirect3DTexture8
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT Level,
                                              IDirect3DSurface8** ppSurfaceLevel) override;
    HRESULT STDMETHODCALLTYPE LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                       DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT Level) override;

private:
    struct Level {
        std::vector<uint32_t> texels;  // the level in the texture's format (32-bit words)
        std::vector<uint32_t>
            sampled;  // formats other than A8R8G8B8 / X8R8G8B8: the texels as ARGB
        Image image;
        Surface* surface = nullptr;  // cached, not owned: the surface clears it when freed
    };

    Texture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
            D3DFORMAT format, D3DPOOL pool);
    ~Texture() override = default;

    D3DSURFACE_DESC levelDesc(UINT level) const;
    // Decodes the rectangle of a level into its sampled copy.
    void written(const Image& image, const RECT& rect) override;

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

// Whether CreateTexture makes textures of this format (the list above).
bool textureFormatSupported(D3DFORMAT format);

}  // namespace d3d8
