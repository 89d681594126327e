// dds_decode.h: DirectDraw Surface files (.dds): the header read and checked, each level of the
// file's mip chain found, and any level read as RGBA texels. Read by our own code, from the
// format's published description.
// Needs: nothing beyond the decoder interface (image_decode.h). The DDS row of the table of file
// types (file_format.h): decodeFile reads a DDS file's header with decodeDds, and the texture
// loader each level it needs with ddsLevelPixels or ddsLevelBytes.
//
// WHAT IT DOES
//   decodeDds reads the 128-byte head ("DDS ", then DDS_HEADER of 124 bytes with its
//   DDS_PIXELFORMAT of 32), decides how the texels are stored and where every level of the mip
//   chain lies, and checks that all of it is inside the file, in 64-bit arithmetic, before
//   anything else is read. ddsLevelPixels turns one level into RGBA texels; ddsLevelBytes gives
//   its stored bytes (for copying them into a texture of the same format unchanged).
//
// IT DOES NOT
//   read cube maps, volume textures, the "DX10" extended header, FourCC codes other than DXT1 to
//   DXT5, YUV, bump-map or palette files (all Unsupported), nor trust dwPitchOrLinearSize: the
//   level sizes follow from the size and the format (rows tightly packed,
//   (width * bits + 7) / 8 bytes; DXT in whole 4 x 4 blocks).
//
// PIXEL FORMATS (ddspf.dwFlags)
//   DDPF_FOURCC  DXT1 (hasAlpha when a block shows a transparent texel), DXT2 .. DXT5   YES
//   DDPF_RGB     8, 16, 24, 32 bits, any contiguous R, G, B masks, with DDPF_ALPHAPIXELS the
//                alpha mask; a missing colour reads 0, missing alpha 255              YES
//   DDPF_LUMINANCE  8 or 16 bits, luminance in the R mask, alpha with DDPF_ALPHAPIXELS  YES
//   DDPF_ALPHA   8 or 16 bits, alpha-only (mask in the A mask): colour reads 0         YES
//   masks that are not contiguous: Unsupported; masks that overlap or reach past the texel:
//   Corrupt
//   Channels narrower than 8 bits widen by replicating their top bits, wider ones keep their top
//   8 bits (formats/unpack.h). DXT blocks decode as formats/dxt_decode.h says; DXT2 and DXT4
//   colours, stored premultiplied by alpha, are divided by it (round(c * 255 / a), black where
//   alpha is 0), so the texels come out as a straight RGBA picture.
//
// FORMAT (description.format)
//   DXTn for block files; otherwise the D3DFORMAT whose layout the masks give (A8R8G8B8
//   X8R8G8B8 R8G8B8 R5G6B5 X1R5G5B5 A1R5G5B5 A4R4G4B4 X4R4G4B4 A8R3G3B2 R3G3B2 L8 A8L8 A4L4
//   A8), and exactFormat says the bytes are that format's; masks D3D 8 has no format for report
//   the nearest one the texels are read into: A8R8G8B8 / X8R8G8B8 by alpha (A8L8 / L8 for
//   luminance, A8 for alpha-only), with exactFormat false.
//
// MIP CHAIN
//   dwMipMapCount when DDSD_MIPMAPCOUNT is set (or DDSCAPS_MIPMAP, for writers that forget the
//   flag), else one level; 0 means 1; more levels than the chain down to 1 x 1 is Corrupt.
//   Level i is max(1, W >> i) x max(1, H >> i), stored right after level i - 1.
//
// ERRORS
//   Corrupt for a bad header or a file too short for what it declares, Unsupported for the
//   variants above, ImageTooLarge beyond checkImageSize's limits. Outputs are untouched unless
//   the result is Ok.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/d3dx8/image_decode.h"
#include "platform/d3dx8/rgba_image.h"

namespace d3dx8 {

// How a DDS file stores its texels.
struct DdsLayout {
    enum class Kind { Blocks, Rgb, Luminance, Alpha };
    Kind kind = Kind::Rgb;
    uint32_t bitCount = 0;                             // bits per texel; 0 for blocks
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;  // masks; alpha 0: none
};

struct DdsLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t offset = 0;  // from the start of the file
    uint64_t pitch = 0;   // bytes per row of texels, or of 4 x 4 blocks
    uint32_t rows = 0;    // rows of texels, or of blocks
    uint64_t bytes() const { return pitch * rows; }
};

struct DdsImage {
    ImageDescription description;  // level 0's size, the format, D3DXIFF_DDS, alpha
    bool exactFormat = false;      // the stored bytes are description.format's own
    DdsLayout layout;
    std::vector<DdsLevel> levels;  // the file's mip chain, level 0 first
};

// Reads the header of a DDS file ("DDS " first, or it is Corrupt) and finds its levels; no
// texel is decoded.
DecodeResult decodeDds(std::span<const uint8_t> file, DdsImage& out);

// Level `level` of an image decodeDds made from `file`, as RGBA texels.
DecodeResult ddsLevelPixels(std::span<const uint8_t> file, const DdsImage& image, uint32_t level,
                            RgbaImage& out);

// The stored bytes of a level (rows of image.levels[level].pitch bytes).
std::span<const uint8_t> ddsLevelBytes(std::span<const uint8_t> file, const DdsImage& image,
                                       uint32_t level);

}  // namespace d3dx8
