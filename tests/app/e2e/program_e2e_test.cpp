// The built program on a private X server: its window, what it draws, and how it ends.
//
// Where the square falls is worked out from the camera and the projection alone in
// tests/support/demo_frame.h: columns 242..628 and rows 127..513 of the 870 x 640 client area.
// The picture's top row lies along the square's lower edge and its left column along the left
// edge: the picture's top-left corner (red) shows at the square's lower left, top-right (green)
// at the lower right, bottom-left (blue) at the upper left, bottom-right (yellow) at the upper
// right. Its corner patches are 40 of 256 texels wide, about 60 screen pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/app/support/program_session.h"
#include "tests/support/demo_frame.h"

namespace {

using app_support::isWhite;
using demo_frame::kClientHeight;
using demo_frame::kClientWidth;
using demo_frame::kSquare;

struct Channels {
    int r, g, b;
};

Channels channels(uint32_t p) {
    return {static_cast<int>(p >> 16 & 0xff), static_cast<int>(p >> 8 & 0xff),
            static_cast<int>(p & 0xff)};
}

// Red, green, blue or yellow by its strongest channels (the picture's corner colours).
std::string colourName(uint32_t p) {
    const Channels c = channels(p);
    if (c.r > 180 && c.g > 150 && c.b < 90) return "yellow";
    if (c.r > 150 && c.g < 90 && c.b < 90) return "red";
    if (c.g > 120 && c.r < 90 && c.b < 110) return "green";
    if (c.b > 150 && c.r < 90 && c.g < 110) return "blue";
    std::ostringstream s;
    s << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
    return s.str();
}

class ProgramOnXvfb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session_.connect()); }
    e2e::ProgramSession session_{DEMO_PROGRAM, DEMO_SCREENSHOT_DIR};
};

TEST_F(ProgramOnXvfb, ShowsTheTexturedSquareAndExitsWithZeroWhenClosed) {
    auto program = session_.start(DEMO_ASSETS_DIR);
    ASSERT_TRUE(program->started());
    e2e::X11Client& x = session_.client();

    const auto window = x.waitForWindow("Form1", e2e::kAnswerMs);
    ASSERT_TRUE(window.has_value()) << "no window titled Form1 appeared";
    EXPECT_EQ(x.title(*window), "Form1");

    // No window manager runs here, so there is no frame: the client area is the outer size,
    // at the outer position.
    const e2e::Geometry g = x.geometry(*window);
    EXPECT_EQ(g.x, 192);
    EXPECT_EQ(g.y, 110);
    ASSERT_EQ(g.width, kClientWidth);
    ASSERT_EQ(g.height, kClientHeight);

    const e2e::Frame f = session_.clearedFrame(*window);
    ASSERT_TRUE(f.complete()) << "no frame was drawn";
    session_.save(f, "program_e2e");

    // White around the square, right up to its edges.
    for (auto [x, y] : {std::pair{5, 5},
                        {864, 5},
                        {5, 634},
                        {864, 634},
                        {kSquare.left - 1, 320},
                        {kSquare.right + 1, 320},
                        {435, kSquare.top - 1},
                        {435, kSquare.bottom + 1}})
        EXPECT_TRUE(isWhite(f.at(x, y)))
            << "at (" << x << ", " << y << "): " << colourName(f.at(x, y));
    // The square's own edges are covered.
    for (auto [x, y] : {std::pair{kSquare.left, 320},
                        {kSquare.right, 320},
                        {435, kSquare.top},
                        {435, kSquare.bottom}})
        EXPECT_FALSE(isWhite(f.at(x, y))) << "at (" << x << ", " << y << ")";

    // The picture's corners, oriented as the texture coordinates put them.
    EXPECT_EQ(colourName(f.at(kSquare.left + 20, kSquare.bottom - 20)), "red");
    EXPECT_EQ(colourName(f.at(kSquare.right - 20, kSquare.bottom - 20)), "green");
    EXPECT_EQ(colourName(f.at(kSquare.left + 20, kSquare.top + 20)), "blue");
    EXPECT_EQ(colourName(f.at(kSquare.right - 20, kSquare.top + 20)), "yellow");

    const auto code = session_.closeAndWait(*window, *program);
    ASSERT_TRUE(code.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*code, 0);
}

TEST_F(ProgramOnXvfb, WithoutThePictureStartsSilentlyAndDrawsTheSquareWhite) {
    // A folder without j.bmp: the square is drawn untextured, which shows as white on white,
    // and nothing is said about the missing file.
    const std::string folder = DEMO_SCREENSHOT_DIR;
    const std::string errors = folder + "/no_picture_stderr.txt";
    auto program = session_.start(folder, errors);
    const auto window = session_.client().waitForWindow("Form1", e2e::kAnswerMs);
    ASSERT_TRUE(window.has_value());
    const e2e::Frame f = session_.clearedFrame(*window);
    ASSERT_TRUE(f.complete()) << "no frame was drawn";
    for (int y = 0; y < f.geometry.height; y += 7)
        for (int x = 0; x < f.geometry.width; x += 7)
            ASSERT_TRUE(isWhite(f.at(x, y))) << "at (" << x << ", " << y << ")";

    const auto code = session_.closeAndWait(*window, *program);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(e2e::readFile(errors), "");
}

// On a 16-bit desktop the device draws into an R5G6B5 back buffer (it was refused there once,
// and the program showed an error box and an empty window): the window shows the same frame
// as on a 24-bit desktop, cut to the top 5, 6 and 5 bits of each channel, and nothing is said.
// Captures read every visual as 8-bit RGB (a 5-bit v as floor(v * 255 / 31)); the 16-bit
// window's pixels are turned back into the 5, 6 and 5 bits it stores.
TEST(ProgramOnSixteenBitXvfb, DrawsTheTopBitsOfTheTrueColourFrame) {
    auto frameOn = [](int depth, const std::string& errors, std::vector<uint32_t>& pixels) {
        e2e::XvfbServer server(1280, 1024, depth);
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start at depth " << depth;
        e2e::X11Client client(server.display());
        ASSERT_TRUE(client.connected());
        e2e::ChildProcess program(
            DEMO_PROGRAM, DEMO_ASSETS_DIR,
            {"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11", "XAUTHORITY"}, errors);
        ASSERT_TRUE(program.started());
        const auto window = client.waitForWindow("Form1", 10000);
        ASSERT_TRUE(window.has_value()) << "no window titled Form1 appeared at depth " << depth;
        const e2e::Geometry g = client.geometry(*window);
        ASSERT_EQ(g.width, kClientWidth);
        ASSERT_EQ(g.height, kClientHeight);
        // The first frame has come when the corner is white (an unpainted window is black).
        for (int i = 0; i < 200; ++i) {
            pixels = client.capture(*window, g);
            if (pixels.size() == static_cast<size_t>(g.width) * g.height &&
                isWhite(pixels[5 * g.width + 5]))
                break;
            usleep(20000);
        }
        client.requestClose(*window);
        const auto code = program.waitForExit(10000);
        ASSERT_TRUE(code.has_value()) << "the program did not end after the close request";
        EXPECT_EQ(*code, 0);
    };
    std::vector<uint32_t> trueColour, sixteen;
    const std::string errors = DEMO_SCREENSHOT_DIR "/sixteen_bit_stderr.txt";
    frameOn(24, DEMO_SCREENSHOT_DIR "/true_colour_stderr.txt", trueColour);
    frameOn(16, errors, sixteen);
    EXPECT_EQ(e2e::readFile(errors), "") << "nothing is said on a 16-bit desktop";
    ASSERT_EQ(trueColour.size(), static_cast<size_t>(kClientWidth) * kClientHeight);
    ASSERT_EQ(sixteen.size(), trueColour.size());
    auto topBits = [](uint32_t p) {
        return (p >> 19 & 0x1F) << 11 | (p >> 10 & 0x3F) << 5 | (p >> 3 & 0x1F);
    };
    auto stored = [](uint32_t rgb) {  // the 16-bit value behind a captured colour
        auto bits = [](uint32_t c8, uint32_t top) { return (c8 * top + 127) / 255; };
        return bits(rgb >> 16 & 0xFF, 31) << 11 | bits(rgb >> 8 & 0xFF, 63) << 5 |
               bits(rgb & 0xFF, 31);
    };
    // A few pixels by name: the white clear and the picture's corners.
    for (auto [x, y] : {std::pair{5, 5},
                        {kSquare.left + 20, kSquare.bottom - 20},
                        {kSquare.right - 20, kSquare.bottom - 20},
                        {kSquare.left + 20, kSquare.top + 20},
                        {kSquare.right - 20, kSquare.top + 20},
                        {435, 320}}) {
        const size_t i = static_cast<size_t>(y) * kClientWidth + x;
        EXPECT_EQ(stored(sixteen[i]), topBits(trueColour[i])) << "at (" << x << ", " << y << ")";
    }
    // And every pixel.
    int wrong = 0;
    for (size_t i = 0; i < trueColour.size(); ++i)
        wrong += stored(sixteen[i]) != topBits(trueColour[i]);
    EXPECT_EQ(wrong, 0)
        << "pixels of the 16-bit window that are not the top bits of the 24-bit one";
}

// Without Direct3D the program's form has nothing to draw with: once the user has closed the
// error box that says so, the form shows its own colour, clBtnFace, the default theme's button
// face 240, 240, 240, over the whole client area, and shows it again on every expose.
TEST(ProgramWithoutDirect3D, ShowsTheFormsButtonFaceColourAndEndsWithZeroWhenClosed) {
    e2e::ProgramSession session(DEMO_WITHOUT_DIRECT3D, DEMO_SCREENSHOT_DIR);
    ASSERT_TRUE(session.connect());
    const std::string errors = DEMO_SCREENSHOT_DIR "/without_direct3d_stderr.txt";
    auto program = session.start(DEMO_ASSETS_DIR, errors);
    ASSERT_TRUE(program->started());
    e2e::X11Client& x = session.client();

    const auto box = x.waitForWindow("demo_without_direct3d", e2e::kStartMs);
    ASSERT_TRUE(box.has_value()) << "no error box appeared";
    x.requestClose(*box);
    const auto window = x.waitForWindow("Form1", e2e::kStartMs);
    ASSERT_TRUE(window.has_value()) << "no window titled Form1 appeared";

    constexpr uint32_t kButtonFace = 0xF0F0F0;
    auto allButtonFace = [](const e2e::Frame& f) {
        if (!f.complete() || f.geometry.width != kClientWidth || f.geometry.height != kClientHeight)
            return false;
        for (uint32_t p : f.pixels)
            if (p != kButtonFace) return false;
        return true;
    };
    e2e::Frame f;
    EXPECT_TRUE(
        e2e::waitUntil([&] { return allButtonFace(f = session.capture(*window)); }, e2e::kStartMs))
        << "the client area is not all 240, 240, 240; at its middle: " << std::hex
        << f.at(435, 320);
    session.save(f, "without_direct3d");

    // Painted over from outside and exposed: the form erases its background again.
    x.fill(*window, e2e::kBlack);
    x.exposeBurst(*window, 1);
    EXPECT_TRUE(
        e2e::waitUntil([&] { return allButtonFace(f = session.capture(*window)); }, e2e::kAnswerMs))
        << "the background was not painted again after an expose";

    const auto code = session.closeAndWait(*window, *program);
    ASSERT_TRUE(code.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(e2e::readFile(errors),
              "demo_without_direct3d: Direct3D 8 is not available, so the scene cannot be drawn\n");
}

}  // namespace
