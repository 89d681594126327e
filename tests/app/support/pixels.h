// pixels.h: what the program's tests look for in a frame (tests/support/ppm.h keeps one to
// look at). Needs: the standard library only (link app_pixels; app_test_support and
// x11_test_support bring it).
//
// Frames are 0xRRGGBB words, rows top to bottom; the top byte is whatever the window kept there
// (the device's X8R8G8B8 leaves it undefined), so every test here ignores it.
#pragma once

#include <cstdint>

namespace app_support {

// The demo's clear colour.
constexpr uint32_t kWhite = 0xffffff;

inline bool isWhite(uint32_t pixel) { return (pixel & 0xffffff) == kWhite; }

}  // namespace app_support
