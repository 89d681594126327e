// pnm_decode.h: binary Netpbm files (P5 grey, P6 colour) to RGBA texels, read by our own code.
// Needs: image_decode.h. stb_image is not used for PNM: it ignores the maximum value (a file
// with maximum 15 would come out nearly black), and its 16-bit path converts channel counts
// on 16-bit data as if it were 8-bit, reading past the end of its buffer.
#pragma once

#include <span>

#include "d3dx8/image_decode.h"

namespace d3dx8 {

// The bytes start with "P5" or "P6". Ok fills `out`; any other result leaves it untouched.
DecodeResult decodePnm(std::span<const uint8_t> file, DecodedImage& out);

}  // namespace d3dx8
