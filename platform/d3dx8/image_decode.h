// image_decode.h: image files to RGBA texels and their description, within size and work limits.
// Needs: libpng 1.6 and libjpeg-turbo (libjpeg 6.2 interface), through their decoders. Implemented
// in image_decode.cpp (reading, limits), file_format.cpp (decodeImage: the table of file types
// and the dispatch through it), bmp_decode.cpp, png_decode.cpp (libpng), jpeg_decode.cpp
// (libjpeg-turbo), tga_decode.cpp and pnm_decode.cpp.
//
// WHAT IT DOES
//   readImageFile reads a whole file into memory, the name passed to open() unchanged.
//   decodeImage turns the bytes into an RgbaImage (row 0 at the top, R G B A bytes) and an
//   ImageDescription: the size, the format the file stores its pixels in, the file type and
//   whether the picture has an alpha channel.
//
// IT DOES NOT
//   scale, key or convert the picture (texture_loader and resample do that), print anything,
//   or read more than the limits below allow.
//
// FILE TYPES (which bytes are which type: the table in file_format.h)
//   BMP    YES  1, 4, 8 (palette), 16, 24, 32 bits; bottom-up and top-down; BI_RGB,
//               BI_BITFIELDS and BI_ALPHABITFIELDS; BI_RLE8 and BI_RLE4 (bottom-up only);
//               core, info and V2 to V5 headers
//   BMP    ---  embedded JPEG/PNG, OS/2 2.x headers (and their RLE24, Huffman), 2 and 64 bits
//   PNG    YES  every colour type and bit depth (16-bit channels are cut to 8), tRNS,
//               interlaced; palette indices past the palette read as opaque black
//   JPEG   YES  baseline, extended and progressive Huffman; grey, YCbCr, RGB, CMYK, YCCK
//   JPEG   ---  12-bit samples (arithmetic coding is read, by libjpeg)
//   TGA    YES  true colour 15, 16, 24, 32 bits, grey 8 (and 16: with alpha), palette indices
//               of 8 or 16 bits into 15/16/24/32-bit entries; raw or RLE; all four
//               orientations (descriptor bits 4 and 5)
//   PPM    YES  binary P5 (grey) and P6 (colour), 8 and 16 bits, any maximum value
//   PPM    ---  ASCII P1-P3, P4 bitmaps, P7
//   DDS    ---  here (UnknownFormat): a DDS file holds levels, not one picture; decodeFile
//               (file_format.h) reads them for the texture loader (dds_decode.h)
//   GIF, HDR, PSD, PIC and any other type: --- (UnknownFormat)
//
// ERRORS
//   Every function returns a DecodeResult and leaves its outputs untouched unless it is Ok (the
//   work report aside). The size limits are checked from the file's header before any pixel
//   memory is allocated, the work limits before the work they bound starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <d3dx8.h>
#include "platform/d3dx8/rgba_image.h"

namespace d3dx8 {

// Limits on what the loader accepts: a file larger than kMaxFileBytes is not read; an image
// whose RGBA texels would take more than kMaxImageBytes is refused from its header (a side may
// be as long as that allows: kMaxImageDimension follows from it and only keeps every index and
// product of sizes well inside 32 and 64 bits); a texture whose top level would take more than
// kMaxTextureBytes as RGBA texels is not filled (the device is asked first, and refuses sizes
// beyond its own limit). No single decoder allocation may exceed kMaxDecoderAllocation (16-bit
// channels and intermediate rows need up to about three times the final size).
inline constexpr uint64_t kMaxFileBytes = uint64_t{256} << 20;        // 256 MiB
inline constexpr uint64_t kMaxImageBytes = uint64_t{256} << 20;       // 256 MiB = 64 Mi texels
inline constexpr uint32_t kMaxImageDimension = kMaxImageBytes / 4;    // 2^26 texels
inline constexpr uint64_t kMaxTextureBytes = uint64_t{256} << 20;     // 256 MiB = 8192 x 8192
inline constexpr uint64_t kMaxDecoderAllocation = uint64_t{1} << 30;  // 1 GiB

// Work limits. Decoding takes time in proportion to the file's bytes and to the decoded texels,
// both bounded above, and in two formats to what their headers declare, which a small file may
// make huge: that is bounded here, counted from the headers before the work starts, and a
// file beyond a limit is refused at once (ImageTooLarge). Each limit is about a second of
// decoding on the machine of the README's figures.
//   JPEG: every scan visits each of its blocks (8 x 8 samples of one component; an interleaved
//         scan also the blocks that pad its MCUs). The largest ordinary progressive picture the
//         size limit allows, 8192 x 8192 in colour without subsampling, takes 14 Mi visits
//         with libjpeg's usual 10 scans (CMYK: 24 Mi); the limit is 40 Mi. At most
//         kMaxJpegScans scans.
//   PNG:  libpng inflates and unfilters every stored row of every pass: its filter byte and
//         samples count as bytes, and the row itself as kPngRowWork more. The limit is the
//         largest 8-bit picture's (8192 x 8192 RGBA: 256 Mi and 8192 rows) with an eighth to
//         spare: 16-bit pictures up to 37 (RGBA) or 50 (RGB) megapixels fit, and 8-bit grey
//         pictures 1 pixel wide up to 16 Mi rows.
inline constexpr uint32_t kMaxJpegScans = 1000;
inline constexpr uint64_t kMaxJpegBlockVisits = uint64_t{40} << 20;
inline constexpr uint64_t kPngRowWork = 16;
inline constexpr uint64_t kMaxPngWork = uint64_t{288} << 20;

enum class DecodeResult {
    Ok,
    Unreadable,     // missing, not a regular file, or a read error
    FileTooLarge,   // more than kMaxFileBytes
    UnknownFormat,  // no decoder recognises the bytes (an empty file included)
    Unsupported,    // a known file type in a variant that is not read (BMP with JPEG, ...)
    Corrupt,        // a bad header or value, or data cut short
    ImageTooLarge,  // beyond kMaxImageDimension or kMaxImageBytes, or a work limit
    OutOfMemory,
};

struct ImageDescription {
    uint32_t width = 0;
    uint32_t height = 0;
    // How the file stores its pixels: D3DFMT_R8G8B8 (24-bit), D3DFMT_X8R8G8B8 or
    // D3DFMT_A8R8G8B8 (32-bit without or with alpha), D3DFMT_P8 (palette), D3DFMT_L8 (grey),
    // D3DFMT_A8L8 (grey and alpha), or one of the 16-bit formats for 16-bit BMPs and TGAs.
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
    bool hasAlpha = false;  // the file has an alpha channel, or its texels are not all opaque
};

struct DecodedImage {
    ImageDescription description;
    RgbaImage pixels;  // opaque files decode with alpha 255
};

// The work of one decode, in the units of its format's work limit (JPEG: block visits; PNG:
// bytes and rows); 0 for the other formats. Reported whatever the result.
struct DecodeWork {
    uint64_t declared = 0;  // what the headers ask for, counted before the work starts
    uint64_t done = 0;      // what the decoder went on to do: never more than its limit
};

// Reads the whole file named `path` (passed to open() unchanged) into `bytes`.
DecodeResult readImageFile(const char* path, std::vector<uint8_t>& bytes);

// Decodes the bytes of an image file of any of the types above; `work`, when given, receives
// the decode's work.
DecodeResult decodeImage(std::span<const uint8_t> file, DecodedImage& out,
                         DecodeWork* work = nullptr);

// Refuses sizes beyond the limits: width * height * 4 <= kMaxImageBytes (so each side at most
// kMaxImageDimension). Zero sizes are Corrupt.
DecodeResult checkImageSize(uint64_t width, uint64_t height);

}  // namespace d3dx8
