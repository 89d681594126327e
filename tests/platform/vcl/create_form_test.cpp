// CreateForm: the variable is set before the constructor runs, the stored description is read
// by the constructor, OnCreate fires once after the constructor chain (or, with OldCreateOrder,
// at the end of TForm's), the first form becomes the main form, and failures leave nothing.
#include <gtest/gtest.h>

#include <vcl.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/vcl/registry.h"
#include "tests/platform/vcl/memory_fixture.h"

namespace {
// Global because CreateForm builds the forms itself: their constructors and handlers have no other
// way to report to the test.
std::vector<std::string> journal;
bool bodyDone = false;  // the derived constructor's body has run
}  // namespace

// Declared ahead of the class so that the variable can exist before it: the methods below compare
// the variable with this.
class TOrderForm;
TOrderForm* OrderForm;

// Records what its constructor and OnCreate see.
class TOrderForm : public TForm {
    __published : void __fastcall FormCreate(TObject* Sender) {
        journal.push_back(std::string("create: variable ") +
                          (OrderForm == this ? "is this" : "is not this") + ", sender " +
                          (Sender == this ? "is this" : "is not this") +
                          (bodyDone ? ", body done" : ", body not done"));
    }
    void __fastcall FormPaint(TObject*) { journal.push_back("paint"); }

public:
    __fastcall TOrderForm(TComponent* Owner) : TForm(Owner) {
        // Both facts are taken while the constructor runs: the variable matches only if it was set
        // beforehand, and Width is 500 only if the description has been read.
        journal.push_back(std::string("constructor: variable ") +
                          (OrderForm == this ? "is this" : "is not this") + ", Width " +
                          std::to_string(static_cast<int>(Width)));
        bodyDone = true;
    }
};
// The description names its handlers as text (OnCreate = FormCreate), so the methods it names are
// published here under those names.
PUBLISHED_METHOD(TOrderForm, FormCreate)
PUBLISHED_METHOD(TOrderForm, FormPaint)

class TSecondForm : public TForm {
public:
    __fastcall TSecondForm(TComponent* Owner) : TForm(Owner) {}
};
TSecondForm* SecondForm;

// The class itself is sound; its description sets a property, Colour, that forms do not have.
class TBrokenForm : public TForm {
public:
    __fastcall TBrokenForm(TComponent* Owner) : TForm(Owner) {}
};
TBrokenForm* BrokenForm;

// Left out of SetUpTestSuite on purpose: no description is registered for it.
class TNoDescriptionForm : public TForm {
public:
    __fastcall TNoDescriptionForm(TComponent* Owner) : TForm(Owner) {}
};
TNoDescriptionForm* NoDescriptionForm;

// Reads Handle in OnCreate, as the program does to create its device.
class THandleForm : public TForm {
    __published : void __fastcall FormCreate(TObject*) { handle = Handle; }

public:
    __fastcall THandleForm(TComponent* Owner) : TForm(Owner) {}
    HWND handle = nullptr;
};
THandleForm* HandleForm;
PUBLISHED_METHOD(THandleForm, FormCreate)

class TThrowingCreateForm : public TForm {
    __published : void __fastcall FormCreate(TObject*) { throw Exception("create failed"); }

public:
    __fastcall TThrowingCreateForm(TComponent* Owner) : TForm(Owner) {}
};
TThrowingCreateForm* ThrowingCreateForm;
PUBLISHED_METHOD(TThrowingCreateForm, FormCreate)

namespace {

// The texts differ only in OldCreateOrder, so a change in the order of events can come from
// nothing else.
std::string orderDescription(bool oldCreateOrder) {
    return std::string("object OrderForm: TOrderForm\n  Width = 500\n  OldCreateOrder = ") +
           (oldCreateOrder ? "True" : "False") +
           "\n  OnCreate = FormCreate\n  OnPaint = FormPaint\nend\n";
}

class CreateForm : public OnMemoryBackend {
protected:
    // CreateOrder inherits this function, so the descriptions are registered again for that suite
    // under the same names.
    static void SetUpTestSuite() {
        vcl::registerFormDescription("Order.dfm", orderDescription(false));
        vcl::registerFormDescription("Second.dfm", "object SecondForm: TSecondForm\nend\n");
        vcl::registerFormDescription("Broken.dfm",
                                     "object BrokenForm: TBrokenForm\n  Colour = 1\nend\n");
        vcl::registerFormDescription(
            "Handle.dfm", "object HandleForm: THandleForm\n  OnCreate = FormCreate\nend\n");
        vcl::registerFormDescription(
            "Throwing.dfm",
            "object ThrowingCreateForm: TThrowingCreateForm\n  OnCreate = FormCreate\nend\n");
    }
    // The globals outlive a test. A stale OrderForm could by chance equal the address of a new
    // form and make "is this" come out true.
    void SetUp() override {
        OnMemoryBackend::SetUp();
        journal.clear();
        bodyDone = false;
        OrderForm = nullptr;
    }
};

// The parameter is the value of OldCreateOrder.
class CreateOrder : public CreateForm, public ::testing::WithParamInterface<bool> {};

TEST_P(CreateOrder, VariableIsSetBeforeTheConstructorAndOnCreateFiresOnce) {
    const bool oldCreateOrder = GetParam();
    // Replaces the text the suite registered, and must come before CreateForm, which has the
    // description read.
    vcl::registerFormDescription("Order.dfm", orderDescription(oldCreateOrder));

    Application->CreateForm(__classid(TOrderForm), &OrderForm);
    ASSERT_NE(OrderForm, nullptr);

    // The description is read by TForm's constructor, before the derived body (Width 500).
    // OnCreate comes after the whole chain with OldCreateOrder False, at the end of TForm's
    // constructor (before the derived body) with True.
    const std::vector<std::string> expected =
        oldCreateOrder
            ? std::vector<std::string>{"create: variable is this, sender is this, body not done",
                                       "constructor: variable is this, Width 500"}
            : std::vector<std::string>{"constructor: variable is this, Width 500",
                                       "create: variable is this, sender is this, body done"};
    // Comparing the whole journal also shows that nothing was painted before Show.
    EXPECT_EQ(journal, expected);

    // OnCreate never again: not on show, paints or further forms.
    OrderForm->Show();
    Application->ProcessMessages();
    Application->CreateForm(__classid(TSecondForm), &SecondForm);
    Application->ProcessMessages();
    // rfind with position 0 tests for a prefix, so "constructor: ..." and "paint" are not counted.
    const auto creates = std::count_if(journal.begin(), journal.end(), [](const std::string& s) {
        return s.rfind("create", 0) == 0;
    });
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(journal.back(), "paint");  // the first paint came after OnCreate
}

INSTANTIATE_TEST_SUITE_P(OldCreateOrder, CreateOrder, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "True" : "False"; });

TEST_F(CreateForm, FirstFormBecomesTheMainFormAndTheApplicationOwnsIt) {
    EXPECT_EQ(Application->MainForm, nullptr);
    Application->CreateForm(__classid(TOrderForm), &OrderForm);
    Application->CreateForm(__classid(TSecondForm), &SecondForm);
    EXPECT_EQ(Application->MainForm, OrderForm);
    EXPECT_EQ(OrderForm->Owner, Application);
    // Components are listed in the order of creation, so the main form has index 0.
    ASSERT_EQ(Application->ComponentCount, 2);
    EXPECT_EQ(Application->Component(0), OrderForm);
    EXPECT_EQ(Application->Component(1), SecondForm);
}

TEST_F(CreateForm, TFormItselfNeedsNoDescription) {
    TForm* plain = nullptr;
    Application->CreateForm(__classid(TForm), &plain);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Application->MainForm, plain);
}

TEST_F(CreateForm, AFormMadeOutsideCreateFormIsRefusedRatherThanLeftUnread) {
    // When a constructor throws, C++ destroys the base parts already built and frees the memory,
    // so the count of components stays at 0.
    EXPECT_THROW(new TSecondForm(Application), Exception);
    EXPECT_EQ(Application->ComponentCount, 0);
    TForm* bare = new TForm(Application, 0);  // the explicit form without a description
    EXPECT_EQ(Application->ComponentCount, 1);
    EXPECT_EQ(bare->Owner, Application);
}

// CreateForm refused: it raises, says why, leaves the variable null (whatever it held before)
// and nothing of the form behind: no main form, no component of the application, no live form;
// Run then returns at once, for want of a main form.
struct Refusal {
    const char* name;
    bool noDisplay;            // the backend cannot make windows
    void (*create)();          // CreateForm of the class, its variable set to non-null first
    bool (*variableIsNull)();  // the variable after it
    const char* message;       // what the exception says
    bool wholeMessage;         // false: the message begins with it
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// The create and variableIsNull of a row for class T and its variable (a macro: __classid wants
// the class's name as written).
#define CREATE_FORM_OF(T, variable)                       \
    [] {                                                  \
        variable = reinterpret_cast<T*>(0x1);             \
        Application->CreateForm(__classid(T), &variable); \
    },                                                    \
        [] { return variable == nullptr; }

const Refusal kRefusals[] = {
    {"ABadDescription", false, CREATE_FORM_OF(TBrokenForm, BrokenForm),
     "Broken.dfm line 2: unknown property 'Colour'", true},
    {"AClassWithoutADescription", false, CREATE_FORM_OF(TNoDescriptionForm, NoDescriptionForm),
     "no stored description of class 'TNoDescriptionForm'", false},
    {"AnExceptionFromOnCreate", false, CREATE_FORM_OF(TThrowingCreateForm, ThrowingCreateForm),
     "create failed", true},
    {"HandleReadInOnCreateWithoutADisplay", true, CREATE_FORM_OF(THandleForm, HandleForm),
     "cannot open a window: no display (none in this test)", true},
};
#undef CREATE_FORM_OF

class CreateFormRefused : public CreateForm, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CreateFormRefused, RaisesAndLeavesTheVariableNullAndNoFormBehind) {
    const Refusal& r = GetParam();
    if (r.noDisplay) memory_.failWindowCreation("no display (none in this test)");
    std::string said = "no exception";
    try {
        r.create();
    } catch (const Exception& e) {
        said = e.Message.str();
    }
    if (r.wholeMessage) {
        EXPECT_EQ(said, r.message);
    } else {
        EXPECT_EQ(said.rfind(r.message, 0), 0u) << said;
    }
    EXPECT_TRUE(r.variableIsNull());
    EXPECT_EQ(Application->ComponentCount, 0);
    EXPECT_EQ(Application->MainForm, nullptr);
    EXPECT_TRUE(vcl::liveForms().empty());
    Application->Run();  // no main form: returns at once
}

INSTANTIATE_TEST_SUITE_P(Failures, CreateFormRefused, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreateForm, WithoutADisplayRunRaisesWhenItShowsTheMainForm) {
    // TSecondForm does not read Handle, so it can be created without a window, and the failure
    // comes only when Run shows it.
    Application->CreateForm(__classid(TSecondForm), &SecondForm);
    memory_.failWindowCreation("no display (none in this test)");
    EXPECT_THROW(Application->Run(), Exception);
}

TEST_F(CreateForm, OnDestroyFiresWhenTheApplicationIsTornDown) {
    Application->CreateForm(__classid(TOrderForm), &OrderForm);
    int destroyed = 0;
    // A handler bound to another object: the form's own methods are gone by then in C++.
    class TWatcher : public TObject {
    public:
        // Holds a reference to the test's own counter, which is still there to be read after the
        // teardown.
        explicit TWatcher(int& n) : n_(n) {}
        void __fastcall Destroyed(TObject*) { ++n_; }
        int& n_;
    } watcher(destroyed);
    // An event is an object together with a method, so the handler need not belong to the form.
    // The watcher must outlive the teardown below.
    OrderForm->OnDestroy = TNotifyEvent(&watcher, &TWatcher::Destroyed);
    vcl::finalizeApplication();
    EXPECT_EQ(destroyed, 1);
    // Application can still be used after the teardown, but owns no forms and has no main form.
    EXPECT_EQ(Application->ComponentCount, 0);
    EXPECT_EQ(Application->MainForm, nullptr);
}

}  // namespace
