// jpeg_decode.cpp: JPEG files to RGBA texels with libjpeg-turbo (libjpeg62-turbo-dev).
// Needs: libjpeg-turbo (the libjpeg 6.2 interface).
//   [X] libjpeg's errors leave by longjmp to the setjmp of readHeader or readPixels; between
//       those and libjpeg there is no C++ object with a destructor (all state is the plain
//       JpegRun below), and decodeJpeg destroys the decompressor on every path, which frees
//       every block libjpeg allocated
//   [X] errors map to Corrupt, running out of the memory allowed to ImageTooLarge; warnings
//       are dropped and nothing is printed, except that the end of the data coming too soon
//       (a cut file, where libjpeg would go on with grey) is Corrupt
//   [X] the header is read first and the size checked (checkImageSize) before the texels are
//       allocated; libjpeg may use at most kMaxDecoderAllocation in all (a progressive file's
//       coefficients included) and has no backing store, so more is refused
//   [X] at most kMaxScans scans (a progressive file of thousands of tiny scans would take
//       minutes)
//   [X] baseline, extended and progressive Huffman files; 8-bit samples; grey, YCbCr and RGB
//       to R G B A (alpha 255) by libjpeg's own conversion; CMYK and YCCK (Adobe, stored
//       inverted) to RGB as R = C * K / 255 and so on
//   [ ] arithmetic coding and 12-bit samples where Debian's build leaves them out (Corrupt)
//   [X] description: L8 (grey), R8G8B8 (colour); never alpha
#include "d3dx8/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jerror.h>
#include <jpeglib.h>

namespace d3dx8 {
namespace {

constexpr int kMaxScans = 1000;

// Everything the decode keeps while libjpeg may longjmp: plain data only.
struct JpegRun {
    jpeg_decompress_struct decoder;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf exit;
    bool outOfMemory;
};

JpegRun* runOf(j_common_ptr c) { return reinterpret_cast<JpegRun*>(c->client_data); }

[[noreturn]] void onError(j_common_ptr c) {
    JpegRun* run = runOf(c);
    const int code = c->err->msg_code;
    run->outOfMemory = code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE;
    std::longjmp(run->exit, 1);
}

// Warnings (level -1) and trace messages: silent, but data that ends too soon is an error.
void onMessage(j_common_ptr c, int level) {
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) std::longjmp(runOf(c)->exit, 1);
}

void onOutput(j_common_ptr) {}

void onProgress(j_common_ptr c) {
    if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > kMaxScans)
        std::longjmp(runOf(c)->exit, 1);
}

// Creates the decompressor and reads the header; false on any error.
bool readHeader(JpegRun* run, const uint8_t* data, size_t size) {
    run->decoder.err = jpeg_std_error(&run->errors);
    run->errors.error_exit = onError;
    run->errors.emit_message = onMessage;
    run->errors.output_message = onOutput;
    if (setjmp(run->exit)) return false;
    jpeg_create_decompress(&run->decoder);
    run->decoder.client_data = run;  // jpeg_create_decompress keeps err and client_data
    run->decoder.mem->max_memory_to_use = static_cast<long>(kMaxDecoderAllocation);
    run->progress.progress_monitor = onProgress;
    run->decoder.progress = &run->progress;
    jpeg_mem_src(&run->decoder, data, static_cast<unsigned long>(size));
    return jpeg_read_header(&run->decoder, TRUE) == JPEG_HEADER_OK;
}

// Decodes every row into `texels` (width * height * 4 bytes), then reads to the end marker.
bool readPixels(JpegRun* run, uint8_t* texels) {
    if (setjmp(run->exit)) return false;
    j_decompress_ptr d = &run->decoder;
    const bool cmyk = d->jpeg_color_space == JCS_CMYK || d->jpeg_color_space == JCS_YCCK;
    d->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(d);
    if (d->output_width != d->image_width || d->output_height != d->image_height ||
        d->output_components != 4)
        return false;
    const size_t stride = size_t{d->output_width} * 4;
    while (d->output_scanline < d->output_height) {
        JSAMPROW row = texels + size_t{d->output_scanline} * stride;
        if (jpeg_read_scanlines(d, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(d);
    if (cmyk) {
        for (size_t i = 0, n = stride * d->output_height; i < n; i += 4) {
            uint8_t* t = texels + i;
            const unsigned k = t[3];
            for (int c = 0; c < 3; ++c) t[c] = static_cast<uint8_t>((t[c] * k + 127) / 255);
            t[3] = 255;
        }
    }
    return true;
}

// Destroys the decompressor when the decode ends, however it ends (safe on a zeroed one).
struct JpegRunOwner {
    JpegRun& run;
    ~JpegRunOwner() { jpeg_destroy_decompress(&run.decoder); }
};

}  // namespace

DecodeResult decodeJpeg(std::span<const uint8_t> file, DecodedImage& out) {
    JpegRun run{};
    const JpegRunOwner owner{run};
    if (!readHeader(&run, file.data(), file.size()))
        return run.outOfMemory ? DecodeResult::ImageTooLarge : DecodeResult::Corrupt;
    const jpeg_decompress_struct& d = run.decoder;
    if (DecodeResult r = checkImageSize(d.image_width, d.image_height); r != DecodeResult::Ok)
        return r;
    const bool grey = d.jpeg_color_space == JCS_GRAYSCALE;
    switch (d.jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
        case JCS_CMYK:
        case JCS_YCCK: break;
        default: return DecodeResult::Unsupported;
    }

    DecodedImage result;
    result.pixels = RgbaImage(d.image_width, d.image_height);  // may throw: nothing to jump over
    if (!readPixels(&run, result.pixels.texels.data()))
        return run.outOfMemory ? DecodeResult::ImageTooLarge : DecodeResult::Corrupt;

    result.description.width = result.pixels.width;
    result.description.height = result.pixels.height;
    result.description.fileFormat = D3DXIFF_JPG;
    result.description.hasAlpha = false;
    result.description.format = grey ? D3DFMT_L8 : D3DFMT_R8G8B8;
    out = std::move(result);
    return DecodeResult::Ok;
}

}  // namespace d3dx8
