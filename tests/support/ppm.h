// ppm.h: a frame written as a binary PPM (P6), for people to look at what a test or benchmark
// drew. Needs: the standard library only ("tests/support/ppm.h").
//   [X] width x height pixels 0x??RRGGBB (the top byte ignored), row y at firstRow + y * pitch
//       pixels: a negative pitch writes a bottom-up buffer (an OpenGL read-back) top row first
//   [X] false when the file cannot be made or written whole, or the size is empty
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ppm {

inline bool write(const std::string& path, int width, int height, const uint32_t* firstRow,
                  ptrdiff_t pitch) {
    if (width <= 0 || height <= 0 || !firstRow) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return false;
    std::fprintf(f.get(), "P6\n%d %d\n255\n", width, height);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = firstRow + y * pitch;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<unsigned char>(src[x] >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(src[x] >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(src[x]);
        }
        if (std::fwrite(row.data(), 1, row.size(), f.get()) != row.size()) return false;
    }
    return std::fclose(f.release()) == 0;
}

// Pixels packed row by row, top row first.
inline bool write(const std::string& path, int width, int height,
                  const std::vector<uint32_t>& pixels) {
    if (pixels.size() < static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0))
        return false;
    return write(path, width, height, pixels.data(), width);
}

}  // namespace ppm
