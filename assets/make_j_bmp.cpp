// make_j_bmp.cpp: draws the demo's picture, j.bmp, a 256 x 256 24-bit bitmap.
//
// The picture shows its orientation at a glance: each corner has a square of its own colour
// (top left red, top right green, bottom left blue, bottom right yellow), a large dark letter J
// stands in the middle (its hook at the bottom, bending to the left), and a small white arrow in
// the top band points up. Nothing in it is symmetric under a flip or a turn.
//
// Usage: make_j_bmp OUTPUT.bmp
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 256;

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb kRed{220, 30, 30};
constexpr Rgb kGreen{30, 170, 60};
constexpr Rgb kBlue{30, 60, 210};
constexpr Rgb kYellow{240, 210, 20};
constexpr Rgb kInk{40, 30, 80};
constexpr Rgb kWhite{255, 255, 255};

class Picture {
public:
    Picture() : pixels_(kSize * kSize) {
        // Background: a soft gradient, lighter at the top, so even the plain area tells up from down.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                at(x, y) = Rgb{static_cast<uint8_t>(200 - y / 4), static_cast<uint8_t>(220 - y / 5),
                               static_cast<uint8_t>(235 - y / 8)};
    }

    Rgb& at(int x, int y) { return pixels_[y * kSize + x]; }  // (0, 0) is the top left

    void fill(int x0, int y0, int x1, int y1, Rgb c) {  // x1, y1 exclusive
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) at(x, y) = c;
    }

    // Writes a bottom-up 24-bit BMP: rows of 768 bytes (a multiple of 4, no padding), B G R.
    bool write(const char* path) {
        std::FILE* f = std::fopen(path, "wb");
        if (!f) return false;
        const uint32_t imageBytes = kSize * kSize * 3;
        const uint32_t fileBytes = 14 + 40 + imageBytes;
        std::vector<uint8_t> out;
        auto u16 = [&](uint32_t v) {
            out.push_back(v & 0xff);
            out.push_back((v >> 8) & 0xff);
        };
        auto u32 = [&](uint32_t v) {
            u16(v & 0xffff);
            u16(v >> 16);
        };
        out.push_back('B');
        out.push_back('M');
        u32(fileBytes);
        u32(0);
        u32(14 + 40);  // offset of the pixels
        u32(40);       // BITMAPINFOHEADER
        u32(kSize);
        u32(kSize);  // positive height: bottom-up rows
        u16(1);
        u16(24);
        u32(0);  // no compression
        u32(imageBytes);
        u32(2835);  // 72 dpi
        u32(2835);
        u32(0);
        u32(0);
        for (int y = kSize - 1; y >= 0; --y)
            for (int x = 0; x < kSize; ++x) {
                const Rgb c = at(x, y);
                out.push_back(c.b);
                out.push_back(c.g);
                out.push_back(c.r);
            }
        const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
        return std::fclose(f) == 0 && ok;
    }

private:
    std::vector<Rgb> pixels_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_j_bmp OUTPUT.bmp\n");
        return 2;
    }
    Picture p;

    // Corner squares, 40 x 40.
    p.fill(0, 0, 40, 40, kRed);
    p.fill(216, 0, 256, 40, kGreen);
    p.fill(0, 216, 40, 256, kBlue);
    p.fill(216, 216, 256, 256, kYellow);

    // The letter J: a top bar, a stem on the right of centre, and a hook bending left at the bottom.
    p.fill(84, 56, 196, 80, kInk);    // top bar
    p.fill(148, 80, 172, 196, kInk);  // stem
    p.fill(84, 172, 172, 196, kInk);  // foot of the hook
    p.fill(84, 140, 108, 172, kInk);  // tip of the hook, pointing up

    // An arrow pointing up, between the top corners.
    for (int row = 0; row < 12; ++row) p.fill(128 - row, 8 + row, 129 + row, 9 + row, kWhite);
    p.fill(124, 20, 133, 36, kWhite);

    if (!p.write(argv[1])) {
        std::fprintf(stderr, "make_j_bmp: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
