// A form class shaped like the program's, its .dfm compiled in by vcl_embed_form: CreateForm
// finds the description by class, applies it, and binds the two handlers.
#include <gtest/gtest.h>

#include <vcl.h>

#include "vcl/backend.h"
#include "vcl/memory_backend.h"

namespace {

int creates = 0;
int paints = 0;

}  // namespace

class TForm1 : public TForm {
__published:
    void __fastcall FormCreate(TObject*) { ++creates; }
    void __fastcall FormPaint(TObject*) { ++paints; }

public:
    __fastcall TForm1(TComponent* Owner) : TForm(Owner) {}
};
TForm1* Form1;
PUBLISHED_METHOD(TForm1, FormCreate)
PUBLISHED_METHOD(TForm1, FormPaint)

namespace {

TEST(EmbeddedForm, CreateFormReadsTheCompiledInDescription) {
    vcl::MemoryBackend memory;
    vcl::installBackend(&memory);
    vcl::resetApplication();

    Application->CreateForm(__classid(TForm1), &Form1);
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Form1->Name, "Form1");
    EXPECT_EQ(Form1->Left, 192);
    EXPECT_EQ(Form1->Top, 110);
    EXPECT_EQ(Form1->Width, 870);
    EXPECT_EQ(Form1->Height, 640);
    EXPECT_EQ(AnsiString(Form1->Caption), "Form1");
    EXPECT_EQ(Form1->Color, clBtnFace);
    EXPECT_EQ(Form1->Font->Charset, DEFAULT_CHARSET);
    EXPECT_EQ(Form1->Font->Color, clWindowText);
    EXPECT_EQ(Form1->Font->Height, -11);
    EXPECT_EQ(Form1->Font->Name, "MS Sans Serif");
    EXPECT_TRUE(Form1->Font->Style.Empty());
    EXPECT_FALSE(Form1->OldCreateOrder);
    EXPECT_EQ(Form1->PixelsPerInch, 96);
    EXPECT_EQ(Form1->TextHeight, 13);
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(Application->MainForm, Form1);

    Application->Run();  // shows the form: one paint, then no events are left
    EXPECT_EQ(paints, 1);

    vcl::resetApplication();
    vcl::installBackend(nullptr);
}

}  // namespace
