// demo_form.h: the values of the demo's stored form description (app/Unit1.dfm, and its copy
// tests/platform/vcl/embedded_form.dfm) as a form must hold them once read: one check for the
// program's tests and the framework's.
// Needs: vcl.h, GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <vcl.h>

namespace demo_form {

// Every stored property but the events (their methods belong to each test's form class).
inline void expectStoredValues(TForm& form) {
    EXPECT_EQ(form.Name, "Form1");
    EXPECT_EQ(static_cast<int>(form.Left), 192);
    EXPECT_EQ(static_cast<int>(form.Top), 110);
    EXPECT_EQ(static_cast<int>(form.Width), 870);
    EXPECT_EQ(static_cast<int>(form.Height), 640);
    EXPECT_EQ(static_cast<AnsiString>(form.Caption), "Form1");
    EXPECT_EQ(form.Color, clBtnFace);
    EXPECT_EQ(form.Font->Charset, DEFAULT_CHARSET);
    EXPECT_EQ(form.Font->Color, clWindowText);
    EXPECT_EQ(form.Font->Height, -11);
    EXPECT_EQ(form.Font->Name, "MS Sans Serif");
    EXPECT_TRUE(form.Font->Style.Empty());
    EXPECT_FALSE(form.OldCreateOrder);
    EXPECT_EQ(form.PixelsPerInch, 96);
    EXPECT_EQ(form.TextHeight, 13);
}

}  // namespace demo_form
