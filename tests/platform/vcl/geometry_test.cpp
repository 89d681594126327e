// The form's window and geometry: Handle makes the window lazily; Width/Height/Left/Top are the
// outer frame and the client area is that less the borders the window system reports, also
// when it reports them only once the window is on screen.
#include <gtest/gtest.h>

#include <vcl.h>

#include <limits>
#include <ostream>

#include "platform/vcl/registry.h"
#include "platform/window/memory_window.h"
#include "tests/platform/vcl/memory_fixture.h"

// Checks how a form's outer rectangle, as stored in its description or set by code, turns into the
// client area of an in-memory window. The tests create a form with CreateForm, read Handle to
// bring its window into being, and compare the form's properties with what the backend holds for
// that handle. Borders are set on the backend before the form is created, while user actions are
// posted as events and reach the form in ProcessMessages. The parameterised tests run with borders
// known at once and with borders known only after showing, and expect the same numbers both ways.
class TGeometryForm : public TForm {
    __published : void __fastcall FormResize(TObject*) { ++resizes; }

public:
    __fastcall TGeometryForm(TComponent* Owner) : TForm(Owner) {}
    int resizes = 0;
};
TGeometryForm* GeometryForm;
// The form description names its handler as text, "OnResize = FormResize", so the method is
// registered under that name as well as declared.
PUBLISHED_METHOD(TGeometryForm, FormResize)

class TClientSizedForm : public TForm {
public:
    __fastcall TClientSizedForm(TComponent* Owner) : TForm(Owner) {}
};
TClientSizedForm* ClientSizedForm;

namespace {

// Adds 4 + 4 = 8 to a width and 23 + 4 = 27 to a height, and puts the client area 4 right of and
// 23 below the outer corner.
constexpr vcl::Borders kFrame{4, 23, 4, 4};  // left, top (caption), right, bottom

class Geometry : public OnMemoryBackend {
protected:
    // Borders inherits this function, so the same two descriptions can be registered twice in one
    // process, once for each suite.
    static void SetUpTestSuite() {
        vcl::registerFormDescription(
            "Geometry.dfm",
            "object GeometryForm: TGeometryForm\n  Left = 192\n  Top = 110\n"
            "  Width = 870\n  Height = 640\n  Caption = 'Form1'\n  OnResize = FormResize\nend\n");
        vcl::registerFormDescription(
            "ClientSized.dfm",
            "object ClientSizedForm: TClientSizedForm\n  Left = 10\n  Top = 20\n"
            "  ClientWidth = 800\n  ClientHeight = 600\nend\n");
    }
    // Gives null both for a handle that names no window and for a window of another kind, since
    // dynamic_cast passes null through.
    window::MemoryWindow* memoryWindow(HWND h) {
        return dynamic_cast<window::MemoryWindow*>(window::Window::fromHandle(h));
    }
};

TEST_F(Geometry, HandleMakesTheWindowOnFirstReadOnly) {
    Application->CreateForm(__classid(TGeometryForm), &GeometryForm);
    EXPECT_FALSE(GeometryForm->HandleAllocated());
    EXPECT_EQ(memory_.windowsMade(), 0);

    // Up to here CreateForm alone has made no window. This read makes it, and the second read must
    // return the same one, so the count stays at 1.
    const HWND first = GeometryForm->Handle;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(GeometryForm->HandleAllocated());
    const HWND second = GeometryForm->Handle;
    EXPECT_EQ(first, second);
    EXPECT_EQ(memory_.windowsMade(), 1);

    window::MemoryWindow* w = memoryWindow(first);
    ASSERT_NE(w, nullptr);
    // No borders are set in this test, so the client area has the full outer size.
    EXPECT_EQ(w->clientSize().width, 870);
    EXPECT_EQ(w->clientSize().height, 640);
    vcl::MemoryFormWindow* fw = memory_.find(first);
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(fw->caption(), "Form1");
    EXPECT_FALSE(fw->shown());  // made hidden; Show or Run puts it on screen
}

TEST_F(Geometry, AHandleFromADestroyedFormFindsNoWindow) {
    Application->CreateForm(__classid(TGeometryForm), &GeometryForm);
    // The handle is copied while the form still exists, because it can't be read from the form
    // after the delete.
    const HWND h = GeometryForm->Handle;
    delete GeometryForm;
    EXPECT_EQ(window::Window::fromHandle(h), nullptr);
}

struct BorderCase {
    const char* name;
    bool knownOnlyOnceShown;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const BorderCase& c, std::ostream* os) { *os << c.name; }

class Borders : public Geometry, public ::testing::WithParamInterface<BorderCase> {
protected:
    void SetUp() override {
        // The base SetUp comes first because it installs the backend and a fresh Application. The
        // borders must follow before a test creates its form.
        Geometry::SetUp();
        memory_.setBorders(kFrame, GetParam().knownOnlyOnceShown);
    }
};

TEST_P(Borders, ClientAreaIsTheOuterSizeLessTheBorders) {
    Application->CreateForm(__classid(TGeometryForm), &GeometryForm);
    // The form is shown and its events handled before anything is measured, since in the
    // KnownOnceShown case the borders aren't reported earlier.
    GeometryForm->Show();
    Application->ProcessMessages();

    // 870 - 4 - 4 = 862 wide, 640 - 23 - 4 = 613 high, at (192 + 4, 110 + 23).
    window::MemoryWindow* w = memoryWindow(GeometryForm->Handle);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->clientSize().width, 862);
    EXPECT_EQ(w->clientSize().height, 613);
    vcl::MemoryFormWindow* fw = memory_.find(GeometryForm->Handle);
    EXPECT_EQ(fw->clientX(), 196);
    EXPECT_EQ(fw->clientY(), 133);
    // The outer values stay as the description gave them: the borders are taken from the client
    // area, not added to the frame.
    EXPECT_EQ(GeometryForm->Width, 870);
    EXPECT_EQ(GeometryForm->Height, 640);
    EXPECT_EQ(GeometryForm->Left, 192);
    EXPECT_EQ(GeometryForm->Top, 110);
    EXPECT_EQ(GeometryForm->ClientWidth, 862);
    EXPECT_EQ(GeometryForm->ClientHeight, 613);
}

TEST_P(Borders, AStoredClientSizeIsKeptAndTheOuterSizeFollows) {
    Application->CreateForm(__classid(TClientSizedForm), &ClientSizedForm);
    ClientSizedForm->Show();
    Application->ProcessMessages();
    window::MemoryWindow* w = memoryWindow(ClientSizedForm->Handle);
    EXPECT_EQ(w->clientSize().width, 800);
    EXPECT_EQ(w->clientSize().height, 600);
    // Here the client size is the fixed one: 800 + 4 + 4 = 808 and 600 + 23 + 4 = 627. Borders
    // that arrive late must enlarge the frame, not shrink the client area.
    EXPECT_EQ(ClientSizedForm->Width, 808);
    EXPECT_EQ(ClientSizedForm->Height, 627);
}

TEST_P(Borders, AUserResizeAndMoveChangeTheOuterFrame) {
    Application->CreateForm(__classid(TGeometryForm), &GeometryForm);
    GeometryForm->Show();
    Application->ProcessMessages();
    // Only the difference is checked later, so resizes raised while showing the form don't matter.
    const int resizesBefore = GeometryForm->resizes;

    // Both events carry client values, so the frame is 500 + 8 = 508 by 400 + 27 = 427, at 300 - 4
    // = 296 and 200 - 23 = 177. The move adds no OnResize.
    memory_.postResize(GeometryForm->Handle, 500, 400);
    memory_.postMove(GeometryForm->Handle, 300, 200);
    Application->ProcessMessages();
    EXPECT_EQ(GeometryForm->Width, 508);
    EXPECT_EQ(GeometryForm->Height, 427);
    EXPECT_EQ(GeometryForm->ClientWidth, 500);
    EXPECT_EQ(GeometryForm->Left, 296);
    EXPECT_EQ(GeometryForm->Top, 177);
    EXPECT_EQ(GeometryForm->resizes, resizesBefore + 1);
}

TEST_P(Borders, SettingTheOuterSizeResizesTheClientArea) {
    Application->CreateForm(__classid(TGeometryForm), &GeometryForm);
    GeometryForm->Show();
    Application->ProcessMessages();
    GeometryForm->Width = 408;
    GeometryForm->Height = 327;
    Application->ProcessMessages();
    window::MemoryWindow* w = memoryWindow(GeometryForm->Handle);
    EXPECT_EQ(w->clientSize().width, 400);
    EXPECT_EQ(w->clientSize().height, 300);
    EXPECT_EQ(GeometryForm->Width, 408);
    EXPECT_EQ(GeometryForm->Height, 327);
}

INSTANTIATE_TEST_SUITE_P(Frame, Borders,
                         ::testing::Values(BorderCase{"KnownAtOnce", false},
                                           BorderCase{"KnownOnceShown", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Geometry, WithoutBordersTheClientAreaIsTheOuterFrame) {
    Application->CreateForm(__classid(TGeometryForm), &GeometryForm);
    GeometryForm->Show();
    Application->ProcessMessages();
    window::MemoryWindow* w = memoryWindow(GeometryForm->Handle);
    EXPECT_EQ(w->clientSize().width, 870);
    EXPECT_EQ(w->clientSize().height, 640);
    vcl::MemoryFormWindow* fw = memory_.find(GeometryForm->Handle);
    EXPECT_EQ(fw->clientX(), 192);
    EXPECT_EQ(fw->clientY(), 110);
}

TEST_F(Geometry, BordersLargerThanTheFormLeaveAOnePixelWindowAndNoClientArea) {
    memory_.setBorders({500, 300, 500, 300});
    Application->CreateForm(__classid(TGeometryForm), &GeometryForm);
    window::MemoryWindow* w = memoryWindow(GeometryForm->Handle);
    EXPECT_EQ(w->clientSize().width, 1);    // 870 - 1000 < 1
    EXPECT_EQ(w->clientSize().height, 40);  // 640 - 600
    // The form reports a client width of 0 although the window itself is kept 1 pixel wide.
    EXPECT_EQ(GeometryForm->ClientWidth, 0);
    EXPECT_EQ(GeometryForm->ClientHeight, 40);
    // 500 - 600 is below zero, so the height now splits the same way: 0 for the form, 1 for the
    // window.
    GeometryForm->Height = 500;
    EXPECT_EQ(GeometryForm->ClientHeight, 0);
    EXPECT_EQ(w->clientSize().height, 1);
}

// A stored position at the end of int (a form description may hold Left = 2147483647) puts the
// client area at that end: the borders are not added past it.
TEST_F(Geometry, APositionAtTheEndOfTheRangeKeepsTheClientAreaInRange) {
    memory_.setBorders(kFrame);
    Application->CreateForm(__classid(TGeometryForm), &GeometryForm);
    // The position is set before Handle is read, so there is no window yet and the borders come in
    // later. Adding 4 or 23 to the largest int would overflow.
    GeometryForm->Left = std::numeric_limits<int>::max();
    GeometryForm->Top = std::numeric_limits<int>::max();
    vcl::MemoryFormWindow* fw = memory_.find(GeometryForm->Handle);  // the borders become known
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(fw->clientX(), std::numeric_limits<int>::max());
    EXPECT_EQ(fw->clientY(), std::numeric_limits<int>::max());
    // At the lower end the border can be added without overflow, so the client area starts at the
    // smallest int plus 4.
    GeometryForm->Left = std::numeric_limits<int>::min();
    EXPECT_EQ(fw->clientX(), std::numeric_limits<int>::min() + kFrame.left);
}

TEST_F(Geometry, CaptionFollowsToTheWindow) {
    Application->CreateForm(__classid(TGeometryForm), &GeometryForm);
    // Reading Handle first makes the window with the old caption, so the new one has to reach a
    // window that already exists.
    const HWND h = GeometryForm->Handle;
    GeometryForm->Caption = "Renamed";
    EXPECT_EQ(memory_.find(h)->caption(), "Renamed");
    EXPECT_EQ(AnsiString(GeometryForm->Caption), "Renamed");
}

TEST_F(Geometry, FramesGoThroughTheWindowTheHandleNames) {
    Application->CreateForm(__classid(TGeometryForm), &GeometryForm);
    window::Window* w = window::Window::fromHandle(GeometryForm->Handle);
    ASSERT_NE(w, nullptr);
    window::Surface s;
    ASSERT_TRUE(w->beginFrame(s));
    EXPECT_EQ(s.width, 870);
    EXPECT_EQ(s.height, 640);
    // Writes the first pixel of the frame. It is read back from the window after endFrame, which
    // shows that both lookups by handle lead to the same window.
    s.pixels[0] = 0x00123456;
    w->endFrame();
    EXPECT_EQ(memoryWindow(GeometryForm->Handle)->pixel(0, 0), 0x00123456u);
}

}  // namespace
