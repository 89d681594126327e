// png_decode.h: PNG files to RGBA texels, through Debian's libpng.
// Needs: libpng 1.6, in the .cpp only. Implemented in png_decode.cpp, the one file that calls
// libpng (its setjmp-based error exits stay inside it).
#pragma once

#include <span>

#include "platform/d3dx8/image_decode.h"

namespace d3dx8 {

// The bytes start with the PNG signature. Ok fills `out`; any other result leaves it untouched.
// `work`, when given, receives the picture's work in kMaxPngWork's units: declared, worked out
// from the header before any row is read; done, that of the rows read.
DecodeResult decodePng(std::span<const uint8_t> file, DecodedImage& out,
                       DecodeWork* work = nullptr);

}  // namespace d3dx8
