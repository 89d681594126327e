// image_decode.cpp: image files to RGBA texels: reading the file, the limits, the decoders.
// Needs: nothing beyond the decoders of this folder.
//   [X] the whole file is read into memory first: opened by its name unchanged, regular files
//       only (a FIFO or device does not block or stream forever), at most kMaxFileBytes
//   [X] one decoder per file type, picked by file_format's identifyFileType: BMP by
//       bmp_decode, PNG by png_decode (libpng), JPEG by jpeg_decode (libjpeg-turbo), TGA by
//       tga_decode, PNM by pnm_decode; anything else is UnknownFormat
//   [X] each decoder checks the header's size against the limits before allocating texels;
//       the JPEG and PNG decoders check their work limits too, and report their work
#include "d3dx8/image_decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "d3dx8/bmp_decode.h"
#include "d3dx8/file_format.h"
#include "d3dx8/jpeg_decode.h"
#include "d3dx8/png_decode.h"
#include "d3dx8/pnm_decode.h"
#include "d3dx8/tga_decode.h"

namespace d3dx8 {
namespace {

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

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

DecodeResult decodeImage(std::span<const uint8_t> file, DecodedImage& out, DecodeWork* work) {
    if (work) *work = {};
    if (file.empty()) return DecodeResult::UnknownFormat;
    if (file.size() > kMaxFileBytes) return DecodeResult::FileTooLarge;
    try {
        switch (identifyFileType(file)) {
            case FileType::Unknown: return DecodeResult::UnknownFormat;
            case FileType::Bmp: return decodeBmp(file, out);
            case FileType::Png: return decodePng(file, out, work);
            case FileType::Jpeg: return decodeJpeg(file, out, work);
            case FileType::Pnm: return decodePnm(file, out);
            case FileType::Tga: return decodeTga(file, out);
        }
        return DecodeResult::UnknownFormat;
    } catch (const std::bad_alloc&) {
        return DecodeResult::OutOfMemory;
    }
}

}  // namespace d3dx8
