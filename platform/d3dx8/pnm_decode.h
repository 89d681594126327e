// pnm_decode.h: binary Netpbm files (P5 grey, P6 colour) to RGBA texels, read by our own code.
// Needs: nothing beyond the decoder interface. Samples are scaled by the file's maximum value (a
// file with maximum 15 is not nearly black), 16-bit samples read most significant byte first.
#pragma once

#include <span>

#include "platform/d3dx8/image_decode.h"

namespace d3dx8 {

// The bytes start with "P5" or "P6". Ok fills `out`; any other result leaves it untouched.
DecodeResult decodePnm(std::span<const uint8_t> file, DecodedImage& out);

}  // namespace d3dx8
