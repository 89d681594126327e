// jpeg_decode.cpp: JPEG files to RGBA texels with libjpeg-turbo (libjpeg62-turbo-dev).
// Needs: libjpeg-turbo (the libjpeg 6.2 interface).
//   [X] libjpeg's errors leave by longjmp to the setjmp of readHeader or readPixels; between
//       those and libjpeg there is no C++ object with a destructor (all state is the plain
//       JpegRun below), and decodeJpeg destroys the decompressor on every path, which frees
//       every block libjpeg allocated
//   [X] errors map to Corrupt, running out of the memory allowed to ImageTooLarge; so do the
//       warnings that the data is corrupt or cut short, where libjpeg would go on and fill in
//       grey (as its own stop-on-warning mode does); the other warnings are dropped and
//       nothing is printed
//   [X] the header is read first and the size checked (checkImageSize) before the texels are
//       allocated; libjpeg may use at most kMaxDecoderAllocation in all (a progressive file's
//       coefficients included) and has no backing store, so more is refused
//   [X] the work is bounded before it is done: the scans the file's markers declare are
//       counted with their block visits, and a file of more than kMaxJpegScans scans or
//       kMaxJpegBlockVisits visits is refused before any scan is decoded (a progressive file
//       of a thousand scans that each visit every block would take half a minute); libjpeg's
//       progress monitor counts the scans again as it starts them and stops at the same limits
//   [X] baseline, extended and progressive Huffman files; 8-bit samples; grey, YCbCr and RGB
//       to R G B A (alpha 255) by libjpeg's own conversion; CMYK and YCCK (Adobe, stored
//       inverted) to RGB as R = C * K / 255 and so on
//   [ ] 12-bit samples (Corrupt); arithmetic-coded files are read (Debian's libjpeg decodes
//       them), but one cut short reads as zeros past the cut: libjpeg's arithmetic decoder
//       says nothing of it
//   [X] description: L8 (grey), R8G8B8 (colour); never alpha
#include "platform/d3dx8/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstring>

#include <jpeglib.h>
// After jpeglib.h: the message codes depend on jconfig.h's settings (arithmetic coding).
#include <jerror.h>

namespace d3dx8 {
namespace {

// Everything the decode keeps while libjpeg may longjmp: plain data only.
struct JpegRun {
    jpeg_decompress_struct decoder;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf exit;
    bool outOfMemory;
    bool beyondLimit;  // the scans would go past kMaxJpegScans or kMaxJpegBlockVisits
    int scansStarted;  // the scans libjpeg has begun, as the progress monitor saw them
    uint64_t visits;   // their block visits
};

JpegRun* runOf(j_common_ptr c) { return reinterpret_cast<JpegRun*>(c->client_data); }

[[noreturn]] void onError(j_common_ptr c) {
    JpegRun* run = runOf(c);
    const int code = c->err->msg_code;
    run->outOfMemory = code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE;
    std::longjmp(run->exit, 1);
}

// The warnings that the data is corrupt or cut short, after which libjpeg would go on with
// grey or made-up coefficients: libjpeg's "Corrupt JPEG data" messages, the end of the file
// coming too soon and a progression that contradicts itself. The others say nothing about the
// texels: an unknown JFIF revision or Adobe transform code, and scan parameters of a
// sequential file that some writers leave 0.
bool isCorruptData(int code) {
    switch (code) {
#if JPEG_LIB_VERSION >= 70 || defined(D_ARITH_CODING_SUPPORTED)  // the code exists
        case JWRN_ARITH_BAD_CODE:
#endif
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_BOGUS_ICC: return true;
        default: return false;
    }
}

// Warnings (level -1) and trace messages: silent; a corrupt-data warning ends the decode.
void onMessage(j_common_ptr c, int level) {
    if (level < 0 && isCorruptData(c->err->msg_code)) std::longjmp(runOf(c)->exit, 1);
}

void onOutput(j_common_ptr) {}

// The block visits of a scan of `count` of the frame's components, as libjpeg decodes it: a
// scan of one component visits that component's blocks; an interleaved scan visits whole MCUs,
// with the blocks that pad them at the right and bottom edges.
uint64_t scanVisits(const jpeg_decompress_struct& d, const jpeg_component_info* const* components,
                    int count) {
    if (count == 1)
        return uint64_t{components[0]->width_in_blocks} * components[0]->height_in_blocks;
    uint64_t perMcu = 0;
    for (int i = 0; i < count; ++i)
        perMcu += uint64_t(components[i]->h_samp_factor) * uint64_t(components[i]->v_samp_factor);
    const uint64_t mcuWidth = uint64_t(d.max_h_samp_factor) * DCTSIZE;
    const uint64_t mcuHeight = uint64_t(d.max_v_samp_factor) * DCTSIZE;
    return (d.image_width + mcuWidth - 1) / mcuWidth *
           ((d.image_height + mcuHeight - 1) / mcuHeight) * perMcu;
}

struct DeclaredScans {
    uint32_t scans = 0;
    uint64_t visits = 0;
};

// The scans the file's markers declare, and their block visits, read before any is decoded
// (libjpeg's header gives the frame's components): the segments from SOI to EOI, each scan's
// entropy-coded data skipped up to the next marker (an FF followed by neither 00 nor an RST
// marker; FFs before it are fill). Bytes that are not a marker where one should be, or a file
// that ends too soon, stop the count there: libjpeg refuses such a file when it gets there.
DeclaredScans declaredScans(std::span<const uint8_t> f, const jpeg_decompress_struct& d) {
    DeclaredScans out;
    const size_t n = f.size();
    size_t pos = 2;  // after SOI
    while (pos < n && f[pos] == 0xFF) {
        while (pos < n && f[pos] == 0xFF) ++pos;
        if (pos >= n) break;
        const uint8_t marker = f[pos++];
        if (marker == 0xD9) break;                                           // EOI
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (n - pos < 2) break;
        const size_t length = size_t{f[pos]} << 8 | f[pos + 1];
        if (length < 2 || n - pos < length) break;
        if (marker != 0xDA) {
            pos += length;
            continue;
        }
        // SOS: the count of components, then a selector and table byte for each.
        const size_t count = length >= 3 ? f[pos + 2] : 0;
        if (count < 1 || count > MAX_COMPS_IN_SCAN || length < 6 + 2 * count) break;
        const jpeg_component_info* components[MAX_COMPS_IN_SCAN];
        for (size_t i = 0; i < count; ++i) {
            components[i] = nullptr;
            for (int c = 0; c < d.num_components; ++c)
                if (d.comp_info[c].component_id == f[pos + 3 + 2 * i])
                    components[i] = &d.comp_info[c];
            if (!components[i]) return out;  // libjpeg refuses the scan
        }
        ++out.scans;
        out.visits += scanVisits(d, components, static_cast<int>(count));
        pos += length;
        for (;;) {  // the entropy-coded data
            const void* ff = std::memchr(f.data() + pos, 0xFF, n - pos);
            if (!ff) return out;
            size_t next = static_cast<size_t>(static_cast<const uint8_t*>(ff) - f.data()) + 1;
            while (next < n && f[next] == 0xFF) ++next;
            if (next >= n) return out;
            pos = next;
            if (f[next] != 0x00 && (f[next] < 0xD0 || f[next] > 0xD7)) {
                pos = next - 1;  // the marker's FF
                break;
            }
        }
    }
    return out;
}

// Called before libjpeg reads each piece of its input: a scan just begun is counted, and one
// that would go past the limits stops the decode before it is decoded. The count at the
// markers (declaredScans) refuses such files earlier; this is libjpeg's own view of them.
void onProgress(j_common_ptr c) {
    if (!c->is_decompressor) return;
    const auto d = reinterpret_cast<j_decompress_ptr>(c);
    JpegRun* run = runOf(c);
    if (d->input_scan_number == run->scansStarted) return;
    const uint64_t visits = run->visits + scanVisits(*d, d->cur_comp_info, d->comps_in_scan);
    if (d->input_scan_number > static_cast<int>(kMaxJpegScans) || visits > kMaxJpegBlockVisits) {
        run->beyondLimit = true;
        std::longjmp(run->exit, 1);
    }
    run->scansStarted = d->input_scan_number;
    run->visits = visits;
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

DecodeResult decodeJpeg(std::span<const uint8_t> file, DecodedImage& out, DecodeWork* work) {
    JpegRun run{};
    const JpegRunOwner owner{run};
    DecodeWork unused;
    DecodeWork& report = work ? *work : unused;
    report = {};
    const auto failure = [&] {
        report.done = run.visits;
        return run.outOfMemory || run.beyondLimit ? DecodeResult::ImageTooLarge
                                                  : DecodeResult::Corrupt;
    };
    if (!readHeader(&run, file.data(), file.size())) return failure();
    const jpeg_decompress_struct& d = run.decoder;
    if (DecodeResult r = checkImageSize(d.image_width, d.image_height); r != DecodeResult::Ok)
        return r;
    const DeclaredScans declared = declaredScans(file, d);
    report.declared = declared.visits;
    if (declared.scans > kMaxJpegScans || declared.visits > kMaxJpegBlockVisits)
        return DecodeResult::ImageTooLarge;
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
    if (!readPixels(&run, result.pixels.texels.data())) return failure();
    report.done = run.visits;

    result.description.width = result.pixels.width;
    result.description.height = result.pixels.height;
    result.description.fileFormat = D3DXIFF_JPG;
    result.description.hasAlpha = false;
    result.description.format = grey ? D3DFMT_L8 : D3DFMT_R8G8B8;
    out = std::move(result);
    return DecodeResult::Ok;
}

}  // namespace d3dx8
