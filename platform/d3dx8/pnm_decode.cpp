// pnm_decode.cpp: binary Netpbm files to RGBA texels.
// Needs: nothing beyond its header.
//   [X] header: "P5" or "P6", then width, height and maximum value as decimal numbers, each
//       after whitespace and #-comments (which run to the end of the line), then exactly one
//       whitespace byte, then the samples
//   [X] samples of 1 byte when the maximum is below 256, else 2 bytes, most significant first;
//       P6 stores R G B per pixel, P5 one grey sample; rows top to bottom without padding
//   [X] a sample v scales to round(v * 255 / maximum); values above the maximum are Corrupt
//   [X] maximum 1..65535, sizes within the limits (checked before allocating), every sample
//       present; the first image of a multi-image file is read
//   [ ] ASCII P1-P3, bitmap P4, PAM P7: not recognised as PNM (UnknownFormat)
#include "platform/d3dx8/pnm_decode.h"

#include <algorithm>

namespace d3dx8 {
namespace {

bool isSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

class HeaderReader {
public:
    explicit HeaderReader(std::span<const uint8_t> file) : file_(file), pos_(2) {}

    // Skips whitespace and comments, then reads a number; false if there is none. Values
    // beyond 2^32 stop growing, which every limit refuses.
    bool number(uint64_t& value) {
        for (;;) {
            while (pos_ < file_.size() && isSpace(file_[pos_])) ++pos_;
            if (pos_ >= file_.size() || file_[pos_] != '#') break;
            while (pos_ < file_.size() && file_[pos_] != '\n' && file_[pos_] != '\r') ++pos_;
        }
        value = 0;
        const size_t start = pos_;
        while (pos_ < file_.size() && file_[pos_] >= '0' && file_[pos_] <= '9') {
            value = std::min<uint64_t>(value * 10 + (file_[pos_] - '0'), uint64_t{1} << 32);
            ++pos_;
        }
        return pos_ > start;
    }
    // The one whitespace byte after the maximum value.
    bool endOfHeader() {
        if (pos_ >= file_.size() || !isSpace(file_[pos_])) return false;
        ++pos_;
        return true;
    }
    size_t position() const { return pos_; }

private:
    std::span<const uint8_t> file_;
    size_t pos_;
};

}  // namespace

DecodeResult decodePnm(std::span<const uint8_t> file, DecodedImage& out) {
    if (file.size() < 2 || file[0] != 'P' || (file[1] != '5' && file[1] != '6'))
        return DecodeResult::Corrupt;
    const bool color = file[1] == '6';
    HeaderReader header(file);
    uint64_t width = 0, height = 0, maximum = 0;
    if (!header.number(width) || !header.number(height)) return DecodeResult::Corrupt;
    if (DecodeResult r = checkImageSize(width, height); r != DecodeResult::Ok) return r;
    if (!header.number(maximum) || maximum == 0 || maximum > 65535 || !header.endOfHeader())
        return DecodeResult::Corrupt;

    const uint64_t channels = color ? 3 : 1;
    const uint64_t sampleBytes = maximum > 255 ? 2 : 1;
    const uint64_t start = header.position();
    if (start + width * height * channels * sampleBytes > file.size()) return DecodeResult::Corrupt;

    RgbaImage image(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    const uint8_t* in = file.data() + start;
    uint32_t sample[3];
    for (size_t i = 0; i < size_t{image.width} * image.height; ++i) {
        for (uint64_t c = 0; c < channels; ++c, in += sampleBytes) {
            const uint32_t v = sampleBytes == 2 ? uint32_t{in[0]} << 8 | in[1] : in[0];
            if (v > maximum) return DecodeResult::Corrupt;
            sample[c] = static_cast<uint32_t>((v * 255 + maximum / 2) / maximum);
        }
        uint8_t* t = &image.texels[i * 4];
        t[0] = static_cast<uint8_t>(sample[0]);
        t[1] = static_cast<uint8_t>(sample[color ? 1 : 0]);
        t[2] = static_cast<uint8_t>(sample[color ? 2 : 0]);
        t[3] = 255;
    }

    DecodedImage result;
    result.description.width = image.width;
    result.description.height = image.height;
    result.description.format = color ? D3DFMT_R8G8B8 : D3DFMT_L8;
    result.description.fileFormat = D3DXIFF_PPM;
    result.description.hasAlpha = false;
    result.pixels = std::move(image);
    out = std::move(result);
    return DecodeResult::Ok;
}

}  // namespace d3dx8
