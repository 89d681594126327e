// The form's own colour on the in-memory backend: before each OnPaint the background is erased
// in the form's Color (the erase comes first, as WM_ERASEBKGND before WM_PAINT), so a form that
// draws nothing shows its colour; a frame the handler presents covers it. Colours are those of
// the names' definitions: 0x00BBGGRR for the fixed ones, the default Windows 10 theme's values
// for the system ones (button face 240, 240, 240).
#include <gtest/gtest.h>

#include <vcl.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/vcl/registry.h"
#include "platform/window/memory_window.h"
#include "tests/platform/vcl/memory_fixture.h"

class TColourForm : public TForm {
    __published : void __fastcall FormPaint(TObject*);

public:
    __fastcall TColourForm(TComponent* Owner) : TForm(Owner) {}
    // What the handler does when called: present a frame of this colour (0xRRGGBB), if any,
    // and what the window showed, and how many backgrounds had been erased, when it began.
    bool presents = false;
    uint32_t frameColour = 0;
    uint32_t shownAtPaint = 0;
    size_t erasesAtPaint = 0;
    int paints = 0;
};
TColourForm* ColourForm;
PUBLISHED_METHOD(TColourForm, FormPaint)

namespace {

vcl::MemoryBackend* current = nullptr;

}  // namespace

void __fastcall TColourForm::FormPaint(TObject*) {
    ++paints;
    vcl::MemoryFormWindow* w = current->find(Handle);
    shownAtPaint = w->memory().pixel(0, 0);
    erasesAtPaint = w->backgrounds().size();
    if (!presents) return;
    window::Surface s;
    if (!w->memory().beginFrame(s)) return;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) s.pixels[y * s.pitch + x] = frameColour;
    w->memory().endFrame();
}

namespace {

class Background : public OnMemoryBackend {
protected:
    void SetUp() override {
        OnMemoryBackend::SetUp();
        current = &memory_;
    }
    // A form whose description sets `colourLine` (a "Color = ..." line, or nothing), shown and
    // painted once.
    void showForm(const std::string& colourLine) {
        vcl::registerFormDescription(
            "Colour.dfm", "object ColourForm: TColourForm\n  Width = 40\n  Height = 30\n" +
                              colourLine + "  OnPaint = FormPaint\nend\n");
        Application->CreateForm(__classid(TColourForm), &ColourForm);
        ColourForm->Show();
        Application->ProcessMessages();
        ASSERT_EQ(ColourForm->paints, 1);
    }
    vcl::MemoryFormWindow& formWindow() { return *memory_.find(ColourForm->Handle); }
    window::MemoryWindow& window() { return formWindow().memory(); }
};

// ---------------------------------------------------------------------------------------------
// The colour painted, by what the description says.
struct ColourCase {
    const char* name;
    const char* line;  // the Color line of the description ("" for none)
    uint32_t rgb;      // 0xRRGGBB
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

const ColourCase kColours[] = {
    {"NoneStoredIsButtonFace", "", 0xF0F0F0},
    {"ButtonFace", "  Color = clBtnFace\n", 0xF0F0F0},
    {"White", "  Color = clWhite\n", 0xFFFFFF},
    {"Red", "  Color = clRed\n", 0xFF0000},
    {"Navy", "  Color = clNavy\n", 0x000080},    // clNavy = 0x800000: blue 128
    {"Olive", "  Color = clOlive\n", 0x808000},  // clOlive = 0x008080: red and green 128
    {"Black", "  Color = clBlack\n", 0x000000},
    {"WindowIsWhite", "  Color = clWindow\n", 0xFFFFFF},
    {"Highlight", "  Color = clHighlight\n", 0x0078D7},
    {"ButtonShadow", "  Color = clBtnShadow\n", 0xA0A0A0},
    {"AppWorkSpace", "  Color = clAppWorkSpace\n", 0xABABAB},
    {"ActiveCaption", "  Color = clActiveCaption\n", 0x99B4D1},
    {"WindowTextIsBlack", "  Color = clWindowText\n", 0x000000},
    // Written as numbers: 0x00BBGGRR, and a system colour 0x80000000 | index (15: button face).
    {"NumberIsBlueGreenRed", "  Color = $00336699\n", 0x996633},
    {"SystemColourNumber", "  Color = $8000000F\n", 0xF0F0F0},
    {"UnknownSystemColourIsBlack", "  Color = $80000063\n", 0x000000},
};

class BackgroundColour : public Background, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(BackgroundColour, IsErasedBeforeOnPaintAndShownWhenNothingIsDrawn) {
    showForm(GetParam().line);
    ASSERT_EQ(formWindow().backgrounds().size(), 1u);
    EXPECT_EQ(formWindow().backgrounds()[0], GetParam().rgb);
    EXPECT_EQ(ColourForm->erasesAtPaint, 1u) << "the background is erased before OnPaint";
    EXPECT_EQ(ColourForm->shownAtPaint, GetParam().rgb) << "OnPaint finds the background shown";
    EXPECT_EQ(window().framesShown(), 0) << "an erase is not a frame";
    for (int y = 0; y < window().clientSize().height; ++y)
        for (int x = 0; x < window().clientSize().width; ++x)
            ASSERT_EQ(window().pixel(x, y), GetParam().rgb) << "at (" << x << ", " << y << ")";
}

INSTANTIATE_TEST_SUITE_P(Colours, BackgroundColour, ::testing::ValuesIn(kColours),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// When it is erased.
TEST_F(Background, EveryPaintErasesFirstInTheColourStoredThen) {
    showForm("  Color = clRed\n");
    ColourForm->Color = clLime;
    memory_.postPaint(ColourForm->Handle);
    Application->ProcessMessages();
    ColourForm->Color = clBtnFace;
    ColourForm->Invalidate();
    Application->ProcessMessages();
    EXPECT_EQ(ColourForm->paints, 3);
    EXPECT_EQ(formWindow().backgrounds(), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0xF0F0F0}));
    EXPECT_EQ(ColourForm->erasesAtPaint, 3u);
    EXPECT_EQ(window().pixel(0, 0), 0xF0F0F0u);
}

TEST_F(Background, AFramePresentedInOnPaintCoversIt) {
    vcl::registerFormDescription("Colour.dfm",
                                 "object ColourForm: TColourForm\n  Width = 40\n  Height = 30\n"
                                 "  OnPaint = FormPaint\nend\n");
    Application->CreateForm(__classid(TColourForm), &ColourForm);
    ColourForm->presents = true;
    ColourForm->frameColour = 0x123456;
    ColourForm->Show();
    Application->ProcessMessages();
    EXPECT_EQ(ColourForm->shownAtPaint, 0xF0F0F0u) << "erased before the handler drew";
    EXPECT_EQ(window().framesShown(), 1);
    EXPECT_EQ(window().pixel(0, 0), 0x123456u);
    EXPECT_EQ(window().pixel(window().clientSize().width - 1, window().clientSize().height - 1),
              0x123456u);
}

TEST_F(Background, NothingIsErasedWhileMinimisedAndTheRestoreErasesOnce) {
    showForm("");
    const HWND w = ColourForm->Handle;
    memory_.postMinimize(w);
    for (int i = 0; i < 5; ++i) memory_.postPaint(w);
    Application->ProcessMessages();
    EXPECT_EQ(formWindow().backgrounds().size(), 1u);
    memory_.postRestore(w);
    Application->ProcessMessages();
    EXPECT_EQ(formWindow().backgrounds().size(), 2u);
    EXPECT_EQ(ColourForm->paints, 2);
}

TEST_F(Background, AResizedWindowIsErasedAtItsNewSize) {
    showForm("  Color = clYellow\n");
    memory_.postResize(ColourForm->Handle, 7, 5);
    Application->ProcessMessages();
    ASSERT_EQ(window().clientSize().width, 7);
    ASSERT_EQ(window().pixels().size(), 35u);
    for (uint32_t p : window().pixels()) EXPECT_EQ(p, 0xFFFF00u);
}

// ColorToRGB itself, for the colours a description cannot name.
TEST(ColorToRGB, KeepsPlainColoursAndLooksUpSystemOnesByTheLowByte) {
    EXPECT_EQ(ColorToRGB(0x00336699), 0x00336699);
    EXPECT_EQ(ColorToRGB(0x02336699), 0x02336699) << "palette-relative colours pass unchanged";
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x00F0F0F0);
    EXPECT_EQ(ColorToRGB(clHighlight), 0x00D77800) << "0x00BBGGRR: blue 215, green 120";
    EXPECT_EQ(ColorToRGB(clBtnHighlight), 0x00FFFFFF);
    EXPECT_EQ(ColorToRGB(static_cast<TColor>(0x80000015u)), clBlack) << "index 21: past the table";
    EXPECT_EQ(ColorToRGB(static_cast<TColor>(0xFFFFFF0Fu)), 0x00F0F0F0)
        << "only the low byte counts";
}

}  // namespace
