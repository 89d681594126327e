// A form class shaped like the program's, its .dfm compiled in by vcl_embed_form: CreateForm
// finds the description by class, applies it, and binds the two handlers.
#include <gtest/gtest.h>

#include <vcl.h>

#include "platform/vcl/backend.h"
#include "platform/vcl/memory_backend.h"
#include "tests/support/demo_form.h"

namespace {

int creates = 0;
int paints = 0;

}  // namespace

class TForm1 : public TForm {
    __published : void __fastcall FormCreate(TObject*) { ++creates; }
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
    demo_form::expectStoredValues(*Form1);
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(Application->MainForm, Form1);

    Application->Run();  // shows the form: one paint, then no events are left
    EXPECT_EQ(paints, 1);

    vcl::resetApplication();
    vcl::installBackend(nullptr);
}

}  // namespace
