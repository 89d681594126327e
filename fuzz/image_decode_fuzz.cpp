// image_decode_fuzz.cpp: any bytes through the in-memory image decoder, every file type at once.
// Needs: d3dx8/image_decode.h, d3dx8/file_format.h. Links d3dx8.
//   [X] decodeImage returns one of its documented results and never reads outside the file
//       (libFuzzer hands over a buffer of exactly the input's size; ASan sees any overrun)
//   [X] any result but Ok leaves the output exactly as it was
//   [X] Ok: the description matches the pixels (width * height * 4 bytes), the size is within
//       the limits, the format is one the description lists, the file type is the one the
//       signature names, and a picture with a texel that is not opaque says it has alpha
//   [X] decoding is deterministic: the same bytes decode to the same texels a second time
//       (for small pictures; a decoder reading memory it never wrote would differ)
//   [X] whatever the result, the work a decode did is within its format's work limit (JPEG
//       block visits, PNG rows and bytes) and no more than its headers declared; the other
//       formats report none
//   [X] DDS files, whose row of the table of file types decodes levels with decodeDds
//       (dds_decode.h), not one picture: checkDds, at the end of this file
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/d3dx8/dds_decode.h"
#include "platform/d3dx8/file_format.h"
#include "platform/d3dx8/image_decode.h"

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "image_decode_fuzz: %s\n", what);
    std::abort();
}

void require(bool condition, const char* what) {
    if (!condition) fault(what);
}

// An output no decoder would write: a failed decode must leave every field of it alone.
d3dx8::DecodedImage sentinel() {
    d3dx8::DecodedImage image;
    image.description.width = 77;
    image.description.height = 5;
    image.description.format = D3DFMT_A4L4;
    image.description.fileFormat = D3DXIFF_DDS;
    image.description.hasAlpha = true;
    image.pixels = d3dx8::RgbaImage(3, 2);
    for (size_t i = 0; i < image.pixels.texels.size(); ++i)
        image.pixels.texels[i] = static_cast<uint8_t>(i * 37 + 1);
    return image;
}

bool same(const d3dx8::DecodedImage& a, const d3dx8::DecodedImage& b) {
    return a.description.width == b.description.width &&
           a.description.height == b.description.height &&
           a.description.format == b.description.format &&
           a.description.fileFormat == b.description.fileFormat &&
           a.description.hasAlpha == b.description.hasAlpha && a.pixels.width == b.pixels.width &&
           a.pixels.height == b.pixels.height && a.pixels.texels == b.pixels.texels;
}

void checkDds(std::span<const uint8_t> file);

void checkWork(d3dx8::FileType type, const d3dx8::DecodeWork& work) {
    require(work.done <= work.declared, "more work done than the headers declared");
    switch (type) {
        case d3dx8::FileType::Jpeg:
            require(work.done <= d3dx8::kMaxJpegBlockVisits, "JPEG: work beyond the limit");
            break;
        case d3dx8::FileType::Png:
            require(work.done <= d3dx8::kMaxPngWork, "PNG: work beyond the limit");
            break;
        default:
            require(work.declared == 0 && work.done == 0,
                    "work reported by a format without a limit");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using d3dx8::DecodeResult;
    const std::span<const uint8_t> file(data, size);
    const d3dx8::FileType type = d3dx8::identifyFileType(file);
    if (type == d3dx8::FileType::Dds) checkDds(file);
    d3dx8::DecodedImage out = sentinel();
    d3dx8::DecodeWork work;
    const DecodeResult r = d3dx8::decodeImage(file, out, &work);
    checkWork(type, work);
    switch (r) {
        case DecodeResult::Ok: break;
        case DecodeResult::Unreadable:
        case DecodeResult::FileTooLarge: fault("a file-reading result from decoding memory");
        case DecodeResult::UnknownFormat:
            // decodeImage reads every type of the table but DDS (levels, not one picture).
            require(type == d3dx8::FileType::Unknown || type == d3dx8::FileType::Dds,
                    "UnknownFormat for a type decodeImage reads");
            [[fallthrough]];
        case DecodeResult::Unsupported:
        case DecodeResult::Corrupt:
        case DecodeResult::ImageTooLarge:
        case DecodeResult::OutOfMemory:
            require(same(out, sentinel()), "a failed decode changed its output");
            return 0;
        default: fault("an undocumented result");
    }

    const d3dx8::ImageDescription& d = out.description;
    require(d3dx8::checkImageSize(d.width, d.height) == DecodeResult::Ok,
            "a size beyond the limits");
    require(out.pixels.width == d.width && out.pixels.height == d.height,
            "pixels and description differ in size");
    require(out.pixels.texels.size() == size_t{d.width} * d.height * 4, "texel count");
    require(type != d3dx8::FileType::Unknown, "decoded a file of no known type");
    require(d.fileFormat == d3dx8::fileFormatOf(type), "file type differs from the signature's");
    switch (d.format) {
        case D3DFMT_R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A8R8G8B8:
        case D3DFMT_P8:
        case D3DFMT_L8:
        case D3DFMT_A8L8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4: break;
        default: fault("a format the description does not list");
    }
    if (!d.hasAlpha)
        for (size_t i = 3; i < out.pixels.texels.size(); i += 4)
            require(out.pixels.texels[i] == 255,
                    "a texel that is not opaque in a picture without alpha");

    if (out.pixels.texels.size() <= (size_t{1} << 20)) {
        d3dx8::DecodedImage again;
        require(d3dx8::decodeImage(file, again) == DecodeResult::Ok && same(again, out),
                "a second decode of the same bytes differs");
    }
    return 0;
}

namespace {

// A DDS file: decodeDds's documented results, an untouched output on failure; on success the
// levels halve down from the header's size, lie one after the other inside the file, and each
// decodes to its own size (a picture without alpha decodes opaque), the same way twice.
void checkDds(std::span<const uint8_t> file) {
    using d3dx8::DecodeResult;
    d3dx8::DdsImage image;
    image.description.width = 77;
    image.exactFormat = true;
    const DecodeResult r = d3dx8::decodeDds(file, image);
    if (r != DecodeResult::Ok) {
        require(r == DecodeResult::Corrupt || r == DecodeResult::Unsupported ||
                    r == DecodeResult::ImageTooLarge || r == DecodeResult::OutOfMemory,
                "DDS: an undocumented result");
        require(image.description.width == 77 && image.exactFormat && image.levels.empty(),
                "DDS: a failed decode changed its output");
        return;
    }
    const d3dx8::ImageDescription& d = image.description;
    require(d3dx8::checkImageSize(d.width, d.height) == DecodeResult::Ok,
            "DDS: a size beyond the limits");
    require(d.fileFormat == D3DXIFF_DDS, "DDS: file type");
    switch (d.format) {
        case D3DFMT_DXT1:
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5:
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8R3G3B2:
        case D3DFMT_R3G3B2:
        case D3DFMT_L8:
        case D3DFMT_A8L8:
        case D3DFMT_A4L4:
        case D3DFMT_A8: break;
        default: fault("DDS: a format the decoder does not list");
    }
    // The full chain of the larger side: a 1 x 32768 picture has 16 levels.
    require(!image.levels.empty() && image.levels.size() <= static_cast<size_t>(std::bit_width(
                                                                std::max(d.width, d.height))),
            "DDS: level count");
    uint64_t offset = 128, texels = 0;
    for (size_t i = 0; i < image.levels.size(); ++i) {
        const d3dx8::DdsLevel& l = image.levels[i];
        const uint32_t w = d.width >> i ? d.width >> i : 1, h = d.height >> i ? d.height >> i : 1;
        require(l.width == w && l.height == h, "DDS: level size");
        require(l.offset == offset, "DDS: levels not one after the other");
        offset += l.bytes();
        texels += uint64_t{w} * h;
    }
    require(offset <= file.size(), "DDS: a level beyond the file");
    if (texels > (uint64_t{1} << 20)) return;  // decoding big pictures is image_loader_fuzz's
    for (uint32_t i = 0; i < image.levels.size(); ++i) {
        d3dx8::RgbaImage pixels, again;
        require(d3dx8::ddsLevelPixels(file, image, i, pixels) == DecodeResult::Ok,
                "DDS: a level that does not decode");
        require(pixels.width == image.levels[i].width && pixels.height == image.levels[i].height &&
                    pixels.texels.size() == size_t{pixels.width} * pixels.height * 4,
                "DDS: decoded size");
        if (i == 0 && !d.hasAlpha)
            for (size_t k = 3; k < pixels.texels.size(); k += 4)
                require(pixels.texels[k] == 255,
                        "DDS: a texel that is not opaque in a picture without alpha");
        require(d3dx8::ddsLevelPixels(file, image, i, again) == DecodeResult::Ok &&
                    again.texels == pixels.texels,
                "DDS: a second decode of the same level differs");
    }
}

}  // namespace
