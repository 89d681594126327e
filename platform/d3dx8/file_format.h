// file_format.h: which type of image file some bytes are.
// Needs: nothing beyond the decoder interface. Used by image_decode.cpp to pick a decoder.
#pragma once

#include <span>

#include "d3dx8/image_decode.h"

namespace d3dx8 {

enum class FileType { Unknown, Bmp, Png, Jpeg, Pnm, Tga };

// By signature; TGA, which has none, when its 18-byte header holds a known image type with
// consistent colour-map and pixel sizes. PNM means binary P5 or P6 only.
FileType identifyFileType(std::span<const uint8_t> file);

D3DXIMAGE_FILEFORMAT fileFormatOf(FileType type);

}  // namespace d3dx8
