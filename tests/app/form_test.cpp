// The main form: its stored description, the form as read from it, its window, and the order
// in which the framework runs the form's handlers (OnCreate, with Form1 already set, before the
// first OnPaint).
#include <gtest/gtest.h>

#include <vcl.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/registry.h"
#include "tests/app/support/app_fixture.h"
#include "tests/support/demo_form.h"

namespace {

using Property = std::pair<std::string, std::string>;

// The description as "name = value" pairs, in the order written. Expects the layout of a text
// form file: "object Form1: TForm1", one property per line, "end".
std::vector<Property> storedProperties(std::string* header, std::string* footer) {
    const vcl::FormDescription description = vcl::findFormDescription("TForm1");
    std::istringstream in(*description.text);
    std::vector<Property> out;
    std::string line;
    std::getline(in, *header);
    while (std::getline(in, line)) {
        if (line == "end") {
            *footer = line;
            break;
        }
        const size_t eq = line.find(" = ");
        if (line.rfind("  ", 0) != 0 || eq == std::string::npos) {
            out.emplace_back("malformed line", line);
            continue;
        }
        out.emplace_back(line.substr(2, eq - 2), line.substr(eq + 3));
    }
    return out;
}

TEST(StoredDescription, HoldsOneFormObjectWithExactlyTheFormsProperties) {
    std::string header, footer;
    const std::vector<Property> properties = storedProperties(&header, &footer);
    EXPECT_EQ(header, "object Form1: TForm1");
    EXPECT_EQ(footer, "end");
    const std::vector<Property> expected = {
        {"Left", "192"},
        {"Top", "110"},
        {"Width", "870"},
        {"Height", "640"},
        {"Caption", "'Form1'"},
        {"Color", "clBtnFace"},
        {"Font.Charset", "DEFAULT_CHARSET"},
        {"Font.Color", "clWindowText"},
        {"Font.Height", "-11"},
        {"Font.Name", "'MS Sans Serif'"},
        {"Font.Style", "[]"},
        {"OldCreateOrder", "False"},
        {"OnCreate", "FormCreate"},
        {"OnPaint", "FormPaint"},
        {"PixelsPerInch", "96"},
        {"TextHeight", "13"},
    };
    EXPECT_EQ(properties, expected);
}

using MainForm = ProgramOnDevice;

TEST_F(MainForm, ReadsEveryStoredValue) {
    createForm();
    ASSERT_NE(Form1, nullptr);
    demo_form::expectStoredValues(*Form1);
    EXPECT_EQ(static_cast<int>(Form1->ComponentCount), 0) << "the form has no child controls";
    EXPECT_EQ(Form1->OnCreate, TNotifyEvent(Form1, &TForm1::FormCreate));
    EXPECT_EQ(Form1->OnPaint, TNotifyEvent(Form1, &TForm1::FormPaint));
    EXPECT_FALSE(Form1->OnResize);
    EXPECT_FALSE(Form1->OnDestroy);
}

TEST_F(MainForm, IsTheApplicationsMainFormAndOwnedByIt) {
    createForm();
    EXPECT_EQ(static_cast<TForm*>(Application->MainForm), Form1);
    EXPECT_EQ(static_cast<TComponent*>(Form1->Owner), Application);
}

TEST_F(MainForm, WindowHasTheCaptionAndTheStoredFrameWhenTheWindowSystemDrawsNoBorders) {
    createForm();
    showAndSettle();
    vcl::MemoryFormWindow& w = formWindow();
    EXPECT_EQ(w.caption(), "Form1");
    EXPECT_EQ(w.clientX(), 192);
    EXPECT_EQ(w.clientY(), 110);
    EXPECT_EQ(window().clientSize().width, 870);
    EXPECT_EQ(window().clientSize().height, 640);
}

TEST_F(MainForm, FormCreateRunsInCreateFormWithForm1SetAndBeforeAnyPaint) {
    createForm();
    // FormCreate has run: it read Form1's window and built the scene on it ...
    ASSERT_NE(Device, nullptr);
    ASSERT_NE(Device->GetDevice(), nullptr);
    EXPECT_NE(Buffer, nullptr);
    EXPECT_NE(Square, nullptr);
    // ... and nothing has been painted yet.
    EXPECT_FALSE(Form1->Visible);
    EXPECT_EQ(window().framesShown(), 0);

    showAndSettle();
    EXPECT_EQ(window().framesShown(), 1) << "showing the form paints it once, through FormPaint";
}

TEST_F(MainForm, DeviceDrawsIntoForm1sWindowAtItsClientSize) {
    createForm();
    const D3DSURFACE_DESC desc = backBuffer();
    EXPECT_EQ(desc.Width, 870u);
    EXPECT_EQ(desc.Height, 640u);
    showAndSettle();
    EXPECT_EQ(window().framesShown(), 1);
}

// With a window frame, the stored Width and Height stay the outer size; the client area (and
// with it the back buffer) is smaller by the frame, while the projection's aspect ratio is
// still the outer 870 / 640.
TEST_F(MainForm, WithBordersTheClientAreaShrinksButTheAspectRatioStaysTheOuterOne) {
    memory_.setBorders({4, 23, 4, 4});
    createForm();
    showAndSettle();
    EXPECT_EQ(static_cast<int>(Form1->Width), 870);
    EXPECT_EQ(static_cast<int>(Form1->Height), 640);
    EXPECT_EQ(window().clientSize().width, 862);
    EXPECT_EQ(window().clientSize().height, 613);
    EXPECT_EQ(formWindow().clientX(), 196);
    EXPECT_EQ(formWindow().clientY(), 133);

    const D3DSURFACE_DESC desc = backBuffer();
    EXPECT_EQ(desc.Width, 862u);
    EXPECT_EQ(desc.Height, 613u);

    D3DMATRIX projection{};
    ASSERT_EQ(Device->GetDevice()->GetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    EXPECT_NEAR(projection._22 / projection._11, 870.0 / 640.0, 1e-6);
}

}  // namespace
