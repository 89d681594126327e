// The message loop: OnPaint on every expose, show, resize and restore (gathered while more
// events wait, never while minimised), Run ending when the main form closes, and exceptions
// from handlers going to ShowException while the loop goes on.
#include <gtest/gtest.h>

#include <vcl.h>

#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vcl/registry.h"
#include "platform/window/memory_window.h"
#include "tests/platform/vcl/memory_fixture.h"

namespace {
// Drives the application's message loop with events posted to an in-memory backend and checks
// which form handlers ran and in what order. The handlers append to this shared journal, which the
// fixture clears before it creates the form, so "create" is the first entry. A test queues events
// for the form's handle and then either makes a pass with ProcessMessages or enters Run, which has
// to be ended by a close, a quit or the environment variable. The two variables below make the
// paint handler throw, and the fixture resets them for each test.
std::vector<std::string> journal;
int throwOnPaints = 0;  // the next this many paints raise
// Chooses what FormPaint throws: the framework's Exception, a std::runtime_error, or an int that
// belongs to neither class.
enum class Throw { Exception, Std, Other } throwKind = Throw::Exception;
}  // namespace

class TLoopForm : public TForm {
    __published : void __fastcall FormCreate(TObject*) { journal.push_back("create"); }
    void __fastcall FormPaint(TObject*) {
        // The entry is written before the throw, so a paint that fails still counts in paints().
        journal.push_back("paint");
        if (throwOnPaints > 0) {
            // Counted down before throwing, so a value of 1 makes the next paint fail and lets the
            // one after it succeed.
            --throwOnPaints;
            if (throwKind == Throw::Exception) throw Exception("paint failed");
            if (throwKind == Throw::Std) throw std::runtime_error("std failure");
            throw 42;
        }
    }
    void __fastcall FormResize(TObject*) {
        // These are outer sizes. They equal the posted client sizes here because no borders are
        // set: a resize to 500 by 350 is logged as "resize 500x350".
        journal.push_back("resize " + std::to_string(static_cast<int>(Width)) + "x" +
                          std::to_string(static_cast<int>(Height)));
    }

public:
    __fastcall TLoopForm(TComponent* Owner) : TForm(Owner) {}
};
TLoopForm* LoopForm;
TLoopForm* OtherLoopForm;
PUBLISHED_METHOD(TLoopForm, FormCreate)
PUBLISHED_METHOD(TLoopForm, FormPaint)
PUBLISHED_METHOD(TLoopForm, FormResize)

namespace {

class MessageLoop : public OnMemoryBackend {
protected:
    static void SetUpTestSuite() {
        vcl::registerFormDescription(
            "Loop.dfm",
            "object LoopForm: TLoopForm\n  Width = 400\n  Height = 300\n"
            "  OnCreate = FormCreate\n  OnPaint = FormPaint\n  OnResize = FormResize\nend\n");
    }
    void SetUp() override {
        // The order matters: the backend and Application must exist before CreateForm, and the
        // journal must be empty before it because creation logs "create". Reading Handle then
        // makes the window without showing it, so tests can queue events for it.
        OnMemoryBackend::SetUp();
        journal.clear();
        throwOnPaints = 0;
        throwKind = Throw::Exception;
        Application->CreateForm(__classid(TLoopForm), &LoopForm);
        handle_ = LoopForm->Handle;
    }

    // Shows the form and handles its first paint; the journal then starts empty.
    void showAndSettle() {
        LoopForm->Show();
        Application->ProcessMessages();
        // A failed ASSERT leaves only this helper, not the calling test. The expected list also
        // shows that showing the form logs no resize.
        ASSERT_EQ(journal, (std::vector<std::string>{"create", "paint"}));
        journal.clear();
    }
    int paints() const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), "paint"));
    }

    HWND handle_ = nullptr;
};

struct PaintCase {
    const char* name;
    // The event posted to the form. Each type must lead to a paint on its own.
    vcl::Event::Type type;
};
void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

class PaintRequest : public MessageLoop, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(PaintRequest, EachOneAloneGivesOnePaint) {
    showAndSettle();
    for (int round = 1; round <= 3; ++round) {
        // Resizes change the size each round, as a real resize does.
        memory_.post({GetParam().type, handle_, 400 + round, 300 + round});
        Application->ProcessMessages();
        // The journal isn't cleared between rounds, so the total grows by one each time: 1, 2, 3.
        EXPECT_EQ(paints(), round);
    }
}

INSTANTIATE_TEST_SUITE_P(Events, PaintRequest,
                         ::testing::Values(PaintCase{"Expose", vcl::Event::Type::Paint},
                                           PaintCase{"Shown", vcl::Event::Type::Shown},
                                           PaintCase{"Resized", vcl::Event::Type::Resized},
                                           PaintCase{"Restored", vcl::Event::Type::Restored}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageLoop, NothingIsPaintedBeforeTheFormIsShown) {
    // The window exists because SetUp read Handle, but the form isn't shown, so this request must
    // leave no entry.
    memory_.postPaint(handle_);
    Application->ProcessMessages();
    EXPECT_EQ(journal, std::vector<std::string>{"create"});
}

TEST_F(MessageLoop, RequestsWaitingTogetherGiveOnePaint) {
    showAndSettle();
    memory_.postPaint(handle_);
    memory_.postPaint(handle_);
    memory_.postResize(handle_, 500, 350);
    Application->ProcessMessages();
    // The resize handler runs when its event is handled, while the three requests are answered by
    // one paint afterwards, which therefore sees the new size.
    EXPECT_EQ(journal, (std::vector<std::string>{"resize 500x350", "paint"}));
}

TEST_F(MessageLoop, NoPaintWhileMinimisedAndOneOnRestore) {
    showAndSettle();
    memory_.postPaint(handle_);
    memory_.postMinimize(handle_);  // the window is gone by the time the waiting paint is due
    memory_.postPaint(handle_);
    Application->ProcessMessages();
    EXPECT_EQ(paints(), 0);
    auto* w = dynamic_cast<window::MemoryWindow*>(window::Window::fromHandle(handle_));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->minimized());

    // This request arrives alone in a later pass, so it is the minimised state that stops it and
    // not a later event in the queue.
    memory_.postPaint(handle_);
    Application->ProcessMessages();
    EXPECT_EQ(paints(), 0);

    memory_.postRestore(handle_);
    Application->ProcessMessages();
    // The three requests dropped while minimised aren't made up for: the restore brings exactly
    // one paint.
    EXPECT_EQ(paints(), 1);
    EXPECT_FALSE(w->minimized());
}

TEST_F(MessageLoop, RunShowsTheMainFormPaintsAndReturnsWhenItCloses) {
    // All three events are queued before Run, so the Shown event that Run causes lands behind
    // them. The logged paint is the answer to this first request.
    memory_.postPaint(handle_);
    memory_.postClose(handle_);
    memory_.postPaint(handle_);  // after the close: never handled
    Application->Run();
    EXPECT_TRUE(Application->Terminated);
    EXPECT_FALSE(memory_.ranDry());
    EXPECT_EQ(memory_.pending(), 3u);  // the late paint, Run's Shown and the close's Hidden
    EXPECT_EQ(journal, (std::vector<std::string>{"create", "paint"}));
    EXPECT_FALSE(LoopForm->Visible);
}

TEST_F(MessageLoop, RunPaintsOnceShownThenEndsOnClose) {
    // Close requested from inside the first paint, as a user would after seeing the window.
    class TCloser : public TObject {
    public:
        // Deriving from TObject lets this method be bound to an object as a TNotifyEvent. It
        // stands in for FormPaint, so it has to log "paint" itself.
        void __fastcall Paint(TObject*) {
            journal.push_back("paint");
            memory->postClose(LoopForm->Handle);
        }
        vcl::MemoryBackend* memory = nullptr;
    } closer;
    // Must be set before Run, because the handler uses the pointer during the first paint.
    closer.memory = &memory_;
    LoopForm->OnPaint = TNotifyEvent(&closer, &TCloser::Paint);
    // The test has queued nothing, so the paint comes from Run showing the form, and the close
    // that the handler posts is what ends the loop.
    Application->Run();
    EXPECT_EQ(journal, (std::vector<std::string>{"create", "paint"}));
    EXPECT_FALSE(memory_.ranDry());
}

TEST_F(MessageLoop, QuitEndsRun) {
    memory_.postQuit();
    Application->Run();
    EXPECT_TRUE(Application->Terminated);
    EXPECT_FALSE(memory_.ranDry());
}

TEST_F(MessageLoop, ClosingAnotherFormOnlyHidesIt) {
    Application->CreateForm(__classid(TLoopForm), &OtherLoopForm);
    OtherLoopForm->Show();
    Application->ProcessMessages();
    // LoopForm was created first, in SetUp, and is the main form. Closing this second form must
    // leave the application running.
    memory_.postClose(OtherLoopForm->Handle);
    Application->ProcessMessages();
    EXPECT_FALSE(OtherLoopForm->Visible);
    EXPECT_FALSE(Application->Terminated);
    EXPECT_EQ(Application->MainForm, LoopForm);
}

struct ThrowCase {
    const char* name;
    Throw kind;
    // The text expected in the message box. It is empty for the int, which carries no message.
    const char* message;
};
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

class PaintException : public MessageLoop, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(PaintException, GoesToShowExceptionAndRunGoesOn) {
    // Allows the backend to take the box, so its title and text can be read back from
    // messageBoxes().
    memory_.setCanShowMessageBox(true);
    Application->Title = "demo";
    throwKind = GetParam().kind;
    throwOnPaints = 1;
    // A move between the two paints keeps them apart: the first throws, the second not.
    memory_.postPaint(handle_);
    memory_.postMove(handle_, 10, 10);
    memory_.postPaint(handle_);
    memory_.postClose(handle_);
    Application->Run();
    // The paint that threw was logged too, so a count of 2 shows that the loop went on to the
    // second one.
    EXPECT_EQ(paints(), 2);
    ASSERT_EQ(memory_.messageBoxes().size(), 1u);
    EXPECT_EQ(memory_.messageBoxes()[0].title, "demo");
    EXPECT_EQ(memory_.messageBoxes()[0].text, GetParam().message);
    EXPECT_TRUE(Application->Terminated);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PaintException,
                         ::testing::Values(ThrowCase{"Exception", Throw::Exception, "paint failed"},
                                           ThrowCase{"StdException", Throw::Std, "std failure"},
                                           ThrowCase{"AnythingElse", Throw::Other, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// VCL_EXIT_AFTER_FIRST_PAINT=1 (what bench/startup.sh times a start with) ends Run right after
// the main form's first paint, with events still waiting; any other value, or none, changes
// nothing: a later resize paints again, and Run ends on the close.
struct HookCase {
    const char* name;
    const char* value;  // null: unset
    // Expected number of paints: 1 if Run ends after the first, 2 if the later resize is still
    // handled.
    int paints;
};
void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

class ExitAfterFirstPaint : public MessageLoop, public ::testing::WithParamInterface<HookCase> {
protected:
    void TearDown() override {
        // The environment belongs to the whole process. Left set, the variable would end Run early
        // in later tests, so it is removed here even when the test fails.
        unsetenv("VCL_EXIT_AFTER_FIRST_PAINT");
        MessageLoop::TearDown();
    }
};

TEST_P(ExitAfterFirstPaint, EndsRunAfterTheFirstPaintOnlyWhenSetToOne) {
    // A null value means unset and can't be passed to setenv. The last argument, 1, replaces a
    // value already present.
    if (GetParam().value)
        setenv("VCL_EXIT_AFTER_FIRST_PAINT", GetParam().value, 1);
    else
        unsetenv("VCL_EXIT_AFTER_FIRST_PAINT");
    memory_.postPaint(handle_);
    // Keeps the first request apart from the resize, which would otherwise share its paint and
    // make the count 1 in all cases.
    memory_.postMove(handle_, 10, 10);
    memory_.postResize(handle_, 410, 310);
    memory_.postClose(handle_);
    Application->Run();
    EXPECT_EQ(paints(), GetParam().paints);
    EXPECT_TRUE(Application->Terminated);
    EXPECT_FALSE(memory_.ranDry());
}

INSTANTIATE_TEST_SUITE_P(Values, ExitAfterFirstPaint,
                         ::testing::Values(HookCase{"One", "1", 1}, HookCase{"Zero", "0", 2},
                                           HookCase{"Unset", nullptr, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageLoop, ARequestedRepaintIsAnsweredOnTheNextPass) {
    showAndSettle();
    LoopForm->Invalidate();
    Application->ProcessMessages();
    EXPECT_EQ(paints(), 1);
    // Nothing is left to answer in this second pass, so the count stays at 1.
    Application->ProcessMessages();
    EXPECT_EQ(paints(), 1);
}

TEST_F(MessageLoop, EventsOfADestroyedFormAreIgnored) {
    Application->CreateForm(__classid(TLoopForm), &OtherLoopForm);
    // Kept so that events can still be addressed to the window after its form is deleted.
    const HWND gone = OtherLoopForm->Handle;
    OtherLoopForm->Show();
    delete OtherLoopForm;
    memory_.postPaint(gone);
    memory_.postClose(gone);
    Application->ProcessMessages();
    // The main form is still alive, so a close wrongly applied to it would show up here as
    // termination.
    EXPECT_FALSE(Application->Terminated);
    EXPECT_EQ(window::Window::fromHandle(gone), nullptr);
}

}  // namespace
