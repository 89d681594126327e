// rgba_image.h: an image in memory as 8-bit R, G, B, A bytes, the one form the loader works in.
// Needs: nothing beyond the C++ standard library. Made by image_decode, scaled by resample, written
// into textures by pixel_format.
//   [X] row 0 is the top row of the picture, texel (0, 0) its top-left corner
//   [X] 4 bytes per texel in the order R, G, B, A; rows follow each other without padding
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx8 {

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> texels;  // width * height * 4 bytes

    RgbaImage() = default;
    RgbaImage(uint32_t w, uint32_t h) : width(w), height(h), texels(size_t{w} * h * 4) {}

    uint8_t* at(uint32_t x, uint32_t y) { return texels.data() + (size_t{y} * width + x) * 4; }
    const uint8_t* at(uint32_t x, uint32_t y) const {
        return texels.data() + (size_t{y} * width + x) * 4;
    }
};

}  // namespace d3dx8
