// compare.cpp: the matching rule and the difference image.
#include "tests/platform/d3d8/conformance/compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace conformance {
namespace {

// Sorts the pixels of a frame into four classes against a reference and turns the outcome into
// text or a picture. compareFrames does the sorting once, filling the counts and the per-pixel
// classes of a Comparison; report and diffImage only read them. diffImage therefore needs the
// reference that was compared, since it pairs pixels and classes by index. Colours are read
// through Frame::at, which drops the high byte before they are compared.
int largestChannelDifference(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                 static_cast<int>((b >> shift) & 0xFF)));
    return d;
}

// Whether `color` stands in `frame` at (x, y) or one of its eight neighbours.
bool nearby(const Frame& frame, int x, int y, uint32_t color) {
    // The bounds are clamped to the frame, so a corner pixel looks at 2 x 2 pixels and not 3 x 3.
    for (int j = std::max(y - 1, 0); j <= std::min(y + 1, frame.height - 1); ++j)
        for (int i = std::max(x - 1, 0); i <= std::min(x + 1, frame.width - 1); ++i)
            if (frame.at(i, j) == color) return true;
    return false;
}

std::string hex(uint32_t c) {
    char s[16];
    std::snprintf(s, sizeof s, "#%06X", c & 0xFFFFFFu);
    return s;
}

}  // namespace

Comparison compareFrames(const Frame& ours, const Frame& reference) {
    Comparison c;
    // Empty frames are refused along with unequal ones, so no pixel is indexed and matches() is
    // false for them.
    if (ours.width != reference.width || ours.height != reference.height || ours.width <= 0 ||
        ours.height <= 0) {
        c.sameSize = false;
        return c;
    }
    c.pixels = static_cast<long>(ours.width) * ours.height;
    c.classes.resize(static_cast<size_t>(c.pixels));
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const uint32_t a = ours.at(x, y), r = reference.at(x, y);
            PixelClass& k = c.classes[static_cast<size_t>(y) * ours.width + x];
            if (a == r) {
                k = PixelClass::Identical;
                ++c.identical;
            } else if (largestChannelDifference(a, r) == 1) {
                k = PixelClass::OffByOne;
                ++c.offByOne;
            } else if (nearby(reference, x, y, a) && nearby(ours, x, y, r)) {
                k = PixelClass::Explained;
                ++c.explained;
            } else {
                k = PixelClass::Unexplained;
                // The postfix test is true only for the first such pixel, which fixes the place
                // the report names.
                if (c.unexplained++ == 0) {
                    c.firstX = x;
                    c.firstY = y;
                    c.firstOurs = a;
                    c.firstReference = r;
                }
            }
        }
    return c;
}

std::string Comparison::report() const {
    if (!sameSize) return "FAILED size: the frame and the reference differ in size\n";
    std::string s;
    auto line = [&](bool ok, const std::string& text) {
        s += (ok ? "ok     " : "FAILED ") + text + "\n";
    };
    std::string unexplainedText = "unexplained pixels: " + std::to_string(unexplained);
    if (unexplained > 0)
        unexplainedText += ", the first at (" + std::to_string(firstX) + ", " +
                           std::to_string(firstY) + "): ours " + hex(firstOurs) + ", reference " +
                           hex(firstReference);
    line(unexplainedOk(), unexplainedText);
    line(offByOneOk(), "pixels off by one unit: " + std::to_string(offByOne) + " (at most " +
                           std::to_string(kMaxOffByOne) + ")");
    char percent[32];
    // The 100.0 makes the division floating point: 398 of 400 pixels prints 99.500.
    std::snprintf(percent, sizeof percent, "%.3f", pixels ? 100.0 * identical / pixels : 0.0);
    line(identicalOk(), std::string("identical pixels: ") + percent + " % (at least 99.5 %); " +
                            std::to_string(explained) + " explained by a one-pixel shift");
    return s;
}

Frame diffImage(const Frame& reference, const Comparison& c) {
    Frame out = reference;
    // With unequal sizes classes is empty, so the reference is returned unmarked.
    if (!c.sameSize) return out;
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        switch (c.classes[i]) {
            case PixelClass::Identical: {
                // A faded copy: the picture stays readable and the marks stand out.
                uint32_t p = reference.pixels[i], faded = 0;
                // Moves each channel three quarters of the way to white: 0 becomes 191, 128
                // becomes 223 and 255 stays. The sum divided by 4 is at most 255, so nothing
                // spills into the next channel.
                for (int shift = 0; shift < 24; shift += 8)
                    faded |= ((((p >> shift) & 0xFF) + 3 * 255) / 4) << shift;
                out.pixels[i] = faded;
                break;
            }
            case PixelClass::OffByOne: out.pixels[i] = 0x0000FF; break;
            case PixelClass::Explained: out.pixels[i] = 0xFFD000; break;
            case PixelClass::Unexplained: out.pixels[i] = 0xFF0000; break;
        }
    }
    return out;
}

}  // namespace conformance
