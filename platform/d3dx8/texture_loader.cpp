// texture_loader.cpp: D3DXCreateTextureFromFileExA, an image file made into a texture through
// the device's own CreateTexture and filled level by level through LockRect.
// Needs: d3dx8.h, image_decode.h, resample.h, pixel_format.h.
//   [X] null device, file name or output pointer: D3DERR_INVALIDCALL; *ppTexture is null after
//       every failure, and a texture made before a later step failed is released
//   [X] a file that is missing, unreadable, empty, cut short, corrupt, of an unknown type or
//       beyond the size limits: D3DXERR_INVALIDDATA; no memory: E_OUTOFMEMORY
//   [X] Width, Height 0 or D3DX_DEFAULT: the image's own size, rounded up to a power of two,
//       each on its own, and no larger than the device's MaxTextureWidth / MaxTextureHeight
//       (GetDeviceCaps; the largest power of two within them), so a 1 x 65535 picture makes a
//       1 x 4096 texture on a 4096 device; any other value is used as given (the device
//       refuses what it cannot)
//   [X] MipLevels 0 or D3DX_DEFAULT: the full chain down to 1 x 1, counted here and passed to
//       CreateTexture (9 for 256 x 256); a larger count is cut to the full chain
//   [X] Format D3DFMT_UNKNOWN: X8R8G8B8 for an opaque picture (24-bit sources included),
//       A8R8G8B8 for one with alpha, or when a colour key asks for transparent texels
//   [X] an explicit format that pixel_format writes is asked for as given; when the device
//       refuses it, the nearest 32-bit format (A8R8G8B8 if it has alpha, else X8R8G8B8) is
//       tried once; any other format (palettes, depth): D3DERR_INVALIDCALL
//   [X] Usage and Pool passed to CreateTexture unchanged; its failure is returned unchanged
//   [X] Filter D3DX_DEFAULT = TRIANGLE | DITHER, MipFilter D3DX_DEFAULT = BOX; the filter type
//       is the low byte (0 also means the default), TRIANGLE and BOX are both area-weighted;
//       MIRROR_U / MIRROR_V make LINEAR repeat the edge instead of wrapping; other high bits
//       are ignored; a type above BOX: D3DERR_INVALIDCALL
//   [X] ColorKey 0: off; otherwise source texels whose 0xAARRGGBB equals it (opaque sources
//       have alpha FF) become 0x00000000 before scaling, so filtering blends them as such
//   [X] level i is made from level i - 1 with MipFilter; level sizes come from the texture's
//       GetLevelDesc; rows are written Pitch bytes apart, and a Pitch shorter than a row is
//       refused (D3DERR_INVALIDCALL)
//   [X] pSrcInfo, when given, is filled on success: the file's width, height, depth 1, one
//       level, its pixel format, D3DRTYPE_TEXTURE and its file type
//   [ ] DITHER: accepted, not applied (8-bit channels have nothing to dither; smaller ones
//       are rounded to nearest)
//   [ ] pPalette: never written, since no palettised texture is made
//   [ ] DDS files; the other D3DX fallbacks through device caps (square-only, non-power-of-two)
#include <algorithm>
#include <bit>
#include <new>
#include <utility>

#include "d3dx8.h"
#include "d3dx8/image_decode.h"
#include "d3dx8/pixel_format.h"
#include "d3dx8/resample.h"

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

HRESULT fillLevel(IDirect3DTexture8* texture, UINT level, D3DFORMAT format,
                  const RgbaImage& image) {
    D3DLOCKED_RECT locked{};
    if (HRESULT hr = texture->LockRect(level, &locked, nullptr, 0); FAILED(hr)) return hr;
    const uint64_t rowBytes = uint64_t{image.width} * bytesPerTexel(format);
    const uint64_t pitch = static_cast<uint64_t>(locked.Pitch < 0 ? -int64_t{locked.Pitch}
                                                                  : int64_t{locked.Pitch});
    if (!locked.pBits || pitch < rowBytes) {
        texture->UnlockRect(level);
        return D3DERR_INVALIDCALL;
    }
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(locked.pBits) + ptrdiff_t{y} * locked.Pitch;
        writeRow(format, image.at(0, y), image.width, row);
    }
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
    if (format != D3DFMT_UNKNOWN && bytesPerTexel(format) == 0) return D3DERR_INVALIDCALL;

    std::vector<uint8_t> bytes;
    if (DecodeResult r = readImageFile(file, bytes); r != DecodeResult::Ok) return resultOf(r);
    DecodedImage image;
    if (DecodeResult r = decodeImage(bytes, image); r != DecodeResult::Ok) return resultOf(r);
    std::vector<uint8_t>().swap(bytes);
    if (colorKey != 0) applyColorKey(image.pixels, colorKey);

    const ImageDescription& source = image.description;
    D3DCAPS8 caps{};
    if (FAILED(device->GetDeviceCaps(&caps))) caps = {};
    const UINT w = isDefault(width) ? defaultSize(source.width, caps.MaxTextureWidth) : width;
    const UINT h = isDefault(height) ? defaultSize(source.height, caps.MaxTextureHeight) : height;
    const UINT fullChain = static_cast<UINT>(std::bit_width(std::max(w, h)));
    const UINT levels = isDefault(mipLevels) ? fullChain : std::min(mipLevels, fullChain);
    const D3DFORMAT wanted =
        format != D3DFMT_UNKNOWN ? format
        : (source.hasAlpha || colorKey != 0) ? D3DFMT_A8R8G8B8
                                             : D3DFMT_X8R8G8B8;

    TextureHolder texture;
    HRESULT hr = device->CreateTexture(w, h, levels, usage, wanted, pool, texture.out());
    if (FAILED(hr) && wanted != D3DFMT_A8R8G8B8 && wanted != D3DFMT_X8R8G8B8) {
        *texture.out() = nullptr;
        const D3DFORMAT nearest = formatHasAlpha(wanted) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        hr = device->CreateTexture(w, h, levels, usage, nearest, pool, texture.out());
    }
    if (FAILED(hr)) {
        *texture.out() = nullptr;  // a device may have written something there
        return hr;
    }
    if (!texture.get()) return D3DERR_INVALIDCALL;

    RgbaImage previous;
    const DWORD levelCount = texture.get()->GetLevelCount();
    for (DWORD level = 0; level < levelCount; ++level) {
        D3DSURFACE_DESC desc{};
        if (hr = texture.get()->GetLevelDesc(level, &desc); FAILED(hr)) return hr;
        if (bytesPerTexel(desc.Format) == 0 || desc.Width == 0 || desc.Height == 0)
            return D3DERR_INVALIDCALL;
        if (uint64_t{desc.Width} * desc.Height * 4 > kMaxTextureBytes) return E_OUTOFMEMORY;
        RgbaImage current;
        if (level > 0) {
            current = resample(previous, desc.Width, desc.Height, mipOptions);
        } else if (desc.Width == source.width && desc.Height == source.height) {
            current = std::move(image.pixels);  // no scaling: every filter keeps the texels
        } else {
            current = resample(image.pixels, desc.Width, desc.Height, topOptions);
            image.pixels = RgbaImage();
        }
        if (hr = fillLevel(texture.get(), level, desc.Format, current); FAILED(hr)) return hr;
        previous = std::move(current);
    }

    if (srcInfo) {
        srcInfo->Width = source.width;
        srcInfo->Height = source.height;
        srcInfo->Depth = 1;
        srcInfo->MipLevels = 1;
        srcInfo->Format = source.format;
        srcInfo->ResourceType = D3DRTYPE_TEXTURE;
        srcInfo->ImageFileFormat = source.fileFormat;
    }
    *out = texture.handOut();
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
