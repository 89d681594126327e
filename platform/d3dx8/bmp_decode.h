// bmp_decode.h: Windows bitmap files (.bmp, .dib) to RGBA texels, read by our own code.
// Needs: nothing beyond the decoder interface (image_decode.h). Pixel rows cut short and palette
// entries the file never stored are refused, never read as zeros.
#pragma once

#include <span>

#include "platform/d3dx8/image_decode.h"

namespace d3dx8 {

// The bytes start with "BM". Ok fills `out`; any other result leaves it untouched.
DecodeResult decodeBmp(std::span<const uint8_t> file, DecodedImage& out);

}  // namespace d3dx8
