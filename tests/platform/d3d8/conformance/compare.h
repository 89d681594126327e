// compare.h: the rule by which a frame matches its reference (README.md of this folder,
// "Comparing"), and the images that show where they differ.
//
// Colours are compared on red, green and blue (the back buffer is X8R8G8B8). A pixel that
// differs is
//   - off by one when no channel differs by more than one unit: a rounding tie at x.5; at most
//     kMaxOffByOne such pixels are allowed, wherever they are, whether or not a neighbour has
//     the same colour (the stricter of the two readings of the rule: a frame that passes here
//     passes the other too);
//   - otherwise explained when its colour stands in the reference within one pixel of it (its
//     3 x 3 neighbourhood, cut at the frame's border) and the reference's colour stands in the
//     frame within one pixel of it: an edge or a texel boundary shifted by one pixel;
//   - otherwise unexplained: any one of these fails the frame.
// And at least kMinIdentical of all pixels must be identical.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace conformance {

// width x height pixels, row by row, 0x00RRGGBB (the high byte is ignored).
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu;
    }
};

inline constexpr int kMaxOffByOne = 16;
inline constexpr double kMinIdentical = 0.995;

enum class PixelClass : uint8_t { Identical, OffByOne, Explained, Unexplained };

struct Comparison {
    bool sameSize = true;
    long pixels = 0;
    long identical = 0;
    long offByOne = 0;
    long explained = 0;
    long unexplained = 0;
    // The first unexplained pixel in row order, when there is one.
    int firstX = -1, firstY = -1;
    uint32_t firstOurs = 0, firstReference = 0;
    std::vector<PixelClass> classes;  // per pixel, row by row (empty when the sizes differ)
    bool unexplainedOk() const { return sameSize && unexplained == 0; }
    bool offByOneOk() const { return sameSize && offByOne <= kMaxOffByOne; }
    bool identicalOk() const {
        return sameSize && pixels > 0 && static_cast<double>(identical) >= kMinIdentical * pixels;
    }
    bool matches() const { return unexplainedOk() && offByOneOk() && identicalOk(); }

    // One line per rule part: whether it held, with the figures.
    std::string report() const;
};

Comparison compareFrames(const Frame& ours, const Frame& reference);

// The comparison as a picture: identical pixels as a faded copy of the reference, off-by-one
// pixels blue, explained ones yellow, unexplained ones red.
Frame diffImage(const Frame& reference, const Comparison& c);

}  // namespace conformance
