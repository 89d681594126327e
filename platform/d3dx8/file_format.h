// file_format.h: which type of image file some bytes are, and whether all of it is there.
// Needs: image_decode.h. Used by image_decode.cpp before it hands the bytes to stb_image, which
// reads past the end of a short file as zeros (or leaves TGA rows unwritten) instead of
// failing: the checks here find a cut file from its own structure first.
#pragma once

#include <span>

#include "d3dx8/image_decode.h"

namespace d3dx8 {

enum class FileType { Unknown, Bmp, Png, Jpeg, Gif, Psd, Hdr, Pic, Pnm, Tga };

// By signature; TGA, which has none, when its 18-byte header holds a known image type with
// consistent colour-map and pixel sizes. PNM means binary P5 or P6 only.
FileType identifyFileType(std::span<const uint8_t> file);

// Ok when the file holds every byte its structure declares, as far as it can be told cheaply:
//   PNG   every chunk up to and including IEND lies inside the file
//   JPEG  the end-of-image marker FF D9 is present
//   TGA   the id, the palette and the pixels (or RLE packets for every pixel) are present
//   HDR   every pixel, flat or in run-length rows, is present, and no run is empty
//   PSD   the sections before the pixels, and every sample (raw) or PackBits run (RLE) of the
//         channels read, are present
//   other types: always Ok (BMP and PNM decoders check for themselves; stb_image reads the
//   missing data of GIF and PIC as zeros)
// Otherwise Corrupt. width and height are the header's, already within the limits.
DecodeResult checkFileComplete(std::span<const uint8_t> file, FileType type, uint32_t width,
                               uint32_t height);

// What stb_image 2.27 gets wrong by itself, refused before it reads even the header (its JPEG
// header pass reads the tables that come before the frame):
//   JPEG  a Huffman table (DHT) of more than 256 codes (the symbols are bytes) is Corrupt:
//         stb_image would write past its tables. Tables are found as stb_image finds them: at
//         each FF, FF fill and marker byte outside the segments skipped by their lengths, in
//         the header and between and inside scans alike
//   PSD   4 or more channels is Unsupported: stb_image removes the white matte of such
//         pictures with a float to byte conversion that is undefined (and wrong) for a colour
//         darker than the matte allows
//   other types: always Ok.
DecodeResult checkStbHazards(std::span<const uint8_t> file, FileType type);

// PNG colour type 3, TGA image types 1 and 9, every GIF.
bool isPalettised(std::span<const uint8_t> file, FileType type);

D3DXIMAGE_FILEFORMAT fileFormatOf(FileType type);

}  // namespace d3dx8
