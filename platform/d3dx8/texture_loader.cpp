// texture_loader.cpp: D3DXCreateTextureFromFileExA, an image file made into a texture through
// the device's own CreateTexture and filled level by level through LockRect.
// Needs: a Direct3D 8 device to make and lock the texture on (any IDirect3DDevice8).
//   [X] null device, file name or output pointer: D3DERR_INVALIDCALL; *ppTexture is null after
//       every failure, and a texture made before a later step failed is released
//   [X] a file that is missing, unreadable, empty, cut short, corrupt, of an unknown type or
//       beyond the size or work limits: D3DXERR_INVALIDDATA; no memory: E_OUTOFMEMORY
//   [X] the file is read whole, and decoded by the row of the table of file types its bytes
//       match (decodeFile, file_format.h): one picture, or a DDS file's levels (dds_decode.h),
//       whose bytes are kept to read the levels from; a cube map or volume texture in a DDS file
//       is refused with D3DXERR_INVALIDDATA
//   [X] Width, Height 0 or D3DX_DEFAULT: the image's own size, rounded up to a power of two,
//       each on its own, and no larger than the device's MaxTextureWidth / MaxTextureHeight
//       (GetDeviceCaps; the largest power of two within them), so a 1 x 65535 picture makes a
//       1 x 4096 texture on a 4096 device; any other value is used as given (the device
//       refuses what it cannot)
//   [X] MipLevels 0 or D3DX_DEFAULT: the full chain down to 1 x 1, counted here and passed to
//       CreateTexture (9 for 256 x 256); a larger count is cut to the full chain
//   [X] Format D3DFMT_UNKNOWN: the format the file stores when it is one a texture can have
//       without a palette or 24 bits (R5G6B5 and the other 16-bit formats, A8, L8, A8L8, A4L4,
//       R3G3B2, DXT1 .. DXT5); otherwise X8R8G8B8 for an opaque picture (24-bit and palette
//       sources included), A8R8G8B8 for one with alpha; a colour key asks for alpha, so a file
//       format without it becomes A8R8G8B8
//   [X] a format the device refuses (the one asked for, or the file's) is tried once more as
//       the nearest 32-bit format: A8R8G8B8 if it has alpha (for the file's format: if the
//       picture has), else X8R8G8B8; a format nothing here writes (palettes, depth):
//       D3DERR_INVALIDCALL
//   [X] Usage and Pool passed to CreateTexture unchanged; its failure is returned unchanged
//   [X] Filter D3DX_DEFAULT = TRIANGLE | DITHER, MipFilter D3DX_DEFAULT = BOX; the filter type
//       is the low byte (0 also means the default), TRIANGLE and BOX are both area-weighted;
//       MIRROR_U / MIRROR_V make LINEAR repeat the edge instead of wrapping; other high bits
//       are ignored; a type above BOX: D3DERR_INVALIDCALL
//   [X] ColorKey 0: off; otherwise source texels whose 0xAARRGGBB equals it (opaque sources
//       have alpha FF) become 0x00000000 before scaling, so filtering blends them as such
//   [X] level i is the file's own level i when the file has one of that size (a DDS mip
//       chain), else made from level i - 1 with MipFilter (level 0 from the file's level 0 with
//       Filter); level sizes come from the texture's GetLevelDesc
//   [X] a DDS level whose stored format is the texture's, of the same size, without a colour
//       key, is copied byte for byte (DXT blocks unchanged, never decoded and encoded again);
//       every other level is converted from RGBA texels (pixel_format.h: rounding, DXT encoder)
//   [X] rows (rows of blocks for DXT) are written Pitch bytes apart, and a Pitch shorter than a
//       row is refused (D3DERR_INVALIDCALL)
//   [X] pSrcInfo, when given, is filled on success: the file's width, height, depth 1, its
//       level count (1 but for DDS files with a mip chain), its pixel format, D3DRTYPE_TEXTURE
//       and its file type
//   [ ] DITHER: accepted, not applied (8-bit channels have nothing to dither; smaller ones
//       are rounded to nearest)
//   [ ] pPalette: never written, since no palettised texture is made
//   [ ] the other D3DX fallbacks through device caps (square-only, non-power-of-two)
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include <d3dx8.h>
#include "platform/d3dx8/dds_decode.h"
#include "platform/d3dx8/file_format.h"
#include "platform/d3dx8/image_decode.h"
#include "platform/d3dx8/pixel_format.h"
#include "platform/d3dx8/resample.h"
#include "platform/startup/startup_timeline.h"

namespace d3dx8 {
namespace {

constexpr DWORD kFilterTypeMask = 0xFF;

bool parseFilter(DWORD argument, ResampleFilter fallback, ResampleOptions& out) {
    out = {};
    out.filter = fallback;
    if (argument == D3DX_DEFAULT) return true;
    switch (argument & kFilterTypeMask) {
        case 0: break;
        case D3DX_FILTER_NONE: out.filter = ResampleFilter::None; break;
        case D3DX_FILTER_POINT: out.filter = ResampleFilter::Point; break;
        case D3DX_FILTER_LINEAR: out.filter = ResampleFilter::Linear; break;
        case D3DX_FILTER_TRIANGLE:
        case D3DX_FILTER_BOX: out.filter = ResampleFilter::Area; break;
        default: return false;
    }
    if (argument & D3DX_FILTER_MIRROR_U) out.edgeU = Edge::Clamp;
    if (argument & D3DX_FILTER_MIRROR_V) out.edgeV = Edge::Clamp;
    return true;
}

HRESULT resultOf(DecodeResult r) {
    return r == DecodeResult::OutOfMemory ? E_OUTOFMEMORY : D3DXERR_INVALIDDATA;
}

bool isDefault(UINT value) { return value == 0 || value == D3DX_DEFAULT; }

// A default size: the image's side rounded up to a power of two (sides are at most 2^26, so
// this cannot overflow), within the device's largest power of two when it tells its limit.
UINT defaultSize(uint32_t side, DWORD deviceMax) {
    const UINT rounded = static_cast<UINT>(std::bit_ceil(side));
    return deviceMax ? std::min<UINT>(rounded, std::bit_floor(deviceMax)) : rounded;
}

void applyColorKey(RgbaImage& image, D3DCOLOR key) {
    for (size_t i = 0; i < image.texels.size(); i += 4) {
        uint8_t* t = &image.texels[i];
        const D3DCOLOR argb = D3DCOLOR_ARGB(t[3], t[0], t[1], t[2]);
        if (argb == key) t[0] = t[1] = t[2] = t[3] = 0;
    }
}

// Holds the texture being made; releases it unless it was handed out.
class TextureHolder {
public:
    ~TextureHolder() {
        if (texture_) texture_->Release();
    }
    IDirect3DTexture8** out() { return &texture_; }
    IDirect3DTexture8* get() const { return texture_; }
    IDirect3DTexture8* handOut() { return std::exchange(texture_, nullptr); }

private:
    IDirect3DTexture8* texture_ = nullptr;
};

// The picture a texture is made from: a file of one picture (one level), or a DDS file and the
// levels of its mip chain, read from its bytes when they are wanted.
class Source {
public:
    DecodeResult read(std::vector<uint8_t>&& bytes, D3DCOLOR colorKey) {
        colorKey_ = colorKey;
        DecodedFile file;
        if (DecodeResult r = decodeFile(bytes, file); r != DecodeResult::Ok) return r;
        if (file.dds) {
            bytes_ = std::move(bytes);
            dds_ = std::move(*file.dds);
            description_ = dds_.description;
            levels_ = static_cast<uint32_t>(dds_.levels.size());
            return DecodeResult::Ok;
        }
        std::vector<uint8_t>().swap(bytes);
        description_ = file.picture.description;
        top_ = std::move(file.picture.pixels);
        if (colorKey_ != 0) applyColorKey(top_, colorKey_);
        levels_ = 1;
        return DecodeResult::Ok;
    }

    const ImageDescription& description() const { return description_; }
    uint32_t levels() const { return levels_; }
    bool isDds() const { return !bytes_.empty(); }

    // Whether the file has a level `level` of exactly this size.
    bool hasLevel(uint32_t level, uint32_t width, uint32_t height) const {
        if (level >= levels_) return false;
        return std::max(1u, description_.width >> level) == width &&
               std::max(1u, description_.height >> level) == height;
    }

    // The stored bytes of a DDS level when they are `format`'s own and no colour key changes them.
    bool storedAs(D3DFORMAT format) const {
        return isDds() && dds_.exactFormat && dds_.description.format == format && colorKey_ == 0;
    }
    std::span<const uint8_t> storedBytes(uint32_t level) const {
        return ddsLevelBytes(bytes_, dds_, level);
    }
    const DdsLevel& storedLevel(uint32_t level) const { return dds_.levels[level]; }

    // The texels of the file's level `level`, colour key applied. Level 0 of a file decodeImage
    // read is handed over: ask for it once.
    DecodeResult pixels(uint32_t level, RgbaImage& out) {
        if (!isDds()) {
            out = std::move(top_);
            return DecodeResult::Ok;
        }
        if (DecodeResult r = ddsLevelPixels(bytes_, dds_, level, out); r != DecodeResult::Ok)
            return r;
        if (colorKey_ != 0) applyColorKey(out, colorKey_);
        return DecodeResult::Ok;
    }

private:
    D3DCOLOR colorKey_ = 0;
    ImageDescription description_;
    uint32_t levels_ = 0;
    std::vector<uint8_t> bytes_;  // a DDS file's bytes, which its levels are read from
    DdsImage dds_;
    RgbaImage top_;
};

// The format D3DFMT_UNKNOWN asks for: the file's own, unless it needs a palette or 24 bits, or
// lacks the alpha a colour key needs.
D3DFORMAT formatFromFile(const ImageDescription& d, D3DCOLOR colorKey) {
    switch (d.format) {
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_R3G3B2:
        case D3DFMT_A8R3G3B2:
        case D3DFMT_A8:
        case D3DFMT_L8:
        case D3DFMT_A8L8:
        case D3DFMT_A4L4:
        case D3DFMT_DXT1:
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5:
            if (colorKey == 0 || formatHasAlpha(d.format)) return d.format;
            break;
        default: break;
    }
    return d.hasAlpha || colorKey != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// Locks a level and checks its pitch holds a row of `rowLength` bytes.
HRESULT lockLevel(IDirect3DTexture8* texture, UINT level, uint64_t rowLength,
                  D3DLOCKED_RECT& locked) {
    if (HRESULT hr = texture->LockRect(level, &locked, nullptr, 0); FAILED(hr)) return hr;
    const uint64_t pitch =
        static_cast<uint64_t>(locked.Pitch < 0 ? -int64_t{locked.Pitch} : int64_t{locked.Pitch});
    if (!locked.pBits || pitch < rowLength) {
        texture->UnlockRect(level);
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT fillLevel(IDirect3DTexture8* texture, UINT level, D3DFORMAT format,
                  const RgbaImage& image) {
    D3DLOCKED_RECT locked{};
    if (HRESULT hr = lockLevel(texture, level, rowBytes(format, image.width), locked); FAILED(hr))
        return hr;
    const bool blocks = bytesPerTexel(format) == 0;
    for (uint32_t y = 0, rows = rowCount(format, image.height); y < rows; ++y) {
        uint8_t* row = static_cast<uint8_t*>(locked.pBits) + ptrdiff_t{y} * locked.Pitch;
        if (blocks)
            writeBlockRow(format, image, y, row);
        else
            writeRow(format, image.at(0, y), image.width, row);
    }
    return texture->UnlockRect(level);
}

// Copies a level's stored rows into a texture level of the same format and size.
HRESULT copyLevel(IDirect3DTexture8* texture, UINT level, std::span<const uint8_t> bytes,
                  const DdsLevel& stored) {
    D3DLOCKED_RECT locked{};
    if (HRESULT hr = lockLevel(texture, level, stored.pitch, locked); FAILED(hr)) return hr;
    for (uint32_t y = 0; y < stored.rows; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + ptrdiff_t{y} * locked.Pitch,
                    bytes.data() + y * stored.pitch, static_cast<size_t>(stored.pitch));
    return texture->UnlockRect(level);
}

HRESULT createTexture(IDirect3DDevice8* device, LPCSTR file, UINT width, UINT height,
                      UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                      DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                      IDirect3DTexture8** out) {
    ResampleOptions topOptions, mipOptions;
    if (!parseFilter(filter, ResampleFilter::Area, topOptions) ||
        !parseFilter(mipFilter, ResampleFilter::Area, mipOptions))
        return D3DERR_INVALIDCALL;
    if (format != D3DFMT_UNKNOWN && !canWrite(format)) return D3DERR_INVALIDCALL;

    std::vector<uint8_t> bytes;
    if (DecodeResult r = readImageFile(file, bytes); r != DecodeResult::Ok) return resultOf(r);
    Source source;
    if (DecodeResult r = source.read(std::move(bytes), colorKey); r != DecodeResult::Ok)
        return resultOf(r);

    const ImageDescription& described = source.description();
    D3DCAPS8 caps{};
    if (FAILED(device->GetDeviceCaps(&caps))) caps = {};
    const UINT w = isDefault(width) ? defaultSize(described.width, caps.MaxTextureWidth) : width;
    const UINT h =
        isDefault(height) ? defaultSize(described.height, caps.MaxTextureHeight) : height;
    const UINT fullChain = static_cast<UINT>(std::bit_width(std::max(w, h)));
    const UINT levels = isDefault(mipLevels) ? fullChain : std::min(mipLevels, fullChain);
    const D3DFORMAT wanted =
        format != D3DFMT_UNKNOWN ? format : formatFromFile(described, colorKey);

    TextureHolder texture;
    HRESULT hr = device->CreateTexture(w, h, levels, usage, wanted, pool, texture.out());
    if (FAILED(hr) && wanted != D3DFMT_A8R8G8B8 && wanted != D3DFMT_X8R8G8B8) {
        *texture.out() = nullptr;
        const bool alpha =
            format != D3DFMT_UNKNOWN ? formatHasAlpha(wanted) : described.hasAlpha || colorKey != 0;
        hr = device->CreateTexture(w, h, levels, usage, alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                                   pool, texture.out());
    }
    if (FAILED(hr)) {
        *texture.out() = nullptr;  // a device may have written something there
        return hr;
    }
    if (!texture.get()) return D3DERR_INVALIDCALL;

    RgbaImage previous;
    bool previousMade =
        false;  // false after a level copied from the file: previous is not its texels
    const DWORD levelCount = texture.get()->GetLevelCount();
    for (DWORD level = 0; level < levelCount; ++level) {
        D3DSURFACE_DESC desc{};
        if (hr = texture.get()->GetLevelDesc(level, &desc); FAILED(hr)) return hr;
        if (!canWrite(desc.Format) || desc.Width == 0 || desc.Height == 0)
            return D3DERR_INVALIDCALL;
        if (uint64_t{desc.Width} * desc.Height * 4 > kMaxTextureBytes) return E_OUTOFMEMORY;
        const bool fromFile = source.hasLevel(level, desc.Width, desc.Height);
        if (fromFile && source.storedAs(desc.Format)) {
            if (hr = copyLevel(texture.get(), level, source.storedBytes(level),
                               source.storedLevel(level));
                FAILED(hr))
                return hr;
            previousMade = false;
            continue;
        }
        RgbaImage current;
        if (fromFile) {
            if (DecodeResult r = source.pixels(level, current); r != DecodeResult::Ok)
                return resultOf(r);
        } else if (level > 0) {
            if (!previousMade) {  // the level above was copied: its texels are the file's
                if (DecodeResult r = source.pixels(level - 1, previous); r != DecodeResult::Ok)
                    return resultOf(r);
            }
            current = resample(previous, desc.Width, desc.Height, mipOptions);
        } else {
            RgbaImage top;
            if (DecodeResult r = source.pixels(0, top); r != DecodeResult::Ok) return resultOf(r);
            current = resample(top, desc.Width, desc.Height, topOptions);
        }
        if (hr = fillLevel(texture.get(), level, desc.Format, current); FAILED(hr)) return hr;
        previous = std::move(current);
        previousMade = true;
    }

    if (srcInfo) {
        srcInfo->Width = described.width;
        srcInfo->Height = described.height;
        srcInfo->Depth = 1;
        srcInfo->MipLevels = source.levels();
        srcInfo->Format = described.format;
        srcInfo->ResourceType = D3DRTYPE_TEXTURE;
        srcInfo->ImageFileFormat = described.fileFormat;
    }
    *out = texture.handOut();
    startup::step({"texture ", file, " loaded"});
    return D3D_OK;
}

}  // namespace
}  // namespace d3dx8

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width,
                                            UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                            DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* /*pPalette*/,
                                            LPDIRECT3DTEXTURE8* ppTexture) {
    if (ppTexture) *ppTexture = nullptr;
    if (!pDevice || !pSrcFile || !ppTexture) return D3DERR_INVALIDCALL;
    try {
        return d3dx8::createTexture(pDevice, pSrcFile, Width, Height, MipLevels, Usage, Format,
                                    Pool, Filter, MipFilter, ColorKey, pSrcInfo, ppTexture);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;  // the texture holder has released what was made
    }
}
