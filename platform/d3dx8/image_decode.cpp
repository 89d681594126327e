// image_decode.cpp: reading an image file into memory, and the size limits.
// Needs: POSIX open, fstat and read.
// How: the file is opened by its name unchanged, non-blocking (a FIFO without a writer does not
// wait), found by fstat to be a regular file of at most kMaxFileBytes, and only then read whole
// into a buffer of its size, kReadPiece bytes a call. decodeImage, the dispatch to the decoders,
// is in file_format.cpp.
#include "platform/d3dx8/image_decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace d3dx8 {
namespace {

// What one read() asks for. A read from a regular file is not interrupted by a signal that has
// a handler (SIGTERM's, which ends the program): it runs when the call returns, so a whole
// 256 MiB file in one call would keep it waiting tens of milliseconds; 4 MiB takes well under
// one.
constexpr size_t kReadPiece = size_t{4} << 20;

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
            const ssize_t n =
                ::read(fd, data.data() + done, std::min(data.size() - done, kReadPiece));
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

}  // namespace d3dx8
