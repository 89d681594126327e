// The text form description reader: what valid descriptions set on the form, and the exact
// message (what and which line) of each kind of bad one.
#include <gtest/gtest.h>

#include <vcl.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/vcl/form_reader.h"
#include "tests/support/demo_form.h"

// The form that the descriptions in these tests are read into. Its handlers do nothing because the
// tests compare which handler an event is bound to and never fire one.
class TForm1 : public TForm {
    __published : void __fastcall FormCreate(TObject*) {}
    void __fastcall FormPaint(TObject*) {}
    // No event in the program's description names this method, so it shows that publishing a
    // handler does not bind it. The OtherEvents case then binds it by name.
    void __fastcall FormResize(TObject*) {}

public:
    // The second argument selects the constructor that needs no stored description, so the form
    // starts bare and each test decides what is read into it. With a null owner, the form can live
    // on the test's stack.
    TForm1() : TForm(nullptr, 0) {}
};
// A description gives handlers as text, so a name must be published before an event line can refer
// to it. An unpublished name is refused, as the UnknownMethod case shows.
PUBLISHED_METHOD(TForm1, FormCreate)
PUBLISHED_METHOD(TForm1, FormPaint)
PUBLISHED_METHOD(TForm1, FormResize)

class TOtherForm : public TForm {
public:
    // This class is never instantiated here; it exists to be named in a description meant for
    // another form.
    TOtherForm() : TForm(nullptr, 0) {}
};
// Runs during static initialisation, before any test. Without it, the ClassOfAnotherForm case
// would be refused as an unknown class, and the check that a known class matches the form being
// made would not be reached.
static const TMetaClass& otherFormClass =
    vcl::metaClassOf<TOtherForm>("TOtherForm");  // a known class

namespace {

// The class the reader is told it is making. The top object of a description has to name it,
// though not in the same letter case: 'tform1' is accepted.
const TMetaClass& form1Class() { return vcl::metaClassOf<TForm1>("TForm1"); }

// The file name passed here only labels errors, which is why the expected messages in this file
// begin with "Form1.dfm line N".
void read(TForm1& form, const std::string& text) {
    vcl::readFormDescription(form, form1Class(), text, "Form1.dfm");
}

// Uses CRLF line ends, unlike the short cases below, which use a bare newline. The prefix test
// also cuts this text, so an edit here changes what both tests cover.
const char* const kProgramForm =
    "object Form1: TForm1\r\n"
    "  Left = 192\r\n"
    "  Top = 110\r\n"
    "  Width = 870\r\n"
    "  Height = 640\r\n"
    "  Caption = 'Form1'\r\n"
    "  Color = clBtnFace\r\n"
    "  Font.Charset = DEFAULT_CHARSET\r\n"
    "  Font.Color = clWindowText\r\n"
    "  Font.Height = -11\r\n"
    "  Font.Name = 'MS Sans Serif'\r\n"
    "  Font.Style = []\r\n"
    "  OldCreateOrder = False\r\n"
    "  OnCreate = FormCreate\r\n"
    "  OnPaint = FormPaint\r\n"
    "  PixelsPerInch = 96\r\n"
    "  TextHeight = 13\r\n"
    "end\r\n";

TEST(FormReader, ReadsTheProgramsFormDescription) {
    TForm1 form;
    // Start from values other than the stored ones, so every line must have been applied.
    form.Color = clRed;
    form.Font->Charset = ANSI_CHARSET;
    form.Font->Color = clBlue;
    form.Font->Height = 20;
    form.Font->Name = "Arial";
    // The stored style is the empty set, so the reader has to replace the set. If it only added
    // members, bold would survive.
    form.Font->Style << fsBold;
    form.OldCreateOrder = true;
    form.PixelsPerInch = 120;
    form.TextHeight = 16;

    read(form, kProgramForm);

    // The same check is used by the test of the compiled-in description, so reading from text and
    // creating through CreateForm must give the same values.
    demo_form::expectStoredValues(form);
    // The identifiers as the numbers they stand for: system colours 15 and 8, charset 1.
    EXPECT_EQ(form.Color, static_cast<TColor>(0x8000000F));
    EXPECT_EQ(form.Font->Color, static_cast<TColor>(0x80000008));
    EXPECT_EQ(form.Font->Charset, 1);
    // The expected event is built from this very form and the method, so the handler must be bound
    // to the instance being read as well as to the right function.
    EXPECT_EQ(form.OnCreate, TNotifyEvent(&form, &TForm1::FormCreate));
    EXPECT_EQ(form.OnPaint, TNotifyEvent(&form, &TForm1::FormPaint));
    // The description has no line for these two events, so they must stay empty even though
    // FormResize is published.
    EXPECT_FALSE(form.OnResize);
    EXPECT_FALSE(form.OnDestroy);
}

// One accepted description and the check of its effect. The body is only the property lines, so a
// row need not repeat the object header.
struct ValidCase {
    const char* name;
    const char* body;  // property lines between "object Form1: TForm1" and "end"
    std::function<void(TForm1&)> check;
};
// Found by GoogleTest through argument-dependent lookup; a failure then prints the row's name
// instead of the raw bytes of the struct.
void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.name; }

class ValidDescription : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidDescription, SetsTheForm) {
    TForm1 form;
    // Each body must finish with a newline, or its last value would run into "end".
    read(form, std::string("object Form1: TForm1\n") + GetParam().body + "end\n");
    GetParam().check(form);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValidDescription,
    ::testing::Values(
        ValidCase{"NegativeAndHexIntegers", "  Left = -8\n  Top = $1F\n  Font.Height = -$0B\n",
                  [](TForm1& f) {
                      // The minus sign applies to hexadecimal too: $1F is 16 + 15 = 31, and -$0B
                      // is -11.
                      EXPECT_EQ(f.Left, -8);
                      EXPECT_EQ(f.Top, 31);
                      EXPECT_EQ(f.Font->Height, -11);
                  }},
        ValidCase{"QuotesCharCodesAndContinuedStrings",
                  "  Caption = 'It''s'#13#10'two ' +\n    'lines'\n  Font.Name = ''\n",
                  [](TForm1& f) {
                      // A doubled quote inside a string stands for one apostrophe, #13#10 adds CR
                      // and LF between quoted parts, and the plus sign carries the string on to
                      // the next line.
                      EXPECT_EQ(AnsiString(f.Caption), "It's\r\ntwo lines");
                      EXPECT_EQ(f.Font->Name, "");
                  }},
        // #233 and #$E9 are the code point U+00E9, kept as UTF-8: C3 A9.
        ValidCase{"CharCodesAreCodePointsInUtf8", "  Caption = 'caf'#233' caf'#$E9\n",
                  [](TForm1& f) { EXPECT_EQ(AnsiString(f.Caption), "caf\xC3\xA9 caf\xC3\xA9"); }},
        ValidCase{"SetMembers", "  Font.Style = [fsBold, fsStrikeOut]\n",
                  [](TForm1& f) {
                      EXPECT_TRUE(f.Font->Style.Contains(fsBold));
                      EXPECT_TRUE(f.Font->Style.Contains(fsStrikeOut));
                      EXPECT_FALSE(f.Font->Style.Contains(fsItalic));
                      EXPECT_FALSE(f.Font->Style.Contains(fsUnderline));
                  }},
        // Colours as numbers are 0x00BBGGRR: 255 is pure red.
        ValidCase{"ColoursAsNumbersAndCharsetAsNumber",
                  "  Color = 255\n  Font.Color = $00FF8000\n  Font.Charset = 204\n",
                  [](TForm1& f) {
                      EXPECT_EQ(f.Color, clRed);
                      // Read as BBGGRR, $00FF8000 has blue FF, green 80 and red 00.
                      EXPECT_EQ(f.Font->Color, 0x00FF8000);
                      EXPECT_EQ(f.Font->Charset, RUSSIAN_CHARSET);
                  }},
        ValidCase{"NamesAreCaseInsensitive",
                  "  LEFT = 5\n  color = CLWHITE\n  oldcreateorder = true\n  ONPAINT = formpaint\n",
                  [](TForm1& f) {
                      // The case covers property names, a colour identifier, a boolean and a
                      // method name, since each of them is looked up separately from the form's
                      // own spelling.
                      EXPECT_EQ(f.Left, 5);
                      EXPECT_EQ(f.Color, clWhite);
                      EXPECT_TRUE(f.OldCreateOrder);
                      EXPECT_EQ(f.OnPaint, TNotifyEvent(&f, &TForm1::FormPaint));
                  }},
        // Without a window no borders are known yet, so the outer size is the client size.
        ValidCase{"ClientSizeBeforeTheWindowExists", "  ClientWidth = 800\n  ClientHeight = 600\n",
                  [](TForm1& f) {
                      EXPECT_EQ(f.Width, 800);
                      EXPECT_EQ(f.Height, 600);
                      EXPECT_EQ(f.ClientWidth, 800);
                  }},
        ValidCase{"OtherEvents", "  OnResize = FormResize\n  OnDestroy = FormCreate\n",
                  [](TForm1& f) {
                      EXPECT_EQ(f.OnResize, TNotifyEvent(&f, &TForm1::FormResize));
                      // A handler's name has no tie to the event: FormCreate serves OnDestroy here
                      // because the description says so.
                      EXPECT_EQ(f.OnDestroy, TNotifyEvent(&f, &TForm1::FormCreate));
                  }},
        ValidCase{"BlankLinesTabsAndALaterValueWins", "\n\t Left = 1\n\n  Left = 2\n",
                  [](TForm1& f) { EXPECT_EQ(f.Left, 2); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The top object with `levels` objects nested inside it, one per line.
std::string nested(int levels) {
    std::string text = "object Form1: TForm1\n";
    for (int i = 0; i < levels; ++i) text += "object A: TA\n";
    // Runs one time more than the loop above, because the top object needs its own "end".
    for (int i = 0; i <= levels; ++i) text += "end\n";
    return text;
}

// A million levels (12 MB) would exhaust the stack of a recursive reader: past 64 the nesting
// itself is the error, on the line of the 65th level; 64 levels are read (and then refused
// for their class like any child).
TEST(FormReader, RefusesObjectsNestedTooDeepWithoutExhaustingTheStack) {
    const std::pair<int, const char*> cases[] = {
        {1000000, "Form1.dfm line 66: objects nested more than 64 deep"},
        {64, "Form1.dfm line 2: unknown class 'TA'"},
    };
    for (const auto& [levels, message] : cases) {
        TForm1 form;
        try {
            read(form, nested(levels));
            // ADD_FAILURE lets the loop go on to the next row, where FAIL would leave the test.
            ADD_FAILURE() << levels << " levels: no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, message) << levels << " levels";
        }
    }
}

TEST(FormReader, EndKeywordIsCaseInsensitiveAndNeedsNoNewline) {
    TForm1 form;
    // Everything is on one line, so line breaks are not needed to separate the header, a property
    // and the end.
    read(form, "OBJECT Form2: tform1 Left = 3 END");
    // The form takes its Name from the object's name in the description, which need not resemble
    // the class or the variable.
    EXPECT_EQ(form.Name, "Form2");
    EXPECT_EQ(form.Left, 3);
}

// One refused description with its complete message. The comparison is exact, so rewording an
// error in the reader means changing its row here.
struct BadCase {
    const char* name;
    const char* text;
    const char* message;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadDescription : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadDescription, RaisesWhatAndWhere) {
    TForm1 form;
    try {
        read(form, GetParam().text);
        // FAIL returns from the test without throwing an Exception, so the handler below cannot
        // swallow it.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadDescription,
    ::testing::Values(
        BadCase{"UnknownProperty",
                "object Form1: TForm1\n  Left = 192\n  Top = 110\n  Width = 870\n  Height = 640\n"
                "  Caption = 'Form1'\n  Colour = clBtnFace\nend\n",
                "Form1.dfm line 7: unknown property 'Colour'"},
        BadCase{"UnknownDottedProperty", "object Form1: TForm1\n  Font.Size = 8\nend\n",
                "Form1.dfm line 2: unknown property 'Font.Size'"},
        BadCase{"UnknownColour", "object Form1: TForm1\n  Color = clBtnFase\nend\n",
                "Form1.dfm line 2: unknown value 'clBtnFase' for property 'Color'"},
        BadCase{"UnknownCharset", "object Form1: TForm1\n  Font.Charset = DEFALT_CHARSET\nend\n",
                "Form1.dfm line 2: unknown value 'DEFALT_CHARSET' for property 'Font.Charset'"},
        BadCase{"UnknownSetMember", "object Form1: TForm1\n  Font.Style = [fsBold, fsBlod]\nend\n",
                "Form1.dfm line 2: unknown value 'fsBlod' for property 'Font.Style'"},
        BadCase{"UnknownBoolean", "object Form1: TForm1\n  OldCreateOrder = Yes\nend\n",
                "Form1.dfm line 2: unknown value 'Yes' for property 'OldCreateOrder'"},
        BadCase{
            "UnknownMethod", "object Form1: TForm1\n  OnCreate = FormCreat\nend\n",
            "Form1.dfm line 2: unknown method 'FormCreat' for OnCreate (class TForm1 publishes no "
            "method of that name)"},
        BadCase{"EventAsString", "object Form1: TForm1\n  OnPaint = 'FormPaint'\nend\n",
                "Form1.dfm line 2: property 'OnPaint' wants a method name, not a string"},
        BadCase{"UnknownClass", "object Form1: TFormX\nend\n",
                "Form1.dfm line 1: unknown class 'TFormX'"},
        BadCase{
            "ClassOfAnotherForm", "object Form1: TOtherForm\nend\n",
            "Form1.dfm line 1: object of class 'TOtherForm', but the form being made is a TForm1"},
        BadCase{"NestedObjectOfUnknownClass",
                "object Form1: TForm1\n  Left = 1\n  object Button1: TButton\n    Left = 8\n  "
                "end\nend\n",
                "Form1.dfm line 3: unknown class 'TButton'"},
        BadCase{"UnterminatedString", "object Form1: TForm1\n  Caption = 'Form1\nend\n",
                "Form1.dfm line 2: unterminated string"},
        BadCase{"MissingEnd", "object Form1: TForm1\n  Left = 1\n  Top = 2\n\n",
                "Form1.dfm line 3: missing 'end' of object 'Form1' (begun on line 1)"},
        BadCase{"MissingEndOfNestedObject",
                "object Form1: TForm1\n  object Panel1: TPanel\n  Left = 1\nend\n",
                "Form1.dfm line 4: missing 'end' of object 'Form1' (begun on line 1)"},
        BadCase{"Garbage", "object Form1: TForm1\n  Left = 1 @\nend\n",
                "Form1.dfm line 2: unexpected character '@'"},
        BadCase{"ControlByte", "object Form1: TForm1\n\x01\nend\n",
                "Form1.dfm line 2: unexpected byte 0x01"},
        BadCase{"MissingEquals", "object Form1: TForm1\n  Left 192\nend\n",
                "Form1.dfm line 2: expected '=' after 'Left'"},
        BadCase{"MissingValue", "object Form1: TForm1\n  Left =\n  Top = 1\nend\n",
                "Form1.dfm line 2: missing value of property 'Left'"},
        BadCase{"StringForInteger", "object Form1: TForm1\n  Width = 'wide'\nend\n",
                "Form1.dfm line 2: property 'Width' wants an integer, not a string"},
        BadCase{"RealForInteger", "object Form1: TForm1\n  Left = 1.5\nend\n",
                "Form1.dfm line 2: property 'Left' wants an integer, not '1.5'"},
        BadCase{"IntegerBeyond32Bits", "object Form1: TForm1\n  Left = 2147483648\nend\n",
                "Form1.dfm line 2: value 2147483648 out of range for property 'Left'"},
        BadCase{"IntegerBeyond64Bits", "object Form1: TForm1\n  Left = 99999999999999999999\nend\n",
                "Form1.dfm line 2: value 99999999999999999999 out of range for property 'Left'"},
        BadCase{"NegativeSize", "object Form1: TForm1\n  Width = -5\nend\n",
                "Form1.dfm line 2: value -5 out of range for property 'Width'"},
        BadCase{"SetForString", "object Form1: TForm1\n  Caption = []\nend\n",
                "Form1.dfm line 2: property 'Caption' wants a string, not a set"},
        BadCase{"UnclosedSet", "object Form1: TForm1\n  Font.Style = [fsBold\nend\n",
                "Form1.dfm line 3: expected ',' or ']' in the set, not 'end'"},
        BadCase{"List", "object Form1: TForm1\n  Items = (\n    'a')\nend\n",
                "Form1.dfm line 2: lists, binary data and collections are not supported (property "
                "'Items')"},
        BadCase{"TextAfterEnd", "object Form1: TForm1\nend\nend\n",
                "Form1.dfm line 3: unexpected 'end' after the end of object 'Form1'"},
        BadCase{"Empty", "", "Form1.dfm line 1: no object in the description"},
        BadCase{"NotAnObject", "form Form1: TForm1\nend\n",
                "Form1.dfm line 1: expected 'object', not 'form'"},
        BadCase{"MissingColon", "object Form1 TForm1\nend\n",
                "Form1.dfm line 1: expected ':' after the object's name 'Form1'"},
        BadCase{"Inherited", "inherited Form1: TForm1\nend\n",
                "Form1.dfm line 1: 'inherited' objects are not supported"},
        BadCase{"CharCodeBeyondUnicode", "object Form1: TForm1\n  Caption = #1114112\nend\n",
                "Form1.dfm line 2: character code out of range"},
        BadCase{"PlusWithoutString", "object Form1: TForm1\n  Caption = 'a' +\n  Left = 1\nend\n",
                "Form1.dfm line 2: expected a string after '+', not 'Left'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormReader, ABadDescriptionChangesNothing) {
    TForm1 form;
    form.Left = 7;
    form.Caption = "before";
    EXPECT_THROW(
        read(form, "object Form1: TForm1\n  Left = 192\n  Caption = 'after'\n  Colour = 1\nend\n"),
        Exception);
    EXPECT_EQ(form.Left, 7);
    EXPECT_EQ(AnsiString(form.Caption), "before");
    // The header was valid and would have named the form Form1, so the name is held back along
    // with the properties.
    EXPECT_EQ(form.Name, "");
}

// Cut the program's description one byte shorter each time: every prefix is either read or
// refused with an Exception, never anything worse (run under the sanitizers to see overruns).
TEST(FormReader, EveryPrefixOfAValidDescriptionIsReadOrRefused) {
    const std::string full = kProgramForm;
    // The last "end" plus its three letters. The longest prefix tried stops at "en"; beyond this
    // point only the final line break is missing, and that is optional.
    const size_t complete = full.rfind("end") + 3;  // from here on a prefix is whole
    for (size_t length = 0; length < complete; ++length) {
        // A fresh form for each length, so no prefix sees values left by another.
        TForm1 form;
        // A copy of just these bytes. With a view into the full text, a read past the end would
        // land on the rest of the description and go unnoticed.
        const std::string prefix = full.substr(0, length);
        try {
            vcl::readFormDescription(form, form1Class(),
                                     std::string_view(prefix.data(), prefix.size()), "cut.dfm");
            ADD_FAILURE() << "a prefix of " << length << " bytes was read";
        } catch (const Exception& e) {
            // Only the start is compared, since the reason and line vary with the cut. Anything
            // other than an Exception escapes this handler and fails the test.
            EXPECT_EQ(e.Message.str().rfind("cut.dfm line ", 0), 0u) << e.Message;
        }
    }
}

TEST(FormReader, DescribedClassIsTheTopObjectsClass) {
    std::string cls, error;
    // The stray '@' on the second line would be an error in a full read. It is not reported here,
    // so the class is settled from the header alone.
    EXPECT_TRUE(vcl::describedClass("  object Form1: TForm1\n garbage @", "a.dfm", cls, error));
    EXPECT_EQ(cls, "TForm1");
    EXPECT_FALSE(vcl::describedClass("\n\nobject Form1 TForm1", "b.dfm", cls, error));
    EXPECT_EQ(error, "b.dfm line 3: expected ':' after the object's name 'Form1'");
}

}  // namespace
