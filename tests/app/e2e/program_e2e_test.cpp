// The built program on a private X server: its window, what it draws, and how it ends.
//
// Where the square falls, worked out from the camera and projection alone. The eye is at
// (0, 0, -4) looking at the origin, so a vertex (x, y, 0) has view coordinates (x, y, 4) and
// clip coordinates (x * xScale, y * yScale, ..., w = 4), with yScale = cot(pi / 8) = 1 + sqrt(2)
// = 2.414214 and xScale = yScale / (870 / 640) = 1.775973. The square's corners at +-1 land at
// x_ndc = +-0.443993 and y_ndc = +-0.603553. On an 870 x 640 client area (pixel centres at
// integers): sx = (1 + x_ndc) * 435 runs from 241.86 to 628.14, so columns 242..628 are covered;
// sy = (1 - y_ndc) * 320 runs from 126.86 to 513.14, so rows 127..513.
// The picture's top row lies along the square's lower edge and its left column along the left
// edge: the picture's top-left corner (red) shows at the square's lower left, top-right (green)
// at the lower right, bottom-left (blue) at the upper left, bottom-right (yellow) at the upper
// right. Its corner patches are 40 of 256 texels wide, about 60 screen pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "x11_session.h"

namespace {

constexpr int kClientWidth = 870;
constexpr int kClientHeight = 640;
constexpr int kSquareLeft = 242, kSquareRight = 628, kSquareTop = 127, kSquareBottom = 513;

struct Channels {
    int r, g, b;
};

Channels channels(uint32_t p) {
    return {static_cast<int>(p >> 16 & 0xff), static_cast<int>(p >> 8 & 0xff), static_cast<int>(p & 0xff)};
}

bool isWhite(uint32_t p) { return (p & 0xffffff) == 0xffffff; }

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

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProgramOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        client_ = std::make_unique<e2e::X11Client>(server_.display());
        ASSERT_TRUE(client_->connected());
    }

    std::unique_ptr<e2e::ChildProcess> start(const std::string& folder, const std::string& stderrPath = "") {
        return std::make_unique<e2e::ChildProcess>(
            DEMO_PROGRAM, folder,
            std::vector<std::string>{"DISPLAY=" + server_.display(), "SDL_VIDEODRIVER=x11", "XAUTHORITY"},
            stderrPath);
    }

    // Waits until the window shows its first frame: its corner has turned white (an unpainted
    // window is black on Xvfb). A frame reaches the window in one piece.
    std::vector<uint32_t> waitForFrame(e2e::XWindow w, const e2e::Geometry& g) {
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 200; ++i) {
            pixels = client_->capture(w, g);
            if (pixels.size() == static_cast<size_t>(g.width) * g.height) {
                const uint32_t corner = pixels[5 * g.width + 5];
                if (isWhite(corner)) return pixels;
            }
            usleep(20000);
        }
        return pixels;
    }

    e2e::XvfbServer server_{1280, 1024};
    std::unique_ptr<e2e::X11Client> client_;
};

TEST_F(ProgramOnXvfb, ShowsTheTexturedSquareAndExitsWithZeroWhenClosed) {
    auto program = start(DEMO_ASSETS_DIR);
    ASSERT_TRUE(program->started());

    const auto window = client_->waitForWindow("Form1", 10000);
    ASSERT_TRUE(window.has_value()) << "no window titled Form1 appeared";
    EXPECT_EQ(client_->title(*window), "Form1");

    // No window manager runs here, so there is no frame: the client area is the outer size,
    // at the outer position.
    const e2e::Geometry g = client_->geometry(*window);
    EXPECT_EQ(g.x, 192);
    EXPECT_EQ(g.y, 110);
    ASSERT_EQ(g.width, kClientWidth);
    ASSERT_EQ(g.height, kClientHeight);

    const std::vector<uint32_t> pixels = waitForFrame(*window, g);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(g.width) * g.height);
    e2e::writePpm(DEMO_SCREENSHOT_DIR "/program_e2e.ppm", pixels, g.width, g.height);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * g.width + x]; };

    // White around the square, right up to its edges.
    for (auto [x, y] : {std::pair{5, 5}, {864, 5}, {5, 634}, {864, 634}, {kSquareLeft - 1, 320},
                        {kSquareRight + 1, 320}, {435, kSquareTop - 1}, {435, kSquareBottom + 1}})
        EXPECT_TRUE(isWhite(at(x, y))) << "at (" << x << ", " << y << "): " << colourName(at(x, y));
    // The square's own edges are covered.
    for (auto [x, y] : {std::pair{kSquareLeft, 320}, {kSquareRight, 320}, {435, kSquareTop}, {435, kSquareBottom}})
        EXPECT_FALSE(isWhite(at(x, y))) << "at (" << x << ", " << y << ")";

    // The picture's corners, oriented as the texture coordinates put them.
    EXPECT_EQ(colourName(at(kSquareLeft + 20, kSquareBottom - 20)), "red");
    EXPECT_EQ(colourName(at(kSquareRight - 20, kSquareBottom - 20)), "green");
    EXPECT_EQ(colourName(at(kSquareLeft + 20, kSquareTop + 20)), "blue");
    EXPECT_EQ(colourName(at(kSquareRight - 20, kSquareTop + 20)), "yellow");

    client_->requestClose(*window);
    const auto code = program->waitForExit(10000);
    ASSERT_TRUE(code.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*code, 0);
}

TEST_F(ProgramOnXvfb, WithoutThePictureStartsSilentlyAndDrawsTheSquareWhite) {
    // A folder without j.bmp: the square is drawn untextured, which shows as white on white,
    // and nothing is said about the missing file.
    const std::string folder = DEMO_SCREENSHOT_DIR;
    const std::string errors = folder + "/no_picture_stderr.txt";
    auto program = start(folder, errors);
    const auto window = client_->waitForWindow("Form1", 10000);
    ASSERT_TRUE(window.has_value());
    const e2e::Geometry g = client_->geometry(*window);
    const std::vector<uint32_t> pixels = waitForFrame(*window, g);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(g.width) * g.height);
    for (int y = 0; y < g.height; y += 7)
        for (int x = 0; x < g.width; x += 7)
            ASSERT_TRUE(isWhite(pixels[static_cast<size_t>(y) * g.width + x])) << "at (" << x << ", " << y << ")";

    client_->requestClose(*window);
    const auto code = program->waitForExit(10000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(readFile(errors), "");
}

// Without any display the program says so and ends, whether or not SDL was told to use X11:
// left to itself, SDL would fall back to a display-less driver where nobody sees the window.
struct NoDisplayCase {
    const char* name;
    std::vector<std::string> environment;
};
void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class ProgramWithoutDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(ProgramWithoutDisplay, SaysSoAndEnds) {
    const std::string errors = std::string(DEMO_SCREENSHOT_DIR "/no_display_stderr_") + GetParam().name + ".txt";
    e2e::ChildProcess program(DEMO_PROGRAM, DEMO_ASSETS_DIR, GetParam().environment, errors);
    ASSERT_TRUE(program.started());
    const auto code = program.waitForExit(10000);
    ASSERT_TRUE(code.has_value()) << "the program hung or crashed without a display";
    EXPECT_EQ(*code, 0);
    EXPECT_NE(readFile(errors).find("no display"), std::string::npos) << readFile(errors);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, ProgramWithoutDisplay,
    ::testing::Values(NoDisplayCase{"X11Asked", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"}},
                      NoDisplayCase{"NoDriverAsked", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}}),
    [](const auto& info) { return std::string(info.param.name); });

// On a 16-bit desktop the device draws into an R5G6B5 back buffer (it was refused there once,
// and the program showed an error box and an empty window): the window shows the same frame
// as on a 24-bit desktop, cut to the top 5, 6 and 5 bits of each channel, and nothing is said.
// The 16-bit screen's pixels are read as they are stored: 0bRRRRRGGGGGGBBBBB.
TEST(ProgramOnSixteenBitXvfb, DrawsTheTopBitsOfTheTrueColourFrame) {
    auto frameOn = [](int depth, const std::string& errors, std::vector<uint32_t>& pixels) {
        e2e::XvfbServer server(1280, 1024, depth);
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start at depth " << depth;
        e2e::X11Client client(server.display());
        ASSERT_TRUE(client.connected());
        e2e::ChildProcess program(DEMO_PROGRAM, DEMO_ASSETS_DIR,
                                  {"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11", "XAUTHORITY"}, errors);
        ASSERT_TRUE(program.started());
        const auto window = client.waitForWindow("Form1", 10000);
        ASSERT_TRUE(window.has_value()) << "no window titled Form1 appeared at depth " << depth;
        const e2e::Geometry g = client.geometry(*window);
        ASSERT_EQ(g.width, kClientWidth);
        ASSERT_EQ(g.height, kClientHeight);
        // The first frame has come when the corner is white (an unpainted window is black).
        const uint32_t white = depth == 16 ? 0xFFFFu : 0xFFFFFFu;
        for (int i = 0; i < 200; ++i) {
            pixels = client.capture(*window, g);
            if (pixels.size() == static_cast<size_t>(g.width) * g.height && pixels[5 * g.width + 5] == white) break;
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
    EXPECT_EQ(readFile(errors), "") << "nothing is said on a 16-bit desktop";
    ASSERT_EQ(trueColour.size(), static_cast<size_t>(kClientWidth) * kClientHeight);
    ASSERT_EQ(sixteen.size(), trueColour.size());
    auto topBits = [](uint32_t p) { return (p >> 19 & 0x1F) << 11 | (p >> 10 & 0x3F) << 5 | (p >> 3 & 0x1F); };
    // A few pixels by name: the white clear and the picture's corners.
    for (auto [x, y] : {std::pair{5, 5}, {kSquareLeft + 20, kSquareBottom - 20}, {kSquareRight - 20, kSquareBottom - 20},
                        {kSquareLeft + 20, kSquareTop + 20}, {kSquareRight - 20, kSquareTop + 20}, {435, 320}}) {
        const size_t i = static_cast<size_t>(y) * kClientWidth + x;
        EXPECT_EQ(sixteen[i], topBits(trueColour[i])) << "at (" << x << ", " << y << ")";
    }
    // And every pixel.
    int wrong = 0;
    for (size_t i = 0; i < trueColour.size(); ++i) wrong += sixteen[i] != topBits(trueColour[i]);
    EXPECT_EQ(wrong, 0) << "pixels of the 16-bit window that are not the top bits of the 24-bit one";
}

}  // namespace
