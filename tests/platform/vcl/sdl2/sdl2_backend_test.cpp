// The SDL2 backend on the dummy video driver (the offscreen one loads EGL, whose leaks the
// sanitizers report): the window made at the outer size less the borders SDL reports, frames
// written through the window surface and read back from it, the surface fetched again after a
// resize, conversion into other pixel formats, the form's background where nothing is drawn,
// and the loop.
#include <gtest/gtest.h>

#include <SDL.h>
#include <vcl.h>

#include <ostream>
#include <vector>

#include "platform/vcl/backend.h"
#include "platform/vcl/registry.h"
#include "platform/vcl/sdl2/sdl2_backend.h"
#include "tests/platform/vcl/sdl2/sdl_suite.h"

// Fills a frame of the form's window with `colour(x, y)` (0xRRGGBB) and shows it.
template <class Colour>
bool present(HWND handle, Colour colour) {
    window::Window* w = window::Window::fromHandle(handle);
    window::Surface frame;
    if (!w || !w->beginFrame(frame)) return false;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) frame.pixels[y * frame.pitch + x] = colour(x, y);
    w->endFrame();
    return true;
}

class TSdlForm : public TForm {
    __published : void __fastcall FormPaint(TObject*) {
        ++paints;
        if (presentOnPaint) present(Handle, [](int, int) { return 0x123456u; });
        if (quitOnPaint) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }

public:
    __fastcall TSdlForm(TComponent* Owner) : TForm(Owner) {}
    int paints = 0;
    bool quitOnPaint = false;
    bool presentOnPaint = false;  // a frame of 0x123456
};
TSdlForm* SdlForm;
PUBLISHED_METHOD(TSdlForm, FormPaint)

namespace {

class HeadlessSdl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sdl_suite::install("dummy");
        vcl::registerFormDescription(
            "Sdl.dfm",
            "object SdlForm: TSdlForm\n  Left = 192\n  Top = 110\n  Width = 870\n"
            "  Height = 640\n  Caption = 'Form1'\n  OnPaint = FormPaint\nend\n");
    }
    static void TearDownTestSuite() { sdl_suite::uninstall(); }
    void SetUp() override {
        vcl::resetApplication();
        Application->CreateForm(__classid(TSdlForm), &SdlForm);
    }

    SDL_Window* sdl() { return vcl::sdl2::sdlWindow(SdlForm->Handle); }
    // Queues the window event SDL would send for the form's window.
    void pushWindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(sdl());
        SDL_PushEvent(&e);
    }

    // A pattern whose every pixel differs from its neighbours' in all three channels.
    static uint32_t pattern(int x, int y) {
        return static_cast<uint32_t>((x * 7 + y) & 0xFF) << 16 |
               static_cast<uint32_t>((y * 5 + x * 3) & 0xFF) << 8 |
               static_cast<uint32_t>((x + y * 11) & 0xFF);
    }

    // Writes the pattern through the form's window, then compares the window surface with it.
    void presentAndReadBack(int width, int height) {
        ASSERT_TRUE(present(SdlForm->Handle, pattern));
        expectSurface(width, height, pattern);
    }

    // The window surface, width x height in XRGB8888, holds expected(x, y) everywhere.
    template <class Expected>
    void expectSurface(int width, int height, Expected expected) {
        SDL_Surface* surface = SDL_GetWindowSurface(sdl());
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->w, width);
        ASSERT_EQ(surface->h, height);
        ASSERT_EQ(surface->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_XRGB8888));
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                  static_cast<size_t>(y) * surface->pitch);
            for (int x = 0; x < width; ++x)
                if ((row[x] & 0xFFFFFF) != expected(x, y)) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(HeadlessSdl, WindowIsTheOuterSizeLessTheBordersSdlReports) {
    SDL_Window* w = sdl();
    ASSERT_NE(w, nullptr);
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right);  // zeros where unsupported
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    EXPECT_EQ(width, 870 - left - right);
    EXPECT_EQ(height, 640 - top - bottom);
    EXPECT_EQ(SdlForm->ClientWidth, width);
    EXPECT_EQ(SdlForm->ClientHeight, height);
    EXPECT_STREQ(SDL_GetWindowTitle(w), "Form1");
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN);
    const window::Size client = window::Window::fromHandle(SdlForm->Handle)->clientSize();
    EXPECT_EQ(client.width, width);
    EXPECT_EQ(client.height, height);
}

TEST_F(HeadlessSdl, APresentedFrameIsWhatTheWindowSurfaceHolds) {
    SdlForm->Show();
    Application->ProcessMessages();
    presentAndReadBack(870, 640);
}

// The form's background: its Color where the paint draws nothing, the frame where it draws one
// (the background, owed until the paint ends, is then neither filled nor shown).
TEST_F(HeadlessSdl, AFormThatDrawsNothingShowsItsColourOnTheWindowSurface) {
    SdlForm->Show();
    Application->ProcessMessages();
    ASSERT_GE(SdlForm->paints, 1);
    expectSurface(870, 640, [](int, int) { return 0xF0F0F0u; });  // clBtnFace: 240, 240, 240

    SdlForm->Color = clTeal;  // 0x808000: green and blue 128
    SdlForm->Invalidate();
    Application->ProcessMessages();
    expectSurface(870, 640, [](int, int) { return 0x008080u; });
}

TEST_F(HeadlessSdl, AFramePresentedInOnPaintCoversTheBackground) {
    SdlForm->presentOnPaint = true;
    SdlForm->Show();
    Application->ProcessMessages();
    ASSERT_GE(SdlForm->paints, 1);
    expectSurface(870, 640, [](int, int) { return 0x123456u; });
}

TEST_F(HeadlessSdl, TheSurfaceIsFetchedAgainAfterAResize) {
    SdlForm->Show();
    presentAndReadBack(870, 640);
    SdlForm->ClientWidth = 300;
    SdlForm->ClientHeight = 200;
    Application->ProcessMessages();
    presentAndReadBack(300, 200);
    EXPECT_EQ(SdlForm->Width, 300);  // no borders on this driver
}

TEST_F(HeadlessSdl, RunPaintsOnShowAndEndsOnQuit) {
    SdlForm->quitOnPaint = true;
    Application->Run();
    EXPECT_GE(SdlForm->paints, 1);
    EXPECT_TRUE(Application->Terminated);
}

TEST_F(HeadlessSdl, ACloseRequestOfTheMainWindowEndsRun) {
    SdlForm->Show();
    Application->ProcessMessages();
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Application->Run();
    EXPECT_TRUE(Application->Terminated);
    EXPECT_FALSE(SdlForm->Visible);
}

TEST_F(HeadlessSdl, AnExposeAsksForAPaint) {
    SdlForm->Show();
    Application->ProcessMessages();
    const int before = SdlForm->paints;
    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    Application->ProcessMessages();
    EXPECT_EQ(SdlForm->paints, before + 1);
}

TEST_F(HeadlessSdl, TheDisplayReportsSdlsMode) {
    const window::DisplayMode mode = window::display().mode();  // starts SDL's video if need be
    SDL_DisplayMode m{};
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &m), 0);
    EXPECT_EQ(mode.width, m.w);
    EXPECT_EQ(mode.height, m.h);
    EXPECT_EQ(mode.refreshRate, m.refresh_rate);
    EXPECT_EQ(mode.bitsPerPixel, 32);  // the dummy desktop is XRGB8888
}

TEST_F(HeadlessSdl, NoMessageBoxOnAHeadlessDriverSoStandardErrorGetsTheMessage) {
    Application->Title = "demo";
    Exception e("shown on stderr");
    ::testing::internal::CaptureStderr();
    Application->ShowException(&e);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "demo: shown on stderr\n");
}

struct FormatCase {
    const char* name;
    Uint32 format;
    std::vector<uint32_t> expected;  // the target's pixel values for 0x00FF8040 and 0x00102030
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class CopyFrame : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CopyFrame, ConvertsIntoTheTargetsFormat) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(
        0, 2, 1, SDL_BITSPERPIXEL(GetParam().format), GetParam().format);
    ASSERT_NE(target, nullptr);
    uint32_t pixels[2] = {0x00FF8040, 0x00102030};
    ASSERT_TRUE(vcl::sdl2::copyFrame({pixels, 2, 1, 2}, target));
    std::vector<uint32_t> got;
    for (int x = 0; x < 2; ++x) {
        const uint8_t* p =
            static_cast<const uint8_t*>(target->pixels) + x * target->format->BytesPerPixel;
        got.push_back(target->format->BytesPerPixel == 2 ? *reinterpret_cast<const uint16_t*>(p)
                                                         : *reinterpret_cast<const uint32_t*>(p));
    }
    EXPECT_EQ(got, GetParam().expected);

    uint32_t small[1] = {0};
    EXPECT_FALSE(vcl::sdl2::copyFrame({small, 1, 1, 1}, target));  // sizes must match
    SDL_FreeSurface(target);
}

// ABGR8888 as a 32-bit value is A<<24 | B<<16 | G<<8 | R, alpha opaque; RGB565 keeps the top
// 5, 6 and 5 bits: 0xFF,0x80,0x40 -> 31,32,8 -> 0xFC08 and 0x10,0x20,0x30 -> 2,8,6 -> 0x1106.
INSTANTIATE_TEST_SUITE_P(
    Formats, CopyFrame,
    ::testing::Values(FormatCase{"Xrgb8888", SDL_PIXELFORMAT_XRGB8888, {0x00FF8040, 0x00102030}},
                      FormatCase{"Abgr8888", SDL_PIXELFORMAT_ABGR8888, {0xFF4080FF, 0xFF302010}},
                      FormatCase{"Rgb565", SDL_PIXELFORMAT_RGB565, {0xFC08, 0x1106}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
