// image_loader_fuzz.cpp: any bytes as an image file through D3DXCreateTextureFromFileExA.
// Needs: d3dx8.h, d3d8.h, d3dx8/image_decode.h, d3dx8/file_format.h, window/memory_window.h.
// Links d3dx8, d3d8 and platform_window.
//
// Each input is written to a file in a folder of this process's own (under $TMPDIR, else
// /dev/shm, else /tmp; removed at exit) and loaded on one software device with three argument
// sets: the program's own (256 x 256, full chain, DYNAMIC, UNKNOWN format, DEFAULT pool,
// default filters, no colour key), the file's own size (D3DX_DEFAULT everywhere, MANAGED), and
// one drawn from the input's hash (sizes, level count, format, filters, colour key).
//   [X] every result is one d3dx8.h documents; a failure leaves the out pointer null
//   [X] the outcome agrees with decodeFile on the same bytes: a file it decodes loads with the
//       program's arguments, and with the default size (the file's, rounded up to a power of
//       two, within the device's 4096 per side);
//       a file it refuses is refused with D3DXERR_INVALIDDATA (E_OUTOFMEMORY for no memory)
//   [X] a texture has the asked level count and sizes (halving down to 1 x 1) and format, and
//       pSrcInfo describes the file as decodeFile does
//   [X] loaded at its own size without a colour key, level 0 holds the decoded texels exactly
//   [X] the texture's only reference is the caller's: Release returns 0
//   [X] DDS files are compared with decodeFile's reading of their levels (level 0, the level
//       count)
// A picture above 4 megapixels is decoded but not loaded: a few bytes of RLE BMP may declare 64
// megapixels (within the limits), and three loads of that under the sanitizers take half a
// minute, which -timeout would report as a hang. image_decode_fuzz covers such pictures.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include <d3d8.h>
#include <d3dx8.h>
#include "platform/d3dx8/dds_decode.h"
#include "platform/d3dx8/file_format.h"
#include "platform/d3dx8/image_decode.h"
#include "platform/window/memory_window.h"

namespace {

[[noreturn]] void fault(const char* what, HRESULT hr = S_OK) {
    std::fprintf(stderr, "image_loader_fuzz: %s (result 0x%08x)\n", what,
                 static_cast<unsigned>(hr));
    std::abort();
}

void require(bool condition, const char* what, HRESULT hr = S_OK) {
    if (!condition) fault(what, hr);
}

// ---------------------------------------------------------------------------------------------
// One device and one folder for the whole run

struct Fixture {
    std::string folder;
    std::string path;
    std::optional<window::MemoryWindow> window;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

Fixture* fixture = nullptr;

void removeFolder() {
    if (!fixture) return;
    std::error_code ignored;
    std::filesystem::remove_all(fixture->folder, ignored);
}

void makeFixture() {
    fixture = new Fixture;  // lives for the whole process
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "";
    if (base.empty()) base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/image_loader_fuzz.XXXXXX";
    if (!::mkdtemp(pattern.data())) fault("cannot make a temporary folder");
    fixture->folder = pattern;
    fixture->path = pattern + "/input.img";
    std::atexit(removeFolder);

    fixture->window.emplace(64, 64);
    fixture->d3d = Direct3DCreate8(D3D_SDK_VERSION);
    require(fixture->d3d != nullptr, "Direct3DCreate8");
    D3DDISPLAYMODE mode{};
    require(SUCCEEDED(fixture->d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)),
            "GetAdapterDisplayMode");
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = mode.Format;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    const HRESULT hr =
        fixture->d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, fixture->window->handle(),
                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &fixture->device);
    require(SUCCEEDED(hr) && fixture->device, "CreateDevice", hr);
}

void writeFile(const uint8_t* data, size_t size) {
    const int fd = ::open(fixture->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) fault("cannot write the input file");
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) fault("cannot write the input file");
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

// ---------------------------------------------------------------------------------------------
// Argument sets

struct Arguments {
    UINT width, height, mipLevels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD filter, mipFilter;
    D3DCOLOR colorKey;
};

constexpr Arguments kProgram = {256,
                                256,
                                D3DX_DEFAULT,
                                D3DUSAGE_DYNAMIC,
                                D3DFMT_UNKNOWN,
                                D3DPOOL_DEFAULT,
                                D3DX_DEFAULT,
                                D3DX_DEFAULT,
                                0};
constexpr Arguments kOwnSize = {D3DX_DEFAULT,    D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0};

Arguments drawn(uint64_t h) {
    static const UINT kSizes[] = {0, D3DX_DEFAULT, 1, 3, 17, 64, 256, 5000};
    static const UINT kLevels[] = {0, D3DX_DEFAULT, 1, 2, 3, 20};
    static const D3DFORMAT kFormats[] = {
        D3DFMT_UNKNOWN,  D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5,
        D3DFMT_A4R4G4B4, D3DFMT_L8,       D3DFMT_A8,       D3DFMT_R3G3B2, D3DFMT_P8,
        D3DFMT_D16,      D3DFMT_A8L8,     D3DFMT_DXT1,     D3DFMT_DXT3,   D3DFMT_DXT5};
    static const DWORD kFilters[] = {D3DX_DEFAULT,
                                     0,
                                     D3DX_FILTER_NONE,
                                     D3DX_FILTER_POINT,
                                     D3DX_FILTER_LINEAR,
                                     D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR,
                                     D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER,
                                     D3DX_FILTER_BOX,
                                     D3DX_FILTER_MIRROR_U | D3DX_FILTER_LINEAR,
                                     6};
    static const D3DCOLOR kKeys[] = {0, 0, 0xff000000, 0xffffffff, 0xffff00ff, 0x00000000};
    auto pick = [&h](size_t n) {
        const size_t v = h % n;
        h /= n;
        return v;
    };
    Arguments a;
    a.width = kSizes[pick(std::size(kSizes))];
    a.height = kSizes[pick(std::size(kSizes))];
    a.mipLevels = kLevels[pick(std::size(kLevels))];
    a.usage = pick(2) ? D3DUSAGE_DYNAMIC : 0;
    a.format = kFormats[pick(std::size(kFormats))];
    a.pool = a.usage ? D3DPOOL_DEFAULT : static_cast<D3DPOOL>(pick(3));
    a.filter = kFilters[pick(std::size(kFilters))];
    a.mipFilter = kFilters[pick(std::size(kFilters))];
    a.colorKey = kKeys[pick(std::size(kKeys))];
    return a;
}

uint64_t hashOf(const uint8_t* data, size_t size) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

// ---------------------------------------------------------------------------------------------
// Loading and checking

bool isDefault(UINT v) { return v == 0 || v == D3DX_DEFAULT; }

constexpr UINT kDeviceMaxSide = 4096;  // the software device's MaxTextureWidth and Height

// The format D3DFMT_UNKNOWN must give: the file's own where the device makes it (and it has the
// alpha a colour key needs), else the 32-bit format by the picture's alpha.
D3DFORMAT unknownFormatFor(const d3dx8::ImageDescription& d, D3DCOLOR colorKey) {
    switch (d.format) {
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8:
        case D3DFMT_A8L8:
        case D3DFMT_DXT1:
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5: return d.format;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_L8:
            if (!colorKey) return d.format;
            break;
        default: break;
    }
    return d.hasAlpha || colorKey ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// argumentsValid: the arguments themselves are ones the loader takes (so only the file can
// make it fail); mustLoad: the file decodes and the device takes the texture asked for.
void load(const Arguments& a, const d3dx8::DecodeResult decoded, const d3dx8::DecodedImage& image,
          UINT fileLevels, bool argumentsValid, bool mustLoad) {
    D3DXIMAGE_INFO info;
    std::memset(&info, 0xA5, sizeof info);
    IDirect3DTexture8* texture =
        reinterpret_cast<IDirect3DTexture8*>(&info);  // must be overwritten
    const HRESULT hr = D3DXCreateTextureFromFileExA(
        fixture->device, fixture->path.c_str(), a.width, a.height, a.mipLevels, a.usage, a.format,
        a.pool, a.filter, a.mipFilter, a.colorKey, &info, nullptr, &texture);
    switch (hr) {
        case D3D_OK:
        case D3DERR_INVALIDCALL:
        case D3DERR_NOTAVAILABLE:
        case D3DERR_OUTOFVIDEOMEMORY:
        case D3DXERR_INVALIDDATA:
        case E_OUTOFMEMORY: break;
        default: fault("an undocumented result", hr);
    }
    if (FAILED(hr)) {
        require(texture == nullptr, "out pointer not null after a failure", hr);
        if (hr == D3DXERR_INVALIDDATA)
            require(decoded != d3dx8::DecodeResult::Ok, "a decodable file called invalid", hr);
        if (decoded != d3dx8::DecodeResult::Ok && argumentsValid)
            require(hr == (decoded == d3dx8::DecodeResult::OutOfMemory ? E_OUTOFMEMORY
                                                                       : D3DXERR_INVALIDDATA),
                    "a file the decoder refuses, refused with another result", hr);
        require(!mustLoad, "a decodable file refused", hr);
        return;
    }
    require(decoded == d3dx8::DecodeResult::Ok, "a file the decoder refuses was loaded");
    require(texture != nullptr, "no texture");

    const d3dx8::ImageDescription& d = image.description;
    require(info.Width == d.width && info.Height == d.height && info.Depth == 1 &&
                info.MipLevels == fileLevels && info.Format == d.format &&
                info.ResourceType == D3DRTYPE_TEXTURE && info.ImageFileFormat == d.fileFormat,
            "pSrcInfo does not describe the file");

    // A default side: the file's rounded up to a power of two, within the device's 4096.
    const UINT w =
        isDefault(a.width) ? std::min<UINT>(std::bit_ceil(d.width), kDeviceMaxSide) : a.width;
    const UINT h =
        isDefault(a.height) ? std::min<UINT>(std::bit_ceil(d.height), kDeviceMaxSide) : a.height;
    const UINT chain = static_cast<UINT>(std::bit_width(w > h ? w : h));
    const UINT levels =
        isDefault(a.mipLevels) ? chain : (a.mipLevels < chain ? a.mipLevels : chain);
    require(texture->GetLevelCount() == levels, "level count");
    D3DSURFACE_DESC top{};
    require(SUCCEEDED(texture->GetLevelDesc(0, &top)), "GetLevelDesc");
    if (a.format == D3DFMT_UNKNOWN)
        require(top.Format == unknownFormatFor(d, a.colorKey), "format of UNKNOWN");
    for (UINT i = 0; i < levels; ++i) {
        D3DSURFACE_DESC desc{};
        require(SUCCEEDED(texture->GetLevelDesc(i, &desc)), "GetLevelDesc");
        require(desc.Width == ((w >> i) ? w >> i : 1) && desc.Height == ((h >> i) ? h >> i : 1),
                "level size");
        require(desc.Usage == a.usage && desc.Pool == a.pool, "usage or pool");
    }

    // At the file's own size nothing is scaled: level 0 holds the decoded texels.
    if (top.Width == d.width && top.Height == d.height && a.colorKey == 0 &&
        (top.Format == D3DFMT_A8R8G8B8 || top.Format == D3DFMT_X8R8G8B8)) {
        D3DLOCKED_RECT r{};
        require(SUCCEEDED(texture->LockRect(0, &r, nullptr, D3DLOCK_READONLY)), "LockRect");
        const uint32_t mask = top.Format == D3DFMT_A8R8G8B8 ? 0xffffffffu : 0x00ffffffu;
        for (UINT y = 0; y < d.height; ++y)
            for (UINT x = 0; x < d.width; ++x) {
                const uint8_t* t = image.pixels.at(x, y);
                const uint32_t want = D3DCOLOR_ARGB(t[3], t[0], t[1], t[2]);
                uint32_t got;
                std::memcpy(
                    &got, static_cast<const uint8_t*>(r.pBits) + ptrdiff_t{y} * r.Pitch + x * 4, 4);
                if ((got & mask) != (want & mask)) {
                    std::fprintf(stderr, "texel (%u, %u): 0x%08x, decoded 0x%08x\n", x, y, got,
                                 want);
                    fault("level 0 differs from the decoded picture");
                }
            }
        require(SUCCEEDED(texture->UnlockRect(0)), "UnlockRect");
    }
    require(texture->Release() == 0, "the texture has references besides the caller's");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    makeFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFile(data, size);
    const std::span<const uint8_t> file(data, size);
    d3dx8::DecodedImage image;
    UINT fileLevels = 1;
    // As the loader reads it: the levels of a DDS file (dds_decode.h), any other as one picture.
    d3dx8::DecodedFile read;
    d3dx8::DecodeResult decoded = d3dx8::decodeFile(file, read);
    if (decoded == d3dx8::DecodeResult::Ok && read.dds) {
        const d3dx8::DdsImage& dds = *read.dds;
        if (uint64_t{dds.description.width} * dds.description.height > (uint64_t{1} << 22))
            return 0;  // too big, as below
        decoded = d3dx8::ddsLevelPixels(file, dds, 0, image.pixels);
        image.description = dds.description;
        fileLevels = static_cast<UINT>(dds.levels.size());
    } else if (decoded == d3dx8::DecodeResult::Ok) {
        image = std::move(read.picture);
    }
    const bool ok = decoded == d3dx8::DecodeResult::Ok;
    if (ok && uint64_t{image.description.width} * image.description.height > (uint64_t{1} << 22))
        return 0;

    load(kProgram, decoded, image, fileLevels, true, ok);
    // The loader asks for the file's size rounded up to a power of two and kept within the
    // device's limit, so every decodable file loads at its default size too.
    load(kOwnSize, decoded, image, fileLevels, true, ok);
    load(drawn(hashOf(data, size)), decoded, image, fileLevels, false, false);
    return 0;
}
