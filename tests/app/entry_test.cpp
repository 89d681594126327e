// The entry WinMain in-process: the loop ends when the main form is closed and the result is 0;
// an Exception leaving the application's calls is shown with its message, anything else with
// an empty message, and the result is still 0.
#include <gtest/gtest.h>

#include <vcl.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "tests/app/support/app_fixture.h"
#include "tests/app/support/scripted_backend.h"

namespace {

// FormCreate asks for a window when it reads Form1->Handle: the scripted backend's
// beforeWindow throws there, and its whenFirstShown closes the main form once it is on screen.
class Entry : public ProgramOnDevice {
protected:
    vcl::Backend& backend() override { return scripted_; }
    void closeWhenShown() {
        scripted_.whenFirstShown = [this](HWND shown) { memory_.postClose(shown); };
    }
    app_support::ScriptedBackend scripted_{memory_};
};

TEST_F(Entry, RunsUntilTheMainFormIsClosedAndReturnsZero) {
    closeWhenShown();
    memory_.setCanShowMessageBox(true);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(memory_.ranDry()) << "the loop ended on the close request, not for lack of events";
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(window().framesShown(), 1) << "painted once before the close";
    EXPECT_TRUE(memory_.messageBoxes().empty());
}

struct Thrown {
    const char* name;
    std::function<void()> raise;
    const char* shown;  // the message the user sees
};
void PrintTo(const Thrown& t, std::ostream* os) { *os << t.name; }

const Thrown kThrown[] = {
    {"Exception", [] { throw Exception("cannot open a window: no display (test)"); },
     "cannot open a window: no display (test)"},
    // Not an Exception: replaced by one with an empty message.
    {"Integer", [] { throw 42; }, ""},
    {"StandardException", [] { throw std::runtime_error("from the standard library"); }, ""},
    {"BadAlloc", [] { throw std::bad_alloc(); }, ""},
};

class EntryCatching : public Entry, public ::testing::WithParamInterface<Thrown> {};

TEST_P(EntryCatching, ShowsItOnceAndReturnsZero) {
    scripted_.beforeWindow = GetParam().raise;
    memory_.setCanShowMessageBox(true);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "shown in a box, not on stderr";
    ASSERT_EQ(memory_.messageBoxes().size(), 1u);
    EXPECT_EQ(memory_.messageBoxes()[0].title, "Error");
    EXPECT_EQ(memory_.messageBoxes()[0].text, GetParam().shown);
    EXPECT_EQ(Form1, nullptr) << "CreateForm failed, so the form is gone";
    EXPECT_EQ(Buffer, nullptr) << "FormCreate stopped before the scene";
}

INSTANTIATE_TEST_SUITE_P(WhatLeavesCreateForm, EntryCatching, ::testing::ValuesIn(kThrown),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Entry, WithoutADisplayWritesTheReasonToStandardErrorAndReturnsZero) {
    Application->Title = "demo";
    memory_.failWindowCreation("no display (test)");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "demo: cannot open a window: no display (test)\n");
    EXPECT_EQ(Form1, nullptr);
}

}  // namespace
