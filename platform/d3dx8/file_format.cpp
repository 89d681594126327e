// file_format.cpp: the table of file types and the dispatch through it.
// Needs: nothing beyond the decoders of this folder.
// How: each row holds a signature (or, for the fallback, a header test) and one of two decoders:
// of one picture (DecodedImage), or of levels (DdsImage). The rows are tried in order, so every
// signature is looked at before the fallback's header test; a file that matches none is
// UnknownFormat.
#include "platform/d3dx8/file_format.h"

#include <cstring>
#include <new>
#include <string_view>

#include "platform/d3dx8/bmp_decode.h"
#include "platform/d3dx8/jpeg_decode.h"
#include "platform/d3dx8/png_decode.h"
#include "platform/d3dx8/pnm_decode.h"
#include "platform/d3dx8/tga_decode.h"

namespace d3dx8 {
namespace {

using PictureDecoder = DecodeResult (*)(std::span<const uint8_t>, DecodedImage&, DecodeWork*);
using LevelsDecoder = DecodeResult (*)(std::span<const uint8_t>, DdsImage&);

// A decoder of a type without a work limit, in the table's form.
template <DecodeResult (*decode)(std::span<const uint8_t>, DecodedImage&)>
DecodeResult withoutWork(std::span<const uint8_t> file, DecodedImage& out, DecodeWork*) {
    return decode(file, out);
}

struct FileTypeRow {
    FileType type;
    std::string_view signature;                // the file's first bytes; empty for the fallback
    bool (*header)(std::span<const uint8_t>);  // the fallback's test of the bytes
    PictureDecoder picture;                    // one of the two decoders
    LevelsDecoder levels;
    D3DXIMAGE_FILEFORMAT fileFormat;
};

constexpr FileTypeRow kFileTypes[] = {
    {FileType::Bmp, "BM", nullptr, withoutWork<decodeBmp>, nullptr, D3DXIFF_BMP},
    {FileType::Png, "\x89PNG\r\n\x1a\n", nullptr, decodePng, nullptr, D3DXIFF_PNG},
    {FileType::Jpeg, "\xFF\xD8\xFF", nullptr, decodeJpeg, nullptr, D3DXIFF_JPG},
    {FileType::Pnm, "P5", nullptr, withoutWork<decodePnm>, nullptr, D3DXIFF_PPM},
    {FileType::Pnm, "P6", nullptr, withoutWork<decodePnm>, nullptr, D3DXIFF_PPM},
    {FileType::Dds, "DDS ", nullptr, nullptr, decodeDds, D3DXIFF_DDS},
    // TGA has no signature: its header test is the fallback, tried after every signature (none
    // of which could pass it: a TGA header's second byte, its colour-map type, is 0 or 1).
    {FileType::Tga, {}, isTgaHeader, withoutWork<decodeTga>, nullptr, D3DXIFF_TGA},
};

bool matches(const FileTypeRow& row, std::span<const uint8_t> file) {
    if (row.header) return row.header(file);
    return file.size() >= row.signature.size() &&
           std::memcmp(file.data(), row.signature.data(), row.signature.size()) == 0;
}

const FileTypeRow* rowOf(std::span<const uint8_t> file) {
    for (const FileTypeRow& row : kFileTypes)
        if (matches(row, file)) return &row;
    return nullptr;
}

// The one dispatch; `row` is the row that decoded the file. `levels` null: a file whose row
// decodes levels is UnknownFormat.
DecodeResult dispatch(std::span<const uint8_t> file, DecodedImage& picture, DdsImage* levels,
                      DecodeWork* work, const FileTypeRow*& row) {
    if (work) *work = {};
    if (file.empty()) return DecodeResult::UnknownFormat;
    if (file.size() > kMaxFileBytes) return DecodeResult::FileTooLarge;
    row = rowOf(file);
    if (!row || (row->levels && !levels)) return DecodeResult::UnknownFormat;
    try {
        return row->levels ? row->levels(file, *levels) : row->picture(file, picture, work);
    } catch (const std::bad_alloc&) {
        return DecodeResult::OutOfMemory;
    }
}

}  // namespace

FileType identifyFileType(std::span<const uint8_t> file) {
    const FileTypeRow* row = rowOf(file);
    return row ? row->type : FileType::Unknown;
}

D3DXIMAGE_FILEFORMAT fileFormatOf(FileType type) {
    for (const FileTypeRow& row : kFileTypes)
        if (row.type == type) return row.fileFormat;
    return D3DXIFF_BMP;
}

DecodeResult decodeImage(std::span<const uint8_t> file, DecodedImage& out, DecodeWork* work) {
    const FileTypeRow* row = nullptr;
    return dispatch(file, out, nullptr, work, row);
}

DecodeResult decodeFile(std::span<const uint8_t> file, DecodedFile& out, DecodeWork* work) {
    const FileTypeRow* row = nullptr;
    DdsImage levels;
    const DecodeResult r = dispatch(file, out.picture, &levels, work, row);
    if (r != DecodeResult::Ok) return r;
    if (row->levels)
        out.dds = std::move(levels);
    else
        out.dds.reset();
    return r;
}

}  // namespace d3dx8
