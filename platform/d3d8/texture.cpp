// texture.cpp: creating textures, their level chains and level locks.
// Needs: texture.h.
//   [X] every argument checked before allocation; a refused call leaves *ppTexture null
//   [X] texels start as 0 (transparent black)
//   [X] allocation failure: E_OUTOFMEMORY, nothing leaked
#include "texture.h"

#include <new>

namespace d3d8 {
namespace {

constexpr UINT kMaxTextureSize = 4096;

}  // namespace

UINT fullChainLevels(UINT width, UINT height) {
    UINT largest = width > height ? width : height;
    UINT levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

HRESULT Texture::create(IDirect3DDevice8* device, Object& reporter, UINT width, UINT height,
                        UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** out) {
    if (!out) return reporter.fail(Err::NullPointer);
    *out = nullptr;
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize)
        return reporter.fail(Err::BadTextureSize);
    const UINT chain = fullChainLevels(width, height);
    if (levels > chain) return reporter.fail(Err::TooManyLevels);
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return reporter.fail(Err::BadTextureFormat);
    if (usage != 0 && usage != D3DUSAGE_DYNAMIC) return reporter.fail(Err::BadTextureUsage);
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
        return reporter.fail(Err::BadPool);
    if (usage == D3DUSAGE_DYNAMIC && pool != D3DPOOL_DEFAULT) return reporter.fail(Err::DynamicNeedsDefaultPool);
    Texture* texture = nullptr;
    try {
        texture = new Texture(device, width, height, levels == 0 ? chain : levels, usage, format, pool);
    } catch (const std::bad_alloc&) {
        return reporter.fail(Err::OutOfMemory);  // the half-made object has released its device
    }
    *out = texture;
    return D3D_OK;
}

Texture::Texture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : ComObject(device), device_(device), usage_(usage), format_(format), pool_(pool),
      levels_(levels), rasterLevels_(levels) {
    for (UINT i = 0; i < levels; ++i) {
        const UINT w = width >> i ? width >> i : 1;
        const UINT h = height >> i ? height >> i : 1;
        Level& level = levels_[i];
        level.texels.assign(static_cast<size_t>(w) * h, 0);
        level.image.bits = reinterpret_cast<uint8_t*>(level.texels.data());
        level.image.width = w;
        level.image.height = h;
        level.image.pitch = w * 4;
        level.image.dynamic = usage == D3DUSAGE_DYNAMIC;
        rasterLevels_[i] = {level.texels.data(), static_cast<int>(w), static_cast<int>(h), static_cast<int>(w)};
    }
    raster_.levels = rasterLevels_.data();
    raster_.levelCount = static_cast<int>(levels);
    raster_.hasAlpha = format == D3DFMT_A8R8G8B8;
}

bool Texture::anyLevelLocked() const {
    for (const Level& level : levels_)
        if (level.image.locked) return true;
    return false;
}

D3DSURFACE_DESC Texture::levelDesc(UINT level) const {
    const Image& image = levels_[level].image;
    D3DSURFACE_DESC desc{};
    desc.Format = format_;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage_;
    desc.Pool = pool_;
    desc.Size = image.pitch * image.height;
    desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    desc.Width = image.width;
    desc.Height = image.height;
    return desc;
}

HRESULT Texture::GetDevice(IDirect3DDevice8** ppDevice) {
    if (!ppDevice) return fail(Err::NullPointer);
    device_->AddRef();
    *ppDevice = device_;
    return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
    if (Level >= levels_.size()) return fail(Err::BadLevel);
    if (!pDesc) return fail(Err::NullPointer);
    *pDesc = levelDesc(Level);
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) {
    if (ppSurfaceLevel) *ppSurfaceLevel = nullptr;
    if (Level >= levels_.size()) return fail(Err::BadLevel);
    Texture::Level& level = levels_[Level];
    return Surface::get(level.surface, static_cast<IDirect3DTexture8*>(this), device_, &level.image,
                        levelDesc(Level), *this, ppSurfaceLevel);
}

HRESULT Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    if (Level >= levels_.size()) {
        if (pLockedRect) *pLockedRect = {0, nullptr};
        return fail(Err::BadLevel);
    }
    return lockImage(*this, levels_[Level].image, pLockedRect, pRect, Flags);
}

HRESULT Texture::UnlockRect(UINT Level) {
    if (Level >= levels_.size()) return fail(Err::BadLevel);
    return unlockImage(*this, levels_[Level].image);
}

}  // namespace d3d8
