// ShowException: a message box with the message, titled with the application's title (or
// "Error"); "<title>: <message>" on standard error when no box can be shown.
#include <gtest/gtest.h>

#include <vcl.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "tests/platform/vcl/memory_fixture.h"

namespace {

using ShowException = OnMemoryBackend;

// Without a box: "<title>: <message>" on standard error, the title "Error" when there is none.
struct StderrCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* title;
    const char* message;
    // The whole output, line end included, as it is compared for equality.
    const char* written;
};
void PrintTo(const StderrCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter: the fixture is already a test class, and
// TestWithParam would bring in a second one.
class ShowExceptionWithoutABox : public ShowException,
                                 public ::testing::WithParamInterface<StderrCase> {};

TEST_P(ShowExceptionWithoutABox, WritesTitleAndMessageToStandardError) {
    Application->Title = GetParam().title;
    Exception e(GetParam().message);
    ::testing::internal::CaptureStderr();
    Application->ShowException(&e);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), GetParam().written);
    // No box is enabled here, unlike in the tests below, so the message must go to standard error
    // alone.
    EXPECT_TRUE(memory_.messageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ShowExceptionWithoutABox,
    ::testing::Values(StderrCase{"TheApplications", "demo",
                                 "cannot open a window: no display (X11 not available)",
                                 "demo: cannot open a window: no display (X11 not available)\n"},
                      StderrCase{"NoneIsError", "", "", "Error: \n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShowException, WithABoxShowsItAndWritesNothing) {
    memory_.setCanShowMessageBox(true);
    Exception e("something failed");
    ::testing::internal::CaptureStderr();
    Application->ShowException(&e);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(memory_.messageBoxes().size(), 1u);
    EXPECT_EQ(memory_.messageBoxes()[0].title, "Error");
    EXPECT_EQ(memory_.messageBoxes()[0].text, "something failed");
}

// The exception is not passed in: HandleException finds the one being handled, so it is called
// inside the catch blocks. A thrown int carries no message but still gets a box, with empty text;
// three calls therefore leave two boxes.
TEST_F(ShowException, HandleExceptionShowsWhatIsBeingHandled) {
    memory_.setCanShowMessageBox(true);
    try {
        throw std::runtime_error("from the standard library");
    } catch (...) {
        Application->HandleException(nullptr);
    }
    try {
        throw 7;
    } catch (...) {
        Application->HandleException(nullptr);
    }
    Application->HandleException(nullptr);  // nothing being handled: nothing shown
    // ASSERT, because the lines after it index both boxes.
    ASSERT_EQ(memory_.messageBoxes().size(), 2u);
    EXPECT_EQ(memory_.messageBoxes()[0].text, "from the standard library");
    EXPECT_EQ(memory_.messageBoxes()[1].text, "");
}

TEST(ExceptionClass, CarriesItsMessageAlsoAsAStdException) {
    try {
        throw Exception("boom");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "boom");
    }
    // The joined string is a temporary, gone before Message is read, so the exception must hold
    // its own text.
    const Exception copy = Exception(AnsiString("a") + "b");
    EXPECT_EQ(copy.Message, "ab");
}

}  // namespace
