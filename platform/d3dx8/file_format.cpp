// file_format.cpp: image file types by signature.
// Needs: nothing beyond its header and the TGA header check.
//   [X] signatures: BMP "BM", PNG 89 "PNG" 0D 0A 1A 0A, JPEG FF D8 FF, PNM "P5"/"P6"
//   [X] TGA header: colour-map type 0 or 1, image type 1/9 with a colour map, 2/3/10/11 with
//       or without, non-zero sizes, pixel sizes the image type allows (tga_decode.cpp)
//   [X] other files (GIF, PSD, HDR, PIC, DDS...) are of no type this decoder reads
#include "d3dx8/file_format.h"

#include <cstring>

#include "d3dx8/tga_decode.h"

namespace d3dx8 {
namespace {

bool startsWith(std::span<const uint8_t> file, const char* text) {
    const size_t n = std::strlen(text);
    return file.size() >= n && std::memcmp(file.data(), text, n) == 0;
}

}  // namespace

FileType identifyFileType(std::span<const uint8_t> file) {
    if (startsWith(file, "BM")) return FileType::Bmp;
    if (startsWith(file, "\x89PNG\r\n\x1a\n")) return FileType::Png;
    if (startsWith(file, "\xFF\xD8\xFF")) return FileType::Jpeg;
    if (startsWith(file, "P5") || startsWith(file, "P6")) return FileType::Pnm;
    if (isTgaHeader(file)) return FileType::Tga;
    return FileType::Unknown;
}

D3DXIMAGE_FILEFORMAT fileFormatOf(FileType type) {
    switch (type) {
        case FileType::Png: return D3DXIFF_PNG;
        case FileType::Jpeg: return D3DXIFF_JPG;
        case FileType::Tga: return D3DXIFF_TGA;
        case FileType::Pnm: return D3DXIFF_PPM;
        default: return D3DXIFF_BMP;
    }
}

}  // namespace d3dx8
