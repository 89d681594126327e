// file_format.cpp: image file types by signature, and checks that a file is not cut short.
// Needs: file_format.h.
//   [X] signatures: BMP "BM", PNG 89 "PNG" 0D 0A 1A 0A, JPEG FF D8 FF, GIF "GIF87a"/"GIF89a",
//       PSD "8BPS", HDR "#?RADIANCE\n"/"#?RGBE\n", PIC 53 80 F6 34 with "PICT" at byte 88,
//       PNM "P5"/"P6"
//   [X] TGA header: colour-map type 0 or 1, image type 1/9 with a colour map and 2/3/10/11
//       without, non-zero sizes, 8/15/16/24/32-bit pixels (8/16-bit indices)
//   [X] PNG: chunks are length (4 bytes, big-endian, below 2^31), type, data, CRC; IEND ends
//   [X] TGA RLE: a packet byte, bit 7 set: one pixel repeated (low 7 bits + 1) times, clear:
//       that many pixels follow; packets may cross rows
//   [X] HDR: text lines up to an empty one, a resolution line, then 4-byte RGBE pixels, flat
//       (widths below 8 or from 32768, or a row not starting 2 2), or per row 2 2 and the
//       16-bit width, then each of the 4 channels in runs: a count above 128 repeats the next
//       byte count - 128 times, a count of 1..128 copies that many bytes; a count of 0 is
//       Corrupt (stb_image 2.27 loops forever on it, and on a cut file it reads as 0)
//   [X] JPEG DHT: each table a class/id byte, 16 code counts and that many symbols; more than
//       256 codes is Corrupt (stb_image 2.27 writes past its 257-entry size list otherwise)
//   [X] PSD: the channel count, big-endian at byte 12; 4 or more is Unsupported
//   [X] PSD pixels: after the 26-byte header, three sections (colour mode data, resources,
//       layers) of a 4-byte length each, then a 2-byte compression: 0 stores each channel's
//       plane raw (8 or 16 bits a sample), 1 a table of 2 bytes per row and channel, then each
//       channel in PackBits (a count byte n: n < 128 copies n + 1 bytes, n > 128 repeats the
//       next byte 257 - n times, 128 does nothing); a run past the channel's end is Corrupt
#include "d3dx8/file_format.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace d3dx8 {
namespace {

bool startsWith(std::span<const uint8_t> file, const char* text, size_t at = 0) {
    const size_t n = std::strlen(text);
    return file.size() >= at + n && std::memcmp(file.data() + at, text, n) == 0;
}

uint32_t read16le(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t read16be(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t read32be(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

constexpr size_t kTgaHeaderSize = 18;

bool isTgaHeader(std::span<const uint8_t> file) {
    if (file.size() < kTgaHeaderSize) return false;
    const uint8_t* p = file.data();
    const uint8_t colorMapType = p[1], imageType = p[2], entryBits = p[7], bits = p[16];
    const auto oneOf = [](uint8_t v, std::initializer_list<uint8_t> set) {
        return std::find(set.begin(), set.end(), v) != set.end();
    };
    if (colorMapType > 1) return false;
    if (colorMapType == 1) {
        if (!oneOf(imageType, {1, 9}) || !oneOf(entryBits, {8, 15, 16, 24, 32})) return false;
        if (!oneOf(bits, {8, 16})) return false;
    } else if (!oneOf(imageType, {2, 3, 10, 11})) {
        return false;
    }
    return read16le(p + 12) >= 1 && read16le(p + 14) >= 1 && oneOf(bits, {8, 15, 16, 24, 32});
}

DecodeResult checkPng(std::span<const uint8_t> file) {
    size_t pos = 8;
    for (;;) {
        if (file.size() - pos < 12) return DecodeResult::Corrupt;
        const uint32_t length = read32be(file.data() + pos);
        if (length > 0x7FFFFFFFu || file.size() - pos - 12 < length) return DecodeResult::Corrupt;
        const bool end = std::memcmp(file.data() + pos + 4, "IEND", 4) == 0;
        pos += 12 + size_t{length};
        if (end) return DecodeResult::Ok;
    }
}

DecodeResult checkJpeg(std::span<const uint8_t> file) {
    for (size_t i = file.size() - 2; i >= 2; --i)
        if (file[i] == 0xFF && file[i + 1] == 0xD9) return DecodeResult::Ok;
    return DecodeResult::Corrupt;
}

// The tables of the DHT segment whose length field is at `pos`. Like stb_image: tables are read
// while the declared length has bytes left, bytes past the file's end read as 0, and a table
// of an unknown class or number ends the segment (stb_image stops there).
DecodeResult checkHuffmanTables(std::span<const uint8_t> file, size_t pos) {
    const auto at = [&](uint64_t i) -> uint32_t { return i < file.size() ? file[i] : 0; };
    const uint64_t end = pos + uint64_t{read16be(file.data() + pos)};
    for (uint64_t t = pos + 2; t < end;) {
        const uint32_t q = at(t);
        if ((q >> 4) > 1 || (q & 15) > 3) break;
        uint64_t codes = 0;
        for (int i = 1; i <= 16; ++i) codes += at(t + i);
        if (codes > 256) return DecodeResult::Corrupt;
        t += 17 + codes;
    }
    return DecodeResult::Ok;
}

// Every marker stb_image can reach: an FF, FF fill, then the marker byte. Bytes between
// segments and entropy-coded data are walked over (FF 00 is a stuffed byte, FF D0..D7 a
// restart); a segment with a length field is skipped by it.
DecodeResult checkJpegTables(std::span<const uint8_t> file) {
    const uint8_t* p = file.data();
    const size_t size = file.size();
    for (size_t pos = 2; pos < size;) {  // after SOI
        if (p[pos] != 0xFF) {
            ++pos;
            continue;
        }
        while (pos < size && p[pos] == 0xFF) ++pos;
        if (pos >= size) break;
        const uint8_t marker = p[pos++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        if (marker == 0xD9 || size - pos < 2) break;  // EOI, or no length field
        if (marker == 0xC4)
            if (DecodeResult r = checkHuffmanTables(file, pos); r != DecodeResult::Ok) return r;
        pos += std::max<size_t>(read16be(p + pos), 2);
    }
    return DecodeResult::Ok;
}

DecodeResult checkTga(std::span<const uint8_t> file) {
    const uint8_t* p = file.data();
    const uint64_t pixels = uint64_t{read16le(p + 12)} * read16le(p + 14);
    const uint64_t pixelBytes = (p[16] + 7u) / 8;
    uint64_t pos = kTgaHeaderSize + p[0];
    if (p[1] == 1) {  // stb_image skips "first entry" bytes before the palette
        const uint64_t entries = read16le(p + 5);
        if (entries == 0) return DecodeResult::Corrupt;
        pos += read16le(p + 3) + entries * ((p[7] + 7u) / 8);
    }
    if (p[2] < 8) return pos + pixels * pixelBytes <= file.size() ? DecodeResult::Ok
                                                                  : DecodeResult::Corrupt;
    for (uint64_t done = 0; done < pixels;) {
        if (pos >= file.size()) return DecodeResult::Corrupt;
        const uint8_t packet = p[pos++];
        const uint64_t run = std::min<uint64_t>((packet & 0x7F) + 1u, pixels - done);
        pos += (packet & 0x80) ? pixelBytes : run * pixelBytes;
        if (pos > file.size()) return DecodeResult::Corrupt;
        done += run;
    }
    return DecodeResult::Ok;
}

// The channels stb_image reads (the first three, the others are refused before): every byte
// of them must be in the file, which stb_image would otherwise read as zeros.
DecodeResult checkPsd(std::span<const uint8_t> file, uint64_t width, uint64_t height) {
    const uint8_t* p = file.data();
    const uint64_t size = file.size();
    const auto read32be = [p](uint64_t at) {
        return uint32_t{p[at]} << 24 | uint32_t{p[at + 1]} << 16 | uint32_t{p[at + 2]} << 8 | p[at + 3];
    };
    uint64_t pos = 26;
    if (size < pos) return DecodeResult::Corrupt;
    for (int section = 0; section < 3; ++section) {
        if (pos + 4 > size) return DecodeResult::Corrupt;
        pos += 4 + uint64_t{read32be(pos)};
    }
    if (pos + 2 > size) return DecodeResult::Corrupt;
    const uint32_t channels = read16be(p + 12), depth = read16be(p + 22), compression = read16be(p + pos);
    pos += 2;
    const uint64_t read = std::min<uint32_t>(channels, 3), pixels = width * height;
    if (compression == 0) return pos + read * pixels * (depth / 8) <= size ? DecodeResult::Ok : DecodeResult::Corrupt;
    if (compression != 1) return DecodeResult::Corrupt;
    pos += height * channels * 2;
    for (uint64_t channel = 0; channel < read; ++channel)
        for (uint64_t done = 0; done < pixels;) {
            if (pos >= size) return DecodeResult::Corrupt;
            const uint32_t n = p[pos++];
            if (n == 128) continue;
            const uint64_t run = n < 128 ? n + 1 : 257 - n;
            if (run > pixels - done) return DecodeResult::Corrupt;
            pos += n < 128 ? run : 1;
            if (pos > size) return DecodeResult::Corrupt;
            done += run;
        }
    return DecodeResult::Ok;
}

// The pixels start after the header's empty line and the resolution line after it.
DecodeResult checkHdr(std::span<const uint8_t> file, uint64_t width, uint64_t height) {
    const uint8_t* p = file.data();
    const size_t size = file.size();
    size_t pos = 0;
    while (pos + 1 < size && !(p[pos] == '\n' && p[pos + 1] == '\n')) ++pos;
    pos += 2;
    while (pos < size && p[pos] != '\n') ++pos;
    if (pos >= size) return DecodeResult::Corrupt;
    ++pos;
    const auto flat = [&] {
        return pos + 4 * width * height <= size ? DecodeResult::Ok : DecodeResult::Corrupt;
    };
    if (width < 8 || width >= 32768) return flat();
    for (uint64_t row = 0; row < height; ++row) {
        if (size - pos < 4) return DecodeResult::Corrupt;
        if (p[pos] != 2 || p[pos + 1] != 2 || (p[pos + 2] & 0x80)) return flat();
        if ((uint64_t{p[pos + 2]} << 8 | p[pos + 3]) != width) return DecodeResult::Corrupt;
        pos += 4;
        for (int channel = 0; channel < 4; ++channel) {
            for (uint64_t done = 0; done < width;) {
                if (pos >= size) return DecodeResult::Corrupt;
                uint64_t count = p[pos++];
                if (count > 128) {
                    count -= 128;
                    ++pos;  // the repeated value
                } else {
                    if (count == 0) return DecodeResult::Corrupt;  // stb_image would spin on it
                    pos += count;
                }
                if (count > width - done || pos > size) return DecodeResult::Corrupt;
                done += count;
            }
        }
    }
    return DecodeResult::Ok;
}

}  // namespace

FileType identifyFileType(std::span<const uint8_t> file) {
    if (startsWith(file, "BM")) return FileType::Bmp;
    if (startsWith(file, "\x89PNG\r\n\x1a\n")) return FileType::Png;
    if (startsWith(file, "\xFF\xD8\xFF")) return FileType::Jpeg;
    if (startsWith(file, "GIF87a") || startsWith(file, "GIF89a")) return FileType::Gif;
    if (startsWith(file, "8BPS")) return FileType::Psd;
    if (startsWith(file, "#?RADIANCE\n") || startsWith(file, "#?RGBE\n")) return FileType::Hdr;
    if (startsWith(file, "\x53\x80\xF6\x34") && startsWith(file, "PICT", 88)) return FileType::Pic;
    if (startsWith(file, "P5") || startsWith(file, "P6")) return FileType::Pnm;
    if (isTgaHeader(file)) return FileType::Tga;
    return FileType::Unknown;
}

DecodeResult checkFileComplete(std::span<const uint8_t> file, FileType type, uint32_t width,
                               uint32_t height) {
    switch (type) {
        case FileType::Png: return checkPng(file);
        case FileType::Jpeg: return checkJpeg(file);
        case FileType::Tga: return checkTga(file);
        case FileType::Hdr: return checkHdr(file, width, height);
        case FileType::Psd: return checkPsd(file, width, height);
        default: return DecodeResult::Ok;
    }
}

DecodeResult checkStbHazards(std::span<const uint8_t> file, FileType type) {
    switch (type) {
        case FileType::Jpeg: return checkJpegTables(file);
        case FileType::Psd:
            return file.size() >= 14 && read16be(file.data() + 12) >= 4 ? DecodeResult::Unsupported
                                                                         : DecodeResult::Ok;
        default: return DecodeResult::Ok;
    }
}

bool isPalettised(std::span<const uint8_t> file, FileType type) {
    switch (type) {
        case FileType::Png: return file.size() > 25 && startsWith(file, "IHDR", 12) && file[25] == 3;
        case FileType::Tga: return file.size() > 2 && (file[2] == 1 || file[2] == 9);
        case FileType::Gif: return true;
        default: return false;
    }
}

D3DXIMAGE_FILEFORMAT fileFormatOf(FileType type) {
    switch (type) {
        case FileType::Png: return D3DXIFF_PNG;
        case FileType::Jpeg: return D3DXIFF_JPG;
        case FileType::Tga: return D3DXIFF_TGA;
        case FileType::Pnm: return D3DXIFF_PPM;
        case FileType::Gif: return kFileFormatGif;
        case FileType::Psd: return kFileFormatPsd;
        case FileType::Hdr: return kFileFormatHdr;
        case FileType::Pic: return kFileFormatPic;
        default: return D3DXIFF_BMP;
    }
}

}  // namespace d3dx8
