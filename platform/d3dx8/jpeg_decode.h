// jpeg_decode.h: JPEG files to RGBA texels, through Debian's libjpeg-turbo.
// Needs: libjpeg-turbo, in the .cpp only. Implemented in jpeg_decode.cpp, the one file that calls
// libjpeg (its setjmp-based error exits stay inside it).
#pragma once

#include <span>

#include "platform/d3dx8/image_decode.h"

namespace d3dx8 {

// The bytes start with FF D8 FF. Ok fills `out`; any other result leaves it untouched. `work`,
// when given, receives the block visits of the file's scans (kMaxJpegBlockVisits): declared,
// counted from the scan headers before any scan is decoded; done, those of the scans libjpeg
// started.
DecodeResult decodeJpeg(std::span<const uint8_t> file, DecodedImage& out,
                        DecodeWork* work = nullptr);

}  // namespace d3dx8
