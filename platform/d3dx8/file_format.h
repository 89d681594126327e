// file_format.h: the types of image file the loader reads, as one table of signature -> decoder,
// and the one dispatch through it.
// Needs: nothing beyond the decoders of this folder. Used by decodeImage (image_decode.h) and by
// the texture loader (decodeFile).
//
// THE TABLE (kFileTypes in file_format.cpp), tried in this order
//   type   signature (the file's first bytes)   decoder                          D3DXIFF_
//   BMP    "BM"                                 decodeBmp                        BMP
//   PNG    89 "PNG" 0D 0A 1A 0A                 decodePng (libpng)               PNG
//   JPEG   FF D8 FF                             decodeJpeg (libjpeg-turbo)       JPG
//   PNM    "P5" (binary PGM), "P6" (binary PPM) decodePnm                        PPM
//   DDS    "DDS "                               decodeDds: the file's levels     DDS
//   TGA    none: the fallback, tried after every signature: an 18-byte header of a known image
//          type with consistent colour-map and pixel sizes (isTgaHeader, tga_decode.h)
//                                               decodeTga                        TGA
//   Any other file (GIF, HDR, PSD, PIC, ASCII or bitmap PNM, empty...) matches no row and is
//   UnknownFormat. The variants each decoder reads are in image_decode.h and dds_decode.h.
//
// THE DISPATCH
//   decodeFile and decodeImage both: an empty file is UnknownFormat, one of more than
//   kMaxFileBytes FileTooLarge, then the first row that matches decodes it (its results, as
//   image_decode.h lists them); std::bad_alloc from a decoder is OutOfMemory. A DDS file holds
//   levels, not one picture: decodeFile reads them, decodeImage refuses it (UnknownFormat).
#pragma once

#include <optional>
#include <span>

#include "platform/d3dx8/dds_decode.h"
#include "platform/d3dx8/image_decode.h"

namespace d3dx8 {

enum class FileType { Unknown, Bmp, Png, Jpeg, Pnm, Dds, Tga };

// The type of the first row the bytes match; Unknown for none.
FileType identifyFileType(std::span<const uint8_t> file);

// The D3DXIMAGE_FILEFORMAT of a type's row (D3DXIFF_BMP for Unknown).
D3DXIMAGE_FILEFORMAT fileFormatOf(FileType type);

// A file decoded by its row: one picture, or the levels of a DDS file, whose texels are read from
// the file's bytes when they are wanted (ddsLevelPixels, ddsLevelBytes).
struct DecodedFile {
    DecodedImage picture;         // every type but DDS
    std::optional<DdsImage> dds;  // a DDS file (picture is then not written)
};

// Decodes the bytes of a file of any row; `work`, when given, receives the decode's work (0 for
// the types without a work limit). Ok fills `out`; any other result leaves it untouched.
DecodeResult decodeFile(std::span<const uint8_t> file, DecodedFile& out,
                        DecodeWork* work = nullptr);

}  // namespace d3dx8
