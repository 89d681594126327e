// texture.cpp: creating textures, their level chains and level locks.
// Needs: the format library (layouts, decoding to 32 bits).
// How: every argument is checked, then the texture and all its levels are made in its
// constructor (a bad_alloc there becomes E_OUTOFMEMORY); levels of formats other than A8R8G8B8
// and X8R8G8B8 keep a 32-bit copy, decoded with formats/unpack.
#include "platform/d3d8/texture.h"

#include <new>

#include "platform/formats/format_info.h"
#include "platform/formats/unpack.h"

namespace d3d8 {
namespace {

// Makes textures with their mip levels in system memory and keeps a decoded 32-bit copy of levels
// the rasterizer cannot sample as stored. create checks the arguments, and the constructor
// allocates each level, fills in its Image and points the rasterizer's view at the stored or the
// decoded texels. Locks go through lockImage and unlockImage; when a writing lock ends,
// unlockImage calls written, which decodes the locked rectangle again. Images, raster levels and
// surface slots are reached by raw pointer, so the vectors must not be resized after construction.
constexpr UINT kMaxTextureSize = 4096;

// A format added here must also be known to the format library, because the constructor uses its
// description without a null check.
constexpr D3DFORMAT kTextureFormats[] = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4, D3DFMT_A8,       D3DFMT_L8,     D3DFMT_A8L8,     D3DFMT_DXT1,
    D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,   D3DFMT_DXT5,
};

// The formats the rasterizer samples as they are stored.
bool sampledAsStored(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

}  // namespace

UINT fullChainLevels(UINT width, UINT height) {
    UINT largest = width > height ? width : height;
    UINT levels = 1;
    // Only the larger side counts: 640 x 480 halves 640 nine times (320, 160, 80, 40, 20, 10, 5,
    // 2, 1), giving 10 levels. A size of 1 x 1 skips the loop and gives 1.
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

bool textureFormatSupported(D3DFORMAT format) {
    for (D3DFORMAT f : kTextureFormats)
        if (f == format) return true;
    return false;
}

HRESULT Texture::create(IDirect3DDevice8* device, Object& reporter, UINT width, UINT height,
                        UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** out) {
    if (!out) return reporter.fail(Err::NullPointer);
    *out = nullptr;
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize)
        return reporter.fail(Err::BadTextureSize);
    const UINT chain = fullChainLevels(width, height);
    // 0 passes this test and is replaced by the full chain at construction.
    if (levels > chain) return reporter.fail(Err::TooManyLevels);
    if (!textureFormatSupported(format)) return reporter.fail(Err::BadTextureFormat);
    // Compared as a whole value, so DYNAMIC combined with another usage bit is refused too.
    if (usage != 0 && usage != D3DUSAGE_DYNAMIC) return reporter.fail(Err::BadTextureUsage);
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
        return reporter.fail(Err::BadPool);
    if (usage == D3DUSAGE_DYNAMIC && pool != D3DPOOL_DEFAULT)
        return reporter.fail(Err::DynamicNeedsDefaultPool);
    Texture* texture = nullptr;
    // The object and its vectors are allocated with throwing allocations, so one handler covers
    // both, and the exception does not leave a call that reports by HRESULT.
    try {
        texture =
            new Texture(device, width, height, levels == 0 ? chain : levels, usage, format, pool);
    } catch (const std::bad_alloc&) {
        return reporter.fail(Err::OutOfMemory);  // the half-made object has released its device
    }
    *out = texture;
    return D3D_OK;
}

Texture::Texture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : ComObject(device),
      device_(device),
      usage_(usage),
      format_(format),
      pool_(pool),
      levels_(levels),
      rasterLevels_(levels) {
    // describe is dereferenced directly; this relies on create having refused formats outside
    // kTextureFormats.
    const formats::FormatInfo& info = *formats::describe(format);
    const bool asStored = sampledAsStored(format);
    for (UINT i = 0; i < levels; ++i) {
        // The shorter side stays at 1 once it has run out: 8 x 2 goes 4 x 1, 2 x 1, 1 x 1.
        const UINT w = width >> i ? width >> i : 1;
        const UINT h = height >> i ? height >> i : 1;
        // Rows of texels, or of 4 x 4 blocks; at most 4096 x 4096 texels of 4 bytes, so every
        // size fits in 32 bits.
        const UINT pitch = (w + info.blockSize - 1) / info.blockSize * info.bytesPerUnit;
        // Rows are counted in blocks, rounded up. A 10 x 10 DXT1 level has 3 blocks of 8 bytes per
        // row, so pitch 24, and 3 rows: 72 bytes.
        const size_t bytes =
            static_cast<size_t>(pitch) * ((h + info.blockSize - 1) / info.blockSize);
        Level& level = levels_[i];
        // Rounded up to whole words: three R5G6B5 texels take 6 bytes and get 2 words. Word
        // storage also lets the rasterizer read 32-bit formats straight from it.
        level.texels.assign((bytes + 3) / 4, 0);
        level.image.bits = reinterpret_cast<uint8_t*>(level.texels.data());
        level.image.width = w;
        level.image.height = h;
        level.image.pitch = pitch;
        level.image.bytesPerPixel = info.bytesPerUnit;
        level.image.blockSize = info.blockSize;
        level.image.dynamic = usage == D3DUSAGE_DYNAMIC;
        const uint32_t* sampled = level.texels.data();
        if (!asStored) {
            // Sized by texels, not blocks, so the copy has w words per row without padding.
            level.sampled.assign(static_cast<size_t>(w) * h, 0);
            // Only levels with a copy get an observer; for the others, unlocking has nothing to
            // bring up to date.
            level.image.observer = this;
            // Called directly to decode the zeroed storage, so the copy matches it before the
            // first lock. It needs the image fields and sampled to be set already.
            written(level.image, RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)});
            sampled = level.sampled.data();
        }
        // Either source has w words per row: for the formats sampled as stored, pitch is w * 4.
        rasterLevels_[i] = {sampled, static_cast<int>(w), static_cast<int>(h), static_cast<int>(w)};
    }
    raster_.levels = rasterLevels_.data();
    raster_.levelCount = static_cast<int>(levels);
    raster_.hasAlpha = info.hasAlpha;
}

void Texture::written(const Image& image, const RECT& rect) {
    for (Level& level : levels_) {
        // The observer is told only which Image was written, so the level is found by address.
        if (&level.image != &image) continue;
        // The casts to unsigned lose nothing, since lockImage admits only rectangles inside the
        // image. Only that rectangle is decoded, not the whole level.
        formats::unpackRect(format_, image.bits, image.pitch, image.width, image.height,
                            static_cast<uint32_t>(rect.left), static_cast<uint32_t>(rect.top),
                            static_cast<uint32_t>(rect.right), static_cast<uint32_t>(rect.bottom),
                            level.sampled.data(), image.width);
        return;
    }
}

void Texture::setPendingDraws(PendingDraws* pending) {
    // Null is allowed and means there is nothing to finish; lockImage tests for it.
    for (Level& level : levels_) level.image.pending = pending;
}

bool Texture::anyLevelLocked() const {
    for (const Level& level : levels_)
        if (level.image.locked) return true;
    return false;
}

// level is not checked here; both callers compare it with levels_.size() first.
D3DSURFACE_DESC Texture::levelDesc(UINT level) const {
    const Image& image = levels_[level].image;
    D3DSURFACE_DESC desc{};
    desc.Format = format_;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage_;
    desc.Pool = pool_;
    desc.Size = static_cast<UINT>(formats::levelBytes(format_, image.width, image.height));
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
    // Cleared before the level check, so a bad level still leaves null behind. A null
    // ppSurfaceLevel is refused later, in Surface::get.
    if (ppSurfaceLevel) *ppSurfaceLevel = nullptr;
    if (Level >= levels_.size()) return fail(Err::BadLevel);
    Texture::Level& level = levels_[Level];
    // The texture is passed as the container, so a held surface keeps it alive, and with it the
    // level's image and the cache slot.
    return Surface::get(level.surface, static_cast<IDirect3DTexture8*>(this), device_, &level.image,
                        levelDesc(Level), *this, ppSurfaceLevel);
}

HRESULT Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    if (Level >= levels_.size()) {
        // lockImage is not reached for a bad level, so its clearing of the output is repeated
        // here.
        if (pLockedRect) *pLockedRect = {0, nullptr};
        return fail(Err::BadLevel);
    }
    return lockImage(*this, levels_[Level].image, pLockedRect, pRect, Flags);
}

HRESULT Texture::UnlockRect(UINT Level) {
    if (Level >= levels_.size()) return fail(Err::BadLevel);
    // Through the image's observer this may end in written, so a writing lock on a decoded format
    // pays for the decoding here.
    return unlockImage(*this, levels_[Level].image);
}

}  // namespace d3d8
