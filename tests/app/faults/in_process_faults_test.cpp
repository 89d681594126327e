// The program in-process on the framework's memory backend, under faults of its window: paints,
// resizes and moves while minimised, an empty client area, a flood of paints, and the end of
// the program with paints still pending. The frames are the ones the software device presents
// into the form's MemoryWindow.
#include <gtest/gtest.h>

#include <vcl.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/app/support/app_fixture.h"
#include "tests/app/support/pixels.h"
#include "tests/app/support/scripted_backend.h"
#include "tests/support/demo_frame.h"

namespace {

using app_support::isWhite;

// References on a live COM object, read without changing them.
ULONG referencesOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

using WindowFaults = ShownProgram;

TEST_F(WindowFaults, NothingIsDrawnWhileMinimisedWhateverArrives) {
    const HWND w = Form1->Handle;
    memory_.postMinimize(w);
    for (int i = 0; i < 100; ++i) memory_.postPaint(w);
    memory_.postResize(w, 435, 320);
    memory_.postMove(w, 10, 10);
    memory_.postPaint(w);
    Application->ProcessMessages();
    EXPECT_TRUE(window().minimized());
    EXPECT_EQ(window().framesShown(), 1) << "a frame was drawn while minimised";

    // A paint asked for directly, as a handler might: Present gives nothing to a minimised window.
    Form1->FormPaint(Form1);
    EXPECT_EQ(window().framesShown(), 1);

    memory_.postRestore(w);
    Application->ProcessMessages();
    EXPECT_EQ(window().framesShown(), 2)
        << "one frame on restore, for all that was asked while minimised";
    ASSERT_EQ(window().clientSize().width, 435);
    ASSERT_EQ(window().clientSize().height, 320);
    // The square is the middle of the client area, stretched; the corners are the white clear.
    EXPECT_TRUE(isWhite(window().pixel(2, 2)));
    EXPECT_TRUE(isWhite(window().pixel(432, 317)));
    EXPECT_FALSE(isWhite(window().pixel(217, 160)));
}

TEST_F(WindowFaults, AnEmptyClientAreaGetsNoFrameAndTheNextSizeDoes) {
    const HWND w = Form1->Handle;
    memory_.postResize(w, 0, 0);
    memory_.postPaint(w);
    Application->ProcessMessages();
    EXPECT_EQ(window().framesShown(), 1) << "nothing to draw into at 0 x 0";
    EXPECT_EQ(Device->GetDevice()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    memory_.postResize(w, 1, 1);
    Application->ProcessMessages();
    EXPECT_EQ(window().framesShown(), 2);
    // One pixel: the back buffer pixel under its centre, (435, 320), the square's middle.
    EXPECT_FALSE(isWhite(window().pixel(0, 0)));

    memory_.postResize(w, 870, 640);
    Application->ProcessMessages();
    EXPECT_EQ(window().framesShown(), 3);
    EXPECT_TRUE(isWhite(window().pixel(demo_frame::kSquare.left - 1, 320)));
    EXPECT_FALSE(isWhite(window().pixel(demo_frame::kSquare.left, 320)));
}

TEST_F(WindowFaults, AFloodOfPaintsIsOneFrameAndLeavesNoObjectBehind) {
    const std::vector<uint32_t> first = window().pixels();
    const long live = d3d8::liveObjects();
    for (int round = 1; round <= 3; ++round) {
        for (int i = 0; i < 2000; ++i) memory_.postPaint(Form1->Handle);
        Application->ProcessMessages();
        EXPECT_EQ(window().framesShown(), 1 + round) << "the paints waiting together are one frame";
        EXPECT_EQ(memory_.pending(), 0u);
    }
    EXPECT_TRUE(window().pixels() == first);
    EXPECT_EQ(d3d8::liveObjects(), live);
}

// The whole program (units, WinMain, units) while events keep coming: once the window is on
// screen, the backend delivers the script's events; the loop must end on the close request (or
// the quit) with paints pending before and after it.
enum class Ev { Paints, Close, Quit, Resize, Minimise };

void post(vcl::MemoryBackend& memory, HWND w, const std::vector<Ev>& script) {
    for (Ev ev : script) switch (ev) {
            case Ev::Paints:
                for (int i = 0; i < 500; ++i) memory.postPaint(w);
                break;
            case Ev::Close: memory.postClose(w); break;
            case Ev::Quit: memory.postQuit(); break;
            case Ev::Resize: memory.postResize(w, 300, 200); break;
            case Ev::Minimise: memory.postMinimize(w); break;
        }
}

struct Ending {
    const char* name;
    std::vector<Ev> script;
    bool drawn = true;  // false: minimised before its first paint, the window never gets a frame
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

const Ending kEndings[] = {
    {"PaintsThenClose", {Ev::Paints, Ev::Close}},
    {"CloseThenPaints", {Ev::Close, Ev::Paints}},
    {"PaintsCloseAndPaints", {Ev::Paints, Ev::Close, Ev::Paints}},
    {"ResizePaintsThenClose", {Ev::Resize, Ev::Paints, Ev::Close, Ev::Resize, Ev::Paints}},
    {"MinimisedPaintsThenClose", {Ev::Minimise, Ev::Paints, Ev::Close, Ev::Paints}, false},
    {"PaintsThenQuit", {Ev::Paints, Ev::Quit, Ev::Paints}},
};

class ClosedWithPaintsPending : public ProgramOnDevice,
                                public ::testing::WithParamInterface<Ending> {
protected:
    vcl::Backend& backend() override { return scripted_; }
    app_support::ScriptedBackend scripted_{memory_};
};

TEST_P(ClosedWithPaintsPending, ReturnsZeroAndReleasesTheDirect3DObjectOnce) {
    scripted_.whenFirstShown = [this](HWND shown) { post(memory_, shown, GetParam().script); };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(memory_.ranDry()) << "the loop ended on the request, not for lack of events";
    ASSERT_NE(Form1, nullptr);
    if (GetParam().drawn) {
        EXPECT_GE(window().framesShown(), 1);
    } else {
        EXPECT_EQ(window().framesShown(), 0) << "drawn while minimised";
    }

    IDirect3D8* direct3D = Main.GetDirect3D();
    ASSERT_NE(direct3D, nullptr);
    EXPECT_EQ(referencesOf(direct3D), 2u) << "Main's reference and the device's";
    vcl::finalizeUnits();
    EXPECT_EQ(referencesOf(direct3D), 1u) << "Main released its Direct3D object once";
    // The device, never released by the program, keeps the last reference; the fixture frees
    // it and checks that no object of the device is left.
}

INSTANTIATE_TEST_SUITE_P(Endings, ClosedWithPaintsPending, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
