// png_decode.cpp: PNG files to RGBA texels with libpng (Debian's libpng-dev, 1.6).
// Needs: libpng 1.6.
//   [X] libpng's errors leave by longjmp to the setjmp of readHeader or readPixels; between
//       those and libpng there is no C++ object with a destructor (all state is the plain
//       PngRun below), and decodePng destroys libpng's structures on every path, so an error
//       frees everything libpng held
//   [X] errors map to Corrupt, a refused allocation to ImageTooLarge, no memory to
//       OutOfMemory; warnings are dropped; nothing is printed
//   [X] the size in IHDR (the first chunk) is checked (checkImageSize) before libpng starts,
//       and again from libpng's header before the texels are allocated; libpng's own width and height limits are lifted to the format's (2^31 - 1)
//       since ours hold; any one allocation is refused beyond kMaxDecoderAllocation, any one
//       ancillary chunk beyond kMaxChunkBytes, and at most kMaxCachedChunks are kept
//   [X] ancillary chunks that do not change the texels (text, ICC profiles, times...) and
//       unknown chunks are skipped unread
//   [X] palette images: indices read as bytes and looked up here in a 256-entry table: the
//       PLTE colours, alpha from tRNS (255 past its entries), and opaque black for indices past
//       the palette, as if it were padded with zeros (the same picture on every run)
//   [X] grey 1/2/4 bits widened to 8, 16-bit samples cut to their high byte, grey copied to
//       R G B, tRNS of grey and RGB images as alpha, opaque images alpha 255; interlaced
//       images (Adam7) through libpng's pass handling
//   [X] the whole file up to IEND is read (png_read_end), so a file cut anywhere is Corrupt
//   [X] description: P8 (palette), L8 (grey), A8L8 (grey with alpha or tRNS), R8G8B8,
//       A8R8G8B8 (RGB with alpha or tRNS); alpha when the file has an alpha channel or tRNS
#include "d3dx8/png_decode.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <new>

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
    uint8_t table[256][4];  // palette images: R G B A of every index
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
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, run->info);
    const size_t rowBytes = png_get_rowbytes(png, run->info);
    const size_t stride = size_t{run->width} * 4;
    if (rowBytes != (palette ? size_t{run->width} : stride)) png_error(png, "unexpected row size");

    // Every pass visits every row; libpng fills in the pixels of the pass.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < run->height; ++y)
            png_read_row(png, texels + y * stride, nullptr);
    png_read_end(png, nullptr);

    if (palette) {
        // In place, right to left: index x sits at byte x of its row, its texel at 4x >= x.
        for (png_uint_32 y = 0; y < run->height; ++y) {
            uint8_t* row = texels + y * stride;
            for (size_t x = run->width; x-- > 0;) std::memcpy(row + 4 * x, run->table[row[x]], 4);
        }
    }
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

DecodeResult decodePng(std::span<const uint8_t> file, DecodedImage& out) {
    // IHDR is the first chunk (length 13 at byte 8, width and height big-endian at 16 and 20):
    // a size beyond the limits is refused from it before libpng reads anything else.
    if (file.size() >= 24 && std::memcmp(file.data() + 12, "IHDR", 4) == 0) {
        const auto be32 = [&](size_t at) {
            return uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 |
                   uint32_t{file[at + 2]} << 8 | file[at + 3];
        };
        const uint32_t width = be32(16), height = be32(20);
        if (width && height && checkImageSize(width, height) == DecodeResult::ImageTooLarge)
            return DecodeResult::ImageTooLarge;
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

    DecodedImage result;
    result.pixels = RgbaImage(run.width, run.height);  // may throw bad_alloc: nothing to jump over
    if (!readPixels(&run, result.pixels.texels.data())) return failureOf(run);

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
