// The built program with a "j.bmp" that the texture loader must refuse, each in a folder of its
// own: the program starts, says nothing (standard error stays empty), and draws the square
// untextured, which on the white clear colour leaves the whole client area white.
//
// Every refused picture is made so that, were it wrongly accepted, the square would not be
// white: the pixels that the files hold (or claim) are black, and the cut-short file is the
// real, coloured j.bmp.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/support/program_session.h"
#include "tests/support/demo_frame.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using app_support::isWhite;

void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// A BMP with a 40-byte info header, bottom-up, uncompressed unless `compression` says
// otherwise: the headers, `paletteEntries` black palette entries, then `pixelBytes` zero bytes
// (all of the pixels when the caller passes the full size, or fewer).
Bytes bmp(int32_t width, int32_t height, uint16_t bits, uint32_t paletteEntries,
          uint64_t pixelBytes, uint32_t compression = 0) {
    const uint32_t offset = 14 + 40 + 4 * paletteEntries;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, static_cast<uint32_t>(offset + pixelBytes));
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(width));
    put32(b, static_cast<uint32_t>(height));
    put16(b, 1);
    put16(b, bits);
    put32(b, compression);
    put32(b, static_cast<uint32_t>(pixelBytes));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, paletteEntries);
    put32(b, 0);
    for (uint32_t i = 0; i < paletteEntries; ++i) put32(b, 0);  // black
    b.resize(b.size() + pixelBytes, 0);
    return b;
}

// Bytes of one BMP row: bits per pixel times width, rounded up to whole 4-byte words.
uint64_t rowBytes(uint64_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

Bytes realPicture() {
    std::ifstream in(DEMO_ASSETS_DIR "/j.bmp", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct BadPicture {
    const char* name;
    // Puts (or leaves out) "j.bmp" in the folder.
    std::function<void(const fs::path& folder)> make;
};
void PrintTo(const BadPicture& p, std::ostream* os) { *os << p.name; }

void write(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
std::function<void(const fs::path&)> file(std::function<Bytes()> bytes) {
    return [bytes](const fs::path& folder) { write(folder / "j.bmp", bytes()); };
}

const BadPicture kBadPictures[] = {
    {"Missing", [](const fs::path&) {}},
    {"Empty", file([] { return Bytes{}; })},
    {"CutInHalf", file([] {
         Bytes b = realPicture();
         b.resize(b.size() / 2);
         return b;
     })},
    {"HeaderOnly", file([] { return bmp(256, 256, 24, 0, 0); })},
    {"Text", file([] {
         const std::string text = "This is not a picture.\n";
         return Bytes(text.begin(), text.end());
     })},
    // A DDS cube map (the loader reads DDS textures, and refuses cube maps): its magic and a
    // 124-byte header for six 256 x 256 A8R8G8B8 faces, then black texels.
    {"DdsCubeMap", file([] {
         Bytes b = {'D', 'D', 'S', ' '};
         put32(b, 124);
         put32(b, 0x1007);  // caps, height, width, pixel format
         put32(b, 256);
         put32(b, 256);
         put32(b, 1024);
         for (int i = 0; i < 13; ++i) put32(b, 0);  // depth, mip count, reserved
         put32(b, 32);
         put32(b, 0x41);  // RGB with alpha
         put32(b, 0);
         put32(b, 32);
         put32(b, 0x00ff0000);
         put32(b, 0x0000ff00);
         put32(b, 0x000000ff);
         put32(b, 0xff000000);
         put32(b, 0x1008);  // texture, complex
         put32(b, 0xfe00);  // cube map, all six faces
         for (int i = 0; i < 3; ++i) put32(b, 0);
         b.resize(b.size() + 6 * 256 * 256 * 4, 0);
         return b;
     })},
    // RLE8 (compression 1) whose first code moves 17 pixels right in its 16-pixel row.
    {"RunLengthBmpDeltaPastItsRow", file([] {
         Bytes b = bmp(16, 16, 8, 2, 6, 1);
         b[b.size() - 5] = 2;  // 0 2 17 0: the delta
         b[b.size() - 4] = 17;
         b[b.size() - 1] = 1;  // then an end of bitmap
         return b;
     })},
    // The header claims 100000 x 100000 24-bit pixels, about 30 GB; the file holds 64 bytes.
    {"ClaimsHundredThousandSquared", file([] { return bmp(100000, 100000, 24, 0, 64); })},
    // Whole, well-formed files just over the limits: 2^26 + 32 x 1 at 1 bit per pixel, 8 MiB,
    // whose RGBA texels would take 256 MiB + 128 bytes, and 8192 x 8193 at 1 bit per pixel,
    // 8.4 MB, whose RGBA texels would take 256 MiB + 32 KiB.
    {"WiderThanTheLimit",
     file([] { return bmp((1 << 26) + 32, 1, 1, 2, rowBytes((1 << 26) + 32, 1)); })},
    {"MoreTexelsThanTheLimit",
     file([] { return bmp(8192, 8193, 1, 2, rowBytes(8192, 1) * 8193); })},
    {"Directory", [](const fs::path& folder) { fs::create_directory(folder / "j.bmp"); }},
    // Opening a pipe nobody writes to must not wait.
    {"NamedPipe",
     [](const fs::path& folder) { ASSERT_EQ(mkfifo((folder / "j.bmp").c_str(), 0644), 0); }},
};

// A fresh folder of the case's own, holding its j.bmp.
fs::path folderWith(const BadPicture& picture) {
    const fs::path folder = fs::path(FAULTS_OUTPUT_DIR) / "pictures" / picture.name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    picture.make(folder);
    return folder;
}

class WithBadPicture : public ::testing::TestWithParam<BadPicture> {};

TEST_P(WithBadPicture, StartsSilentlyAndDrawsTheWholeClientAreaWhite) {
    const fs::path folder = folderWith(GetParam());
    const std::string errors = (folder / "stderr.txt").string();

    e2e::ProgramSession session(DEMO_PROGRAM, FAULTS_OUTPUT_DIR);
    ASSERT_TRUE(session.connect());
    auto program = session.start(folder.string(), errors);
    ASSERT_TRUE(program->started());
    const auto w = session.client().waitForWindow("Form1", e2e::kStartMs);
    ASSERT_TRUE(w.has_value()) << "no window titled Form1 appeared";

    // An unpainted window is black on Xvfb; the frame, with the clear colour, is white.
    e2e::Frame f = session.clearedFrame(*w);
    ASSERT_TRUE(f.complete()) << "no frame was drawn";
    // A frame drawn now, in case the one above was not the last of a series.
    f = session.freshFrame(*w);
    ASSERT_TRUE(f.complete());
    EXPECT_EQ(f.geometry.width, demo_frame::kClientWidth);
    EXPECT_EQ(f.geometry.height, demo_frame::kClientHeight);
    int notWhite = 0;
    for (uint32_t p : f.pixels) notWhite += !isWhite(p);
    if (notWhite) session.save(f, std::string("bad_picture_") + GetParam().name);
    EXPECT_EQ(notWhite, 0) << "pixels not white; the centre is " << std::hex << f.at(435, 320);

    const auto code = session.closeAndWait(*w, *program);
    ASSERT_TRUE(code.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(e2e::readFile(errors), "");
}

INSTANTIATE_TEST_SUITE_P(Refused, WithBadPicture, ::testing::ValuesIn(kBadPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// The other side of the limits, from the same file builder: pictures the loader takes, so the
// refusals above come from the limits and not from a malformed file. Their black texels
// (modulated with the untextured white) turn the square black.
const BadPicture kGoodPictures[] = {
    {"WidestAllowed", file([] { return bmp(1 << 26, 1, 1, 2, rowBytes(1 << 26, 1)); })},
    // Long and thin, 262 KB: scaled to the program's 256 x 256 like any other picture.
    {"OneBy65535", file([] { return bmp(1, 65535, 24, 0, rowBytes(1, 24) * 65535); })},
    {"Wide65535ByOne", file([] { return bmp(65535, 1, 24, 0, rowBytes(65535, 24)); })},
    // RLE8 whose first code ends the bitmap: every pixel is palette index 0, black.
    {"RunLengthBmpEndingAtOnce", file([] {
         Bytes b = bmp(16, 16, 8, 2, 2, 1);
         b[b.size() - 1] = 1;
         return b;
     })},
    {"OneBitPerPixel", file([] { return bmp(64, 64, 1, 2, rowBytes(64, 1) * 64); })},
    // RLE8 whose one run, 17 pixels of index 0, passes the end of its 16-pixel row: cut there
    // (writers encode a row's padding as pixels); every pixel is index 0.
    {"RunLengthBmpRunPastItsRow", file([] {
         Bytes b = bmp(16, 16, 8, 2, 4, 1);
         b[b.size() - 4] = 17;
         b[b.size() - 1] = 1;  // then an end of bitmap
         return b;
     })},
};

class WithBlackPicture : public ::testing::TestWithParam<BadPicture> {};

TEST_P(WithBlackPicture, DrawsTheSquareBlack) {
    const fs::path folder = folderWith(GetParam());

    e2e::ProgramSession session(DEMO_PROGRAM, FAULTS_OUTPUT_DIR);
    ASSERT_TRUE(session.connect());
    auto program = session.start(folder.string(), (folder / "stderr.txt").string());
    ASSERT_TRUE(program->started());
    const auto w = session.client().waitForWindow("Form1", e2e::kStartMs);
    ASSERT_TRUE(w.has_value()) << "no window titled Form1 appeared";
    const e2e::Frame f = session.firstFrame(*w);
    ASSERT_TRUE(e2e::looksLikeTheFrame(f)) << "no frame was drawn";
    // Inside the square's covered columns 242..628 and rows 127..513, and just outside them.
    for (auto [x, y] : {std::pair{demo_frame::kSquare.left, 320},
                        {demo_frame::kSquare.right, 320},
                        {435, demo_frame::kSquare.top},
                        {435, demo_frame::kSquare.bottom},
                        {435, 320}})
        EXPECT_EQ(f.at(x, y), e2e::kBlack) << "at (" << x << ", " << y << ")";
    for (auto [x, y] : {std::pair{demo_frame::kSquare.left - 1, 320},
                        {demo_frame::kSquare.right + 1, 320},
                        {435, demo_frame::kSquare.top - 1},
                        {435, demo_frame::kSquare.bottom + 1}})
        EXPECT_TRUE(isWhite(f.at(x, y))) << "at (" << x << ", " << y << ")";

    const auto code = session.closeAndWait(*w, *program);
    ASSERT_TRUE(code.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(e2e::readFile((folder / "stderr.txt").string()), "");
}

INSTANTIATE_TEST_SUITE_P(Accepted, WithBlackPicture, ::testing::ValuesIn(kGoodPictures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
