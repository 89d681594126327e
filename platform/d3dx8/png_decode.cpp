// png_decode.cpp: PNG files to RGBA texels with libpng (Debian's libpng-dev, 1.6).
// Needs: libpng 1.6.
//   [X] libpng's errors leave by longjmp to the setjmp of readHeader or readPixels; between
//       those and libpng there is no C++ object with a destructor (all state is the plain
//       PngRun below), and decodePng destroys libpng's structures on every path, so an error
//       frees everything libpng held
//   [X] errors map to Corrupt, a refused allocation to ImageTooLarge, no memory to
//       OutOfMemory; warnings are dropped; nothing is printed
//   [X] the size in IHDR (the first chunk) is checked (checkImageSize) before libpng starts,
//       and again from libpng's header before the texels are allocated; libpng's own width and
//       height limits are lifted to the format's (2^31 - 1) since ours hold; any one
//       allocation is refused beyond kMaxDecoderAllocation, any one ancillary chunk beyond
//       kMaxChunkBytes, and at most kMaxCachedChunks are kept
//   [X] the work (every stored row's bytes plus kPngRowWork, pngWork) is worked out from IHDR
//       and a picture beyond kMaxPngWork refused before libpng starts (a 130 KB file of
//       1 x 2^26 pixels would take libpng 2 s)
//   [X] ancillary chunks that do not change the texels (text, ICC profiles, times...) and
//       unknown chunks are skipped unread
//   [X] palette images: indices read as bytes and looked up here in a 256-entry table: the
//       PLTE colours, alpha from tRNS (255 past its entries), and opaque black for indices past
//       the palette, as if it were padded with zeros (the same picture on every run)
//   [X] grey 1/2/4 bits widened to 8, 16-bit samples cut to their high byte, grey copied to
//       R G B, tRNS of grey and RGB images as alpha, opaque images alpha 255; interlaced
//       images (Adam7): libpng hands over each pass's rows as stored, and their pixels are
//       put in place here (libpng's own pass handling would take every row of the picture
//       seven times over)
//   [X] the whole file up to IEND is read (png_read_end), so a file cut anywhere is Corrupt
//   [X] description: P8 (palette), L8 (grey), A8L8 (grey with alpha or tRNS), R8G8B8,
//       A8R8G8B8 (RGB with alpha or tRNS); alpha when the file has an alpha channel or tRNS
#include "platform/d3dx8/png_decode.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace d3dx8 {
namespace {

constexpr png_uint_32 kPngMaxSide = 0x7FFFFFFF;        // the format's own limit per side
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;  // one ancillary chunk, decompressed
constexpr png_uint_32 kMaxCachedChunks = 128;

// Ancillary chunks whose content does not change the decoded texels.
constexpr png_byte kSkippedChunks[] =
    "bKGD"
    "cHRM"
    "eXIf"
    "gAMA"
    "hIST"
    "iCCP"
    "iTXt"
    "oFFs"
    "pCAL"
    "pHYs"
    "sBIT"
    "sCAL"
    "sPLT"
    "sRGB"
    "tEXt"
    "tIME"
    "zTXt";

// Everything the decode keeps while libpng may longjmp: plain data only.
struct PngRun {
    png_structp png;
    png_infop info;
    const uint8_t* data;
    size_t size;
    size_t pos;
    bool allocationRefused;
    bool outOfMemory;
    // From the header.
    png_uint_32 width, height;
    int bitDepth, colorType;
    bool transparency;      // a tRNS chunk
    bool interlaced;        // Adam7
    uint8_t table[256][4];  // palette images: R G B A of every index
    uint8_t* passRow;       // interlaced images: one row of a pass, width * 4 bytes
    uint64_t work;          // what the rows read so far count towards kMaxPngWork
};

PngRun* runOf(png_structp png) { return static_cast<PngRun*>(png_get_mem_ptr(png)); }

void readBytes(png_structp png, png_bytep out, size_t count) {
    PngRun* run = static_cast<PngRun*>(png_get_io_ptr(png));
    if (run->size - run->pos < count) png_error(png, "cut short");
    std::memcpy(out, run->data + run->pos, count);
    run->pos += count;
}

void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

png_voidp allocate(png_structp png, png_alloc_size_t size) {
    PngRun* run = runOf(png);
    if (size > kMaxDecoderAllocation) {
        run->allocationRefused = true;
        return nullptr;
    }
    png_voidp p = std::malloc(size ? size : 1);
    if (!p) run->outOfMemory = true;
    return p;
}

void release(png_structp, png_voidp p) { std::free(p); }

// Reads up to the first IDAT; false on any error.
bool readHeader(PngRun* run) {
    if (setjmp(png_jmpbuf(run->png))) return false;
    png_set_read_fn(run->png, run, readBytes);
    png_set_user_limits(run->png, kPngMaxSide, kPngMaxSide);
    png_set_chunk_malloc_max(run->png, kMaxChunkBytes);
    png_set_chunk_cache_max(run->png, kMaxCachedChunks);
    png_set_keep_unknown_chunks(run->png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(run->png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                static_cast<int>(sizeof kSkippedChunks / 4));
    // Indices past the palette are looked up in our own table; libpng need not count them.
    png_set_check_for_invalid_index(run->png, 0);
    png_read_info(run->png, run->info);
    run->width = png_get_image_width(run->png, run->info);
    run->height = png_get_image_height(run->png, run->info);
    run->bitDepth = png_get_bit_depth(run->png, run->info);
    run->colorType = png_get_color_type(run->png, run->info);
    run->transparency = png_get_valid(run->png, run->info, PNG_INFO_tRNS) != 0;
    run->interlaced = png_get_interlace_type(run->png, run->info) == PNG_INTERLACE_ADAM7;

    if (run->colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp colors = nullptr;
        int colorCount = 0;
        if (!png_get_PLTE(run->png, run->info, &colors, &colorCount))
            png_error(run->png, "no palette");
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (run->transparency) png_get_tRNS(run->png, run->info, &alpha, &alphaCount, nullptr);
        for (int i = 0; i < 256; ++i) {
            uint8_t* t = run->table[i];
            const bool inPalette = i < colorCount;
            t[0] = inPalette ? colors[i].red : 0;
            t[1] = inPalette ? colors[i].green : 0;
            t[2] = inPalette ? colors[i].blue : 0;
            t[3] = inPalette && alpha && i < alphaCount ? alpha[i] : 255;
        }
    }
    return true;
}

// The columns and rows of pass `pass` of a picture (the whole of it when not interlaced).
uint64_t passColumns(uint64_t width, bool interlaced, int pass) {
    return interlaced ? PNG_PASS_COLS(width, pass) : width;
}
uint64_t passRows(uint64_t height, bool interlaced, int pass) {
    return interlaced ? PNG_PASS_ROWS(height, pass) : height;
}

// What a stored row of `columns` pixels of `pixelBits` counts towards kMaxPngWork.
uint64_t rowWork(uint64_t columns, uint64_t pixelBits) {
    return 1 + (columns * pixelBits + 7) / 8 + kPngRowWork;
}

// The work of a whole picture: every stored row of every pass that has pixels (libpng skips
// the others).
uint64_t pngWork(uint64_t width, uint64_t height, uint64_t pixelBits, bool interlaced) {
    uint64_t work = 0;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const uint64_t columns = passColumns(width, interlaced, pass);
        if (columns != 0) work += passRows(height, interlaced, pass) * rowWork(columns, pixelBits);
    }
    return work;
}

// Bits per pixel of a colour type and bit depth; 0 for a colour type PNG does not have.
uint64_t pixelBitsOf(uint32_t colorType, uint32_t bitDepth) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE: return bitDepth;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2 * bitDepth;
        case PNG_COLOR_TYPE_RGB: return 3 * bitDepth;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4 * bitDepth;
        default: return 0;
    }
}

// Decodes every row into `texels` (width * height * 4 bytes), then reads to IEND.
bool readPixels(PngRun* run, uint8_t* texels) {
    if (setjmp(png_jmpbuf(run->png))) return false;
    png_structp png = run->png;
    const bool palette = run->colorType == PNG_COLOR_TYPE_PALETTE;
    if (palette) {
        if (run->bitDepth < 8) png_set_packing(png);  // one index per byte
    } else {
        if (run->bitDepth == 16) png_set_strip_16(png);
        if (run->colorType == PNG_COLOR_TYPE_GRAY && run->bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (run->transparency) png_set_tRNS_to_alpha(png);
        if (!(run->colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
        if (!(run->colorType & PNG_COLOR_MASK_ALPHA) && !run->transparency)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, run->info);
    const size_t rowBytes = png_get_rowbytes(png, run->info);
    const size_t stride = size_t{run->width} * 4;
    if (rowBytes != (palette ? size_t{run->width} : stride)) png_error(png, "unexpected row size");

    const uint64_t pixelBits = pixelBitsOf(run->colorType, run->bitDepth);
    if (!run->interlaced) {
        const uint64_t work = rowWork(run->width, pixelBits);
        for (png_uint_32 y = 0; y < run->height; ++y, run->work += work)
            png_read_row(png, texels + y * stride, nullptr);
        if (palette) {
            // In place, right to left: index x sits at byte x of its row, its texel at 4x >= x.
            for (png_uint_32 y = 0; y < run->height; ++y) {
                uint8_t* row = texels + y * stride;
                for (size_t x = run->width; x-- > 0;)
                    std::memcpy(row + 4 * x, run->table[row[x]], 4);
            }
        }
    } else {
        // libpng skips the passes without pixels, as this loop does.
        for (int pass = 0; pass < 7; ++pass) {
            const uint64_t columns = passColumns(run->width, true, pass);
            const uint64_t rows = passRows(run->height, true, pass);
            if (columns == 0) continue;
            const uint64_t work = rowWork(columns, pixelBits);
            for (uint64_t r = 0; r < rows; ++r, run->work += work) {
                png_read_row(png, run->passRow, nullptr);
                uint8_t* row = texels + PNG_ROW_FROM_PASS_ROW(r, pass) * stride;
                for (uint64_t i = 0; i < columns; ++i)
                    std::memcpy(row + 4 * PNG_COL_FROM_PASS_COL(i, pass),
                                palette ? run->table[run->passRow[i]] : run->passRow + 4 * i, 4);
            }
        }
    }
    png_read_end(png, nullptr);
    return true;
}

DecodeResult failureOf(const PngRun& run) {
    if (run.outOfMemory) return DecodeResult::OutOfMemory;
    return run.allocationRefused ? DecodeResult::ImageTooLarge : DecodeResult::Corrupt;
}

// Destroys libpng's structures when the decode ends, however it ends.
struct PngRunOwner {
    PngRun& run;
    ~PngRunOwner() {
        if (run.png) png_destroy_read_struct(&run.png, run.info ? &run.info : nullptr, nullptr);
    }
};

}  // namespace

DecodeResult decodePng(std::span<const uint8_t> file, DecodedImage& out, DecodeWork* work) {
    DecodeWork unused;
    DecodeWork& report = work ? *work : unused;
    report = {};
    // IHDR is the first chunk (libpng refuses a file where it is not): its length 13 at byte 8,
    // then width and height big-endian at 16 and 20, bit depth, colour type, compression,
    // filter and interlace methods at 24 to 28. A size beyond the limits, or work beyond
    // kMaxPngWork, is refused from it before libpng reads anything else.
    if (file.size() >= 29 && std::memcmp(file.data() + 12, "IHDR", 4) == 0) {
        const auto be32 = [&](size_t at) {
            return uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 |
                   uint32_t{file[at + 2]} << 8 | file[at + 3];
        };
        const uint32_t width = be32(16), height = be32(20);
        if (width && height && checkImageSize(width, height) == DecodeResult::ImageTooLarge)
            return DecodeResult::ImageTooLarge;
        const uint64_t pixelBits = pixelBitsOf(file[25], file[24]);
        report.declared = pngWork(width, height, pixelBits, file[28] == PNG_INTERLACE_ADAM7);
        if (report.declared > kMaxPngWork) return DecodeResult::ImageTooLarge;
    }
    PngRun run{};
    run.data = file.data();
    run.size = file.size();
    const PngRunOwner owner{run};
    run.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &run, onError, onWarning, &run,
                                       allocate, release);
    if (!run.png) return DecodeResult::OutOfMemory;
    run.info = png_create_info_struct(run.png);
    if (!run.info) return DecodeResult::OutOfMemory;

    if (!readHeader(&run)) return failureOf(run);
    if (DecodeResult r = checkImageSize(run.width, run.height); r != DecodeResult::Ok) return r;

    // Both may throw bad_alloc: nothing to jump over.
    DecodedImage result;
    result.pixels = RgbaImage(run.width, run.height);
    std::vector<uint8_t> passRow(run.interlaced ? size_t{run.width} * 4 : 0);
    run.passRow = passRow.data();
    const bool read = readPixels(&run, result.pixels.texels.data());
    report.done = run.work;
    if (!read) return failureOf(run);

    const bool alphaChannel = (run.colorType & PNG_COLOR_MASK_ALPHA) || run.transparency;
    bool hasAlpha = alphaChannel;
    for (size_t i = 3; !hasAlpha && i < result.pixels.texels.size(); i += 4)
        hasAlpha = result.pixels.texels[i] != 255;

    ImageDescription& d = result.description;
    d.width = run.width;
    d.height = run.height;
    d.fileFormat = D3DXIFF_PNG;
    d.hasAlpha = hasAlpha;
    if (run.colorType == PNG_COLOR_TYPE_PALETTE)
        d.format = D3DFMT_P8;
    else if (!(run.colorType & PNG_COLOR_MASK_COLOR))
        d.format = alphaChannel ? D3DFMT_A8L8 : D3DFMT_L8;
    else
        d.format = alphaChannel ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
    out = std::move(result);
    return DecodeResult::Ok;
}

}  // namespace d3dx8
