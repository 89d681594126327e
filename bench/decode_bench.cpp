// decode_bench.cpp: the slowest pictures of each file type the loader reads, decoded from memory:
// small files that declare the most work (scan bombs, tall thin PNGs, run-length codes that
// cover a whole image), pictures at the size limit in the costliest layout of their type, and
// the largest ordinary JPEG. What each takes is the time a picture can hold the program at
// start. decodeImage for every type but DDS, decodeDds with every level's texels for DDS.
//
//   build/bench/decode_bench                         one decode of each
//   bench/decode_ab.sh OLD/decode_bench NEW/decode_bench   two builds in turn, case by case
//
// The files are made before the timed loop, by the tests' own writers (test_images.h,
// dds_images.h) or here with zlib for large PNGs; each benchmark's label is the decode's result,
// its counters the file's size (MB) and texels (Mpx).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/d3dx8/dds_decode.h"
#include "platform/d3dx8/file_format.h"
#include "platform/d3dx8/image_decode.h"
#include "tests/platform/d3dx8/dds_images.h"
#include "tests/platform/d3dx8/test_images.h"

namespace {

using testimg::Bytes;
using testimg::JpegScan;

const char* nameOf(d3dx8::DecodeResult r) {
    switch (r) {
        case d3dx8::DecodeResult::Ok: return "Ok";
        case d3dx8::DecodeResult::Corrupt: return "Corrupt";
        case d3dx8::DecodeResult::ImageTooLarge: return "ImageTooLarge";
        case d3dx8::DecodeResult::Unsupported: return "Unsupported";
        case d3dx8::DecodeResult::OutOfMemory: return "OutOfMemory";
        default: return "other";
    }
}

// A DDS file, decoded as the loader may: the header, then every level's texels.
d3dx8::DecodeResult decodeDdsLevels(const Bytes& file, uint64_t& texels) {
    d3dx8::DdsImage image;
    if (d3dx8::DecodeResult r = d3dx8::decodeDds(file, image); r != d3dx8::DecodeResult::Ok)
        return r;
    for (uint32_t i = 0; i < image.levels.size(); ++i) {
        d3dx8::RgbaImage pixels;
        if (d3dx8::DecodeResult r = d3dx8::ddsLevelPixels(file, image, i, pixels);
            r != d3dx8::DecodeResult::Ok)
            return r;
        texels += uint64_t{pixels.width} * pixels.height;
    }
    return d3dx8::DecodeResult::Ok;
}

void decodeFile(benchmark::State& state, const std::function<Bytes()>& make) {
    const Bytes file = make();
    const bool dds = d3dx8::identifyFileType(file) == d3dx8::FileType::Dds;
    d3dx8::DecodeResult result = d3dx8::DecodeResult::Ok;
    uint64_t texels = 0;
    for (auto _ : state) {
        texels = 0;
        if (dds) {
            result = decodeDdsLevels(file, texels);
        } else {
            d3dx8::DecodedImage image;
            result = d3dx8::decodeImage(file, image);
            texels = uint64_t{image.pixels.width} * image.pixels.height;
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(nameOf(result));
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
    state.counters["Mpx"] = static_cast<double>(texels) / 1e6;
}

// --- JPEG ------------------------------------------------------------------------------------

// A DC scan, then `count` AC scans of the whole band with the given approximation bits, over a
// grey picture whose coefficients are all 0 (testimg::zeroProgressiveJpeg).
std::vector<JpegScan> dcThen(std::vector<JpegScan> ac) {
    ac.insert(ac.begin(), JpegScan{0, 0, 0, 0});
    return ac;
}

// Refinement scans are libjpeg-turbo's costliest per block when nothing is coded (each looks
// at all 63 coefficients of every block): a first scan to bit 13, then its 13 refinements, over
// and over, a progression libjpeg finds consistent. 40 scans of 8192 x 8192 (2^20 blocks) are
// 40 Mi visits, the limit.
std::vector<JpegScan> costliestScans(int count) {
    std::vector<JpegScan> scans;
    for (int i = 0; static_cast<int>(scans.size()) < count; i = (i + 1) % 14)
        scans.push_back(
            i == 0 ? JpegScan{1, 63, 0, 13}
                   : JpegScan{1, 63, static_cast<uint8_t>(14 - i), static_cast<uint8_t>(13 - i)});
    return dcThen(scans);
}

Bytes noiseJpeg(int width, int height, int components, bool progressive) {
    std::mt19937 random(3);
    Bytes samples(size_t(width) * height * components);
    for (uint8_t& v : samples) v = static_cast<uint8_t>(random());
    return testimg::writeJpeg(width, height, components, samples, 100, progressive);
}

Bytes flatJpeg(int width, int height, int components, bool progressive) {
    return testimg::writeJpeg(width, height, components,
                              Bytes(size_t(width) * height * components, 100), 90, progressive);
}

// --- PNG -------------------------------------------------------------------------------------

// A PNG whose every sample is 0, each stored row with filter `filter`, compressed by zlib (runs
// of zeros: about a thousandth of their size). With `rowsKept`, only that many rows are stored
// (the file is cut short in its data).
Bytes zeroPng(uint32_t width, uint32_t height, int depth, int colorType, bool interlaced,
              uint8_t filter, uint64_t rowsKept = UINT64_MAX) {
    const int channels = colorType == 0 || colorType == 3 ? 1
                         : colorType == 4                 ? 2
                         : colorType == 2                 ? 3
                                                          : 4;
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    testimg::put32be(ihdr, width);
    testimg::put32be(ihdr, height);
    ihdr.insert(ihdr.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colorType), 0, 0,
                             static_cast<uint8_t>(interlaced)});
    testimg::putChunk(file, "IHDR", ihdr);
    if (colorType == 3) testimg::putChunk(file, "PLTE", Bytes(6, 0));

    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE);
    Bytes data, buffer(1 << 20);
    const auto feed = [&](const uint8_t* p, size_t n, int flush) {
        z.next_in = const_cast<uint8_t*>(p);
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            data.insert(data.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    const auto rows = [&](uint64_t columns, uint64_t count) {
        if (columns == 0) return;
        Bytes row(1 + (columns * depth * channels + 7) / 8, 0);
        row[0] = filter;
        for (uint64_t y = 0; y < count && rowsKept > 0; ++y, --rowsKept)
            feed(row.data(), row.size(), Z_NO_FLUSH);
    };
    if (!interlaced) {
        rows(width, height);
    } else {
        // Adam7: pass p starts at column cx and row cy and steps by dx and dy.
        const uint32_t cx[7] = {0, 4, 0, 2, 0, 1, 0}, cy[7] = {0, 0, 4, 0, 2, 0, 1};
        const uint32_t dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
        for (int p = 0; p < 7; ++p)
            if (width > cx[p] && height > cy[p])
                rows((width - cx[p] + dx[p] - 1) / dx[p], (height - cy[p] + dy[p] - 1) / dy[p]);
    }
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    testimg::putChunk(file, "IDAT", data);
    testimg::putChunk(file, "IEND", {});
    return file;
}

// --- BMP, TGA, PNM, DDS ----------------------------------------------------------------------

// A BMP of `height` rows, every pixel byte `fill`, from the header writeBmp gives one row of it.
Bytes tallBmp(testimg::Bmp bmp, int32_t height, uint8_t fill) {
    bmp.height = 1;
    bmp.values.assign(static_cast<size_t>(bmp.width), 0);
    Bytes b = testimg::writeBmp(bmp);
    const size_t stride = (static_cast<size_t>(bmp.width) * bmp.bits + 31) / 32 * 4;
    b.resize(b.size() - stride);
    b.resize(b.size() + stride * static_cast<size_t>(height), fill);
    testimg::set32(b, 22, static_cast<uint32_t>(height));
    return b;
}

Bytes rleBmp(int32_t width, int32_t height, Bytes codes) {
    return testimg::writeBmp({.width = width,
                              .height = height,
                              .bits = 8,
                              .compression = 1,
                              .palette = {0xFFFFFFFF, 0xFFFF0000},
                              .colorsUsed = 2,
                              .rle = std::move(codes)});
}

// Codes that draw every row of `width` in runs of `run` pixels of index 1.
Bytes rleRuns(uint32_t width, uint32_t height, uint32_t run) {
    Bytes codes;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; x += run)
            codes.insert(codes.end(), {static_cast<uint8_t>(std::min(run, width - x)), 1});
        codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    return codes;
}

// Deltas up to the top row, then the end of the bitmap: nothing drawn.
Bytes rleSkips(uint32_t height) {
    Bytes codes;
    for (uint32_t y = 0; y < height; y += 255)
        codes.insert(codes.end(), {0, 2, 0, static_cast<uint8_t>(std::min(255u, height - y))});
    codes.insert(codes.end(), {0, 1});
    return codes;
}

Bytes pnm(const char* magic, uint32_t width, uint32_t height, uint32_t maximum, size_t bytes) {
    Bytes b;
    testimg::putText(b, std::string(magic) + "\n" + std::to_string(width) + " " +
                            std::to_string(height) + "\n" + std::to_string(maximum) + "\n");
    for (size_t i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(i * 7));
    return b;
}

// A DDS file of a full chain (or one level), every texel byte `fill`.
Bytes dds(testdds::Dds d, bool chain, uint8_t fill) {
    const uint64_t blockBytes = d.fourCC == testdds::fourCC("DXT1") ? 8 : 16;
    uint64_t bytes = 0;
    uint32_t levels = 0;
    for (uint32_t w = d.width, h = d.height;; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
        bytes += d.fourCC ? uint64_t{(w + 3) / 4} * ((h + 3) / 4) * blockBytes
                          : (uint64_t{w} * d.bitCount + 7) / 8 * h;
        ++levels;
        if (!chain || (w == 1 && h == 1)) break;
    }
    d.mipCount = chain ? levels : 0;
    d.texels.assign(bytes, fill);
    return testdds::writeDds(d);
}

// --- the cases -------------------------------------------------------------------------------

struct Case {
    const char* name;
    std::function<Bytes()> make;
};

const Case kCases[] = {
    // JPEG. A thousand refinement scans over every block of 8192 x 8192 grey, a 255 KB file
    // (the progression repeats itself: inconsistent for libjpeg).
    {"Jpeg/ScanBomb1000Refinements8192",
     [] {
         return testimg::zeroProgressiveJpeg(8192, 8192,
                                             dcThen(std::vector<JpegScan>(999, {1, 63, 1, 0})));
     }},
    // The same made consistent, then cut to the limit: the costliest scans allowed.
    {"Jpeg/CostliestScansAtTheLimit8192",
     [] { return testimg::zeroProgressiveJpeg(8192, 8192, costliestScans(39)); }},
    {"Jpeg/CostliestScansPastTheLimit8192",
     [] { return testimg::zeroProgressiveJpeg(8192, 8192, costliestScans(40)); }},
    // 8192 x 8192 declared over the data of 64 x 64 (the rest would be grey).
    {"Jpeg/HeaderOf8192OverTheDataOf64",
     [] {
         Bytes j = noiseJpeg(64, 64, 3, false);
         for (size_t i = 2; i + 8 < j.size(); ++i)
             if (j[i] == 0xFF && j[i + 1] == 0xC0) {
                 j[i + 5] = j[i + 7] = 0x20;
                 j[i + 6] = j[i + 8] = 0;
                 break;
             }
         return j;
     }},
    // The size limit in ordinary files: flat colour, baseline and progressive, and CMYK.
    {"Jpeg/Flat8192Colour", [] { return flatJpeg(8192, 8192, 3, false); }},
    {"Jpeg/Flat8192ColourProgressive", [] { return flatJpeg(8192, 8192, 3, true); }},
    {"Jpeg/Flat8192CmykProgressive", [] { return flatJpeg(8192, 8192, 4, true); }},
    // The largest ordinary file: noise at quality 100, progressive, about 200 MB.
    {"Jpeg/Noise8192ColourProgressive", [] { return noiseJpeg(8192, 8192, 3, true); }},

    // PNG: rows and bytes. 1 x 2^26: 64 Mi rows from 130 KB; at the limit 1 x 2^24.
    {"Png/Tall1x2^26", [] { return zeroPng(1, 1 << 26, 8, 0, false, 0); }},
    {"Png/Tall1x2^26Interlaced", [] { return zeroPng(1, 1 << 26, 8, 0, true, 0); }},
    {"Png/Tall1x2^24Interlaced", [] { return zeroPng(1, 1 << 24, 8, 0, true, 0); }},
    {"Png/Wide2^26x1Interlaced", [] { return zeroPng(1 << 26, 1, 8, 0, true, 0); }},
    // 8192 x 8192 RGBA, the Paeth filter (libpng's costliest): 8 bits, and 16 (beyond the
    // limit) and 16 as high as the limit allows.
    {"Png/Rgba8192Paeth", [] { return zeroPng(8192, 8192, 8, 6, false, 4); }},
    {"Png/Rgba16Bit8192Paeth", [] { return zeroPng(8192, 8192, 16, 6, false, 4); }},
    {"Png/Rgba16Bit8192x4606Paeth", [] { return zeroPng(8192, 4606, 16, 6, false, 4); }},
    {"Png/Grey8192Paeth", [] { return zeroPng(8192, 8192, 8, 0, false, 4); }},
    // A header of 8192 x 8192 with one row of data.
    {"Png/Rgba8192OneRowOfData", [] { return zeroPng(8192, 8192, 8, 6, false, 0, 1); }},

    // BMP: run-length codes over 8192 x 8192 that draw nothing, skip it all, or draw it all in
    // the longest runs and in the shortest (128 MiB of codes); 1 bit per pixel; bit fields
    // (each channel scaled).
    {"Bmp/Rle8EndAtOnce8192",
     [] {
         return rleBmp(8192, 8192, {0, 1});
     }},
    {"Bmp/Rle8SkipsTheImage8192", [] { return rleBmp(8192, 8192, rleSkips(8192)); }},
    {"Bmp/Rle8RunsOf255_8192", [] { return rleBmp(8192, 8192, rleRuns(8192, 8192, 255)); }},
    {"Bmp/Rle8RunsOf1_8192", [] { return rleBmp(8192, 8192, rleRuns(8192, 8192, 1)); }},
    {"Bmp/Mono8192",
     [] {
         return tallBmp({.width = 8192, .bits = 1, .palette = {0xFF000000, 0xFFFFFFFF}}, 8192,
                        0x5A);
     }},
    {"Bmp/Bitfields565_8192",
     [] {
         return tallBmp(
             {.width = 8192, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}}, 8192,
             0x5A);
     }},
    {"Bmp/AlphaBitfields32_8192x8191",
     [] {
         return tallBmp({.width = 8192,
                         .bits = 32,
                         .compression = 6,
                         .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
                        8191, 0x5A);
     }},

    // TGA: 8192 x 8192 in repeat packets of 128 (5 bytes each), raw 24 bits.
    {"Tga/Rle32Bit8192",
     [] {
         Bytes packets;
         for (int i = 0; i < 8192 * 8192 / 128; ++i)
             packets.insert(packets.end(), {0xFF, 1, 2, 3, 4});
         return testimg::writeTga({.imageType = 10,
                                   .width = 8192,
                                   .height = 8192,
                                   .bits = 32,
                                   .descriptor = 8,
                                   .data = packets});
     }},
    {"Tga/Raw24Bit8192",
     [] {
         return testimg::writeTga({.imageType = 2,
                                   .width = 8192,
                                   .height = 8192,
                                   .bits = 24,
                                   .data = Bytes(size_t{8192} * 8192 * 3, 0x5A)});
     }},

    // PNM: 16-bit samples (each scaled by a division), as many as 256 MiB holds.
    {"Pnm/Ppm16Bit8192x5460", [] { return pnm("P6", 8192, 5460, 65535, size_t{8192} * 5460 * 6); }},
    {"Pnm/Pgm16Bit8192", [] { return pnm("P5", 8192, 8192, 65535, size_t{8192} * 8192 * 2); }},

    // DDS: every level of a full DXT1 and DXT5 chain of 8192 x 8192, of 1 x 2^26 L8 (27
    // levels), and one level of 8192 x 8191 A8R8G8B8 (256 MiB).
    {"Dds/Dxt1Chain8192",
     [] { return dds(testdds::blockFile(testdds::fourCC("DXT1"), 8192, 8192, {}), true, 0x5A); }},
    {"Dds/Dxt5Chain8192",
     [] { return dds(testdds::blockFile(testdds::fourCC("DXT5"), 8192, 8192, {}), true, 0x5A); }},
    {"Dds/L8Chain1x2^26",
     [] { return dds(testdds::luminanceFile(1, 1 << 26, 8, 0xFF, 0, {}), true, 0x5A); }},
    {"Dds/Argb8192x8191",
     [] {
         return dds(testdds::rgbFile(8192, 8191, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, {}), false,
                    0x5A);
     }},
};

const bool kRegistered = [] {
    for (const Case& c : kCases)
        benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& s) { decodeFile(s, c.make); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
