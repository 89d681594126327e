// pixels.cpp: a frame written as a binary PPM (pixels.h).
#include "tests/app/support/pixels.h"

#include <cstdio>

namespace app_support {

// Turns 0xRRGGBB pixels into a binary PPM, taking them in the order given; `pixels` must hold
// width * height values, since the count is not compared with the header.
bool writePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    bool written = true;
    for (uint32_t p : pixels) {
        // The casts keep the low 8 bits, dropping the top byte: 0xFFDC1E1E gives 220, 30, 30.
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                      static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        written = written && std::fwrite(rgb, 1, 3, f) == 3;
    }
    // Closing comes first so that the file is closed even after a failed write; it also flushes,
    // which can itself fail.
    return std::fclose(f) == 0 && written;
}

}  // namespace app_support
