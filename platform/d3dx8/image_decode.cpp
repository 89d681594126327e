// image_decode.cpp: image files to RGBA texels; the one user of stb_image.
// Needs: image_decode.h, bmp_decode.h, file_format.h, stb_image.h (Debian's libstb-dev, v2.27).
//   [X] the whole file is read into memory first: opened by its name unchanged, regular files
//       only (a FIFO or device does not block or stream forever), at most kMaxFileBytes
//   [X] BMP by bmp_decode, PNM by pnm_decode; every other type by stb_image, after
//       file_format's checks: first of what stb_image gets wrong (JPEG Huffman tables it
//       would overrun, PSD alpha it would un-matte out of range), then, with the header's
//       size, that the file is complete
//   [X] stb_image returns the file's own channels (asking it for 4 takes conversion paths that
//       misread 16-bit data); 1 (grey), 2 (grey, alpha), 3 and 4 are widened to RGBA here
//   [X] width and height come from the header (stbi_info_from_memory) and are checked against
//       the limits before anything is decoded or allocated (stb_image's own, wider
//       STBI_MAX_DIMENSIONS stays, so a header beyond ours reports its size: ImageTooLarge)
//   [X] stb_image is compiled here alone, static, without stdio and failure strings: it prints
//       nothing; its allocations are zero-filled (a short file never leaves memory unwritten)
//       and refused beyond kMaxDecoderAllocation
//   [X] opaque files decode with alpha 255; 16-bit channels are cut to 8 bits; HDR is mapped
//       to 8 bits with stb_image's gamma 2.2
//   [X] description: size, file type, the pixel format the file stores, alpha channel
#include "d3dx8/image_decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "d3dx8/bmp_decode.h"
#include "d3dx8/file_format.h"
#include "d3dx8/pnm_decode.h"

namespace {

// Set when stb_image asks for more than kMaxDecoderAllocation, or the system has no memory.
thread_local bool stbAllocationRefused = false;
thread_local bool stbOutOfMemory = false;

void* stbAllocate(size_t size) {
    if (size > d3dx8::kMaxDecoderAllocation) {
        stbAllocationRefused = true;
        return nullptr;
    }
    void* p = std::calloc(1, size ? size : 1);
    if (!p) stbOutOfMemory = true;
    return p;
}

void* stbReallocate(void* old, size_t size) {
    if (size > d3dx8::kMaxDecoderAllocation) {
        stbAllocationRefused = true;
        return nullptr;
    }
    void* p = std::realloc(old, size ? size : 1);
    if (!p) stbOutOfMemory = true;
    return p;
}

}  // namespace

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_NO_BMP  // bmp_decode.cpp reads BMP
#define STBI_NO_PNM  // pnm_decode.cpp reads PNM
#define STBI_MALLOC(size) stbAllocate(size)
#define STBI_REALLOC(p, size) stbReallocate(p, size)
#define STBI_FREE(p) std::free(p)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace d3dx8 {
namespace {

struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

DecodeResult decodeWithStb(std::span<const uint8_t> file, FileType type, DecodedImage& out) {
    const int length = static_cast<int>(file.size());  // <= kMaxFileBytes
    if (DecodeResult r = checkStbHazards(file, type); r != DecodeResult::Ok) return r;
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(file.data(), length, &width, &height, &channels))
        return DecodeResult::Corrupt;
    if (width <= 0 || height <= 0) return DecodeResult::Corrupt;
    if (DecodeResult r = checkImageSize(width, height); r != DecodeResult::Ok) return r;
    if (DecodeResult r = checkFileComplete(file, type, width, height); r != DecodeResult::Ok)
        return r;

    stbAllocationRefused = false;
    stbOutOfMemory = false;
    int decodedWidth = 0, decodedHeight = 0;
    const std::unique_ptr<stbi_uc, StbFree> decoded(stbi_load_from_memory(
        file.data(), length, &decodedWidth, &decodedHeight, &channels, 0));
    if (!decoded) {
        if (stbOutOfMemory) return DecodeResult::OutOfMemory;
        return stbAllocationRefused ? DecodeResult::ImageTooLarge : DecodeResult::Corrupt;
    }
    if (decodedWidth != width || decodedHeight != height || channels < 1 || channels > 4)
        return DecodeResult::Corrupt;

    DecodedImage result;
    result.pixels = RgbaImage(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    const stbi_uc* in = decoded.get();
    uint8_t* t = result.pixels.texels.data();
    for (size_t i = 0, n = size_t{result.pixels.width} * result.pixels.height; i < n; ++i) {
        const stbi_uc* s = in + i * channels;
        const bool grey = channels < 3;
        t[4 * i + 0] = s[0];
        t[4 * i + 1] = grey ? s[0] : s[1];
        t[4 * i + 2] = grey ? s[0] : s[2];
        t[4 * i + 3] = channels == 2 ? s[1] : channels == 4 ? s[3] : 255;
    }

    // GIF and PSD always decode to 4 channels; only the texels tell whether a GIF has alpha, and
    // a PSD read here has none (4 or more channels are refused before decoding).
    const bool fourAlways = type == FileType::Gif || type == FileType::Psd;
    bool hasAlpha = (channels == 2 || channels == 4) && !fourAlways;
    for (size_t i = 3; !hasAlpha && i < result.pixels.texels.size(); i += 4)
        hasAlpha = result.pixels.texels[i] != 255;

    ImageDescription& d = result.description;
    d.width = static_cast<uint32_t>(width);
    d.height = static_cast<uint32_t>(height);
    d.fileFormat = fileFormatOf(type);
    d.hasAlpha = hasAlpha;
    if (isPalettised(file, type)) d.format = D3DFMT_P8;
    else if (channels == 1) d.format = D3DFMT_L8;
    else if (channels == 2) d.format = D3DFMT_A8L8;
    else if (channels == 3 || type == FileType::Psd) d.format = D3DFMT_R8G8B8;
    else d.format = D3DFMT_A8R8G8B8;
    out = std::move(result);
    return DecodeResult::Ok;
}

}  // namespace

DecodeResult checkImageSize(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0) return DecodeResult::Corrupt;
    if (width > kMaxImageDimension || height > kMaxImageDimension ||
        width * height * 4 > kMaxImageBytes)
        return DecodeResult::ImageTooLarge;
    return DecodeResult::Ok;
}

DecodeResult readImageFile(const char* path, std::vector<uint8_t>& bytes) {
    // O_NONBLOCK: opening a FIFO with no writer must not wait; regular files ignore it.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return DecodeResult::Unreadable;
    const FileCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return DecodeResult::Unreadable;
    if (info.st_size < 0) return DecodeResult::Unreadable;
    if (static_cast<uint64_t>(info.st_size) > kMaxFileBytes) return DecodeResult::FileTooLarge;
    try {
        std::vector<uint8_t> data(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return DecodeResult::Unreadable;  // an error, or the file shrank
            done += static_cast<size_t>(n);
        }
        bytes = std::move(data);
    } catch (const std::bad_alloc&) {
        return DecodeResult::OutOfMemory;
    }
    return DecodeResult::Ok;
}

DecodeResult decodeImage(std::span<const uint8_t> file, DecodedImage& out) {
    if (file.empty()) return DecodeResult::UnknownFormat;
    if (file.size() > kMaxFileBytes) return DecodeResult::FileTooLarge;
    try {
        switch (const FileType type = identifyFileType(file)) {
            case FileType::Unknown: return DecodeResult::UnknownFormat;
            case FileType::Bmp: return decodeBmp(file, out);
            case FileType::Pnm: return decodePnm(file, out);
            default: return decodeWithStb(file, type, out);
        }
    } catch (const std::bad_alloc&) {
        return DecodeResult::OutOfMemory;
    }
}

}  // namespace d3dx8
