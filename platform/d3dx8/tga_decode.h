// tga_decode.h: Truevision TGA files to RGBA texels, read by our own code.
// Needs: nothing beyond the decoder interface.
#pragma once

#include <span>

#include "platform/d3dx8/image_decode.h"

namespace d3dx8 {

// An 18-byte TGA header of a known image type with consistent sizes. TGA files have no
// signature: this is the test of the fallback row of the table of file types (file_format.h),
// tried after every signature.
bool isTgaHeader(std::span<const uint8_t> file);

// The bytes pass isTgaHeader. Ok fills `out`; any other result leaves it untouched.
DecodeResult decodeTga(std::span<const uint8_t> file, DecodedImage& out);

}  // namespace d3dx8
