// form_reader_fuzz.cpp: any text as a stored form description.
// Needs: vcl.h, vcl/form_reader.h, vcl/registry.h, vcl/backend.h, vcl/memory_backend.h. Links vcl.
//
// Three ways in, each with the input as the text of "Unit1.dfm":
//   1. readFormDescription on a form without a window, whose class TForm1 publishes
//      FormCreate, FormPaint, FormResize and FormDestroy (another form class is registered too,
//      so "a known class, but not this form's" is reachable);
//   2. describedClass, as the registry uses it to find a description's class;
//   3. the program's way: the text registered as TForm1's stored description, then
//      Application->CreateForm on the in-memory backend with window borders, the window made,
//      shown and its messages handled (OnCreate, OnResize and OnPaint run).
//   [X] every text either applies or raises Exception with a message; no other exception
//       type, no crash, no hang (libFuzzer's -timeout)
//   [X] the reader's messages read "Unit1.dfm line <n>: <what>", n within the text's lines
//   [X] a text the reader refuses leaves the form exactly as it was
//   [X] describedClass gives a class name, or a message of the same shape
//   [X] CreateForm either makes the form or raises and leaves the variable null
// Memory windows keep a frame of the client area: a form larger than 4 megapixels is made but
// not given a window (the limit is this harness's, to keep runs fast).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include <vcl.h>

#include "platform/vcl/backend.h"
#include "platform/vcl/form_reader.h"
#include "platform/vcl/memory_backend.h"
#include "platform/vcl/registry.h"

// Handlers count in a global, not in a member: with OldCreateOrder = True, OnCreate runs at
// the end of TForm's constructor, before TForm1's (vcl.h), when the object is not yet a TForm1.
namespace {
int events = 0;
}  // namespace

class TForm1 : public TForm {
    __published : void __fastcall FormCreate(TObject*) { ++events; }
    void __fastcall FormPaint(TObject*) { ++events; }
    void __fastcall FormResize(TObject*) { ++events; }
    void __fastcall FormDestroy(TObject*) { ++events; }

public:
    __fastcall TForm1(TComponent* Owner) : TForm(Owner) {}
};
PUBLISHED_METHOD(TForm1, FormCreate)
PUBLISHED_METHOD(TForm1, FormPaint)
PUBLISHED_METHOD(TForm1, FormResize)
PUBLISHED_METHOD(TForm1, FormDestroy)

class TOtherForm : public TForm {
public:
    __fastcall TOtherForm(TComponent* Owner) : TForm(Owner) {}
};
static const TMetaClass& otherFormClass = vcl::metaClassOf<TOtherForm>("TOtherForm");

namespace {

constexpr std::string_view kFile = "Unit1.dfm";

[[noreturn]] void fault(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "form_reader_fuzz: %s%s%.*s\n", what, detail.empty() ? "" : ": ",
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

const TMetaClass& form1Class() { return vcl::metaClassOf<TForm1>("TForm1"); }

// "Unit1.dfm line <n>: <what>", 1 <= n <= the text's line count, <what> not empty.
void checkMessage(const std::string& message, std::string_view text) {
    const std::string prefix = std::string(kFile) + " line ";
    if (message.compare(0, prefix.size(), prefix) != 0)
        fault("message without file and line", message);
    size_t i = prefix.size();
    uint64_t line = 0;
    while (i < message.size() && message[i] >= '0' && message[i] <= '9' &&
           line < (uint64_t{1} << 40))
        line = line * 10 + static_cast<uint64_t>(message[i++] - '0');
    uint64_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (line < 1 || line > lines) fault("message names a line outside the text", message);
    if (message.compare(i, 2, ": ") != 0 || message.size() <= i + 2)
        fault("message without a reason", message);
}

// Everything the reader may set on a form.
struct FormState {
    std::string name, caption, fontName;
    int left, top, width, height, clientWidth, clientHeight;
    TColor color, fontColor;
    int charset, fontHeight, pixelsPerInch, textHeight;
    TFontStyles style;
    bool oldCreateOrder;
    TNotifyEvent onCreate, onDestroy, onPaint, onResize;

    explicit FormState(TForm& f)
        : name(f.Name.str()),
          caption(AnsiString(f.Caption).str()),
          fontName(f.Font->Name.str()),
          left(f.Left),
          top(f.Top),
          width(f.Width),
          height(f.Height),
          clientWidth(f.ClientWidth),
          clientHeight(f.ClientHeight),
          color(f.Color),
          fontColor(f.Font->Color),
          charset(f.Font->Charset),
          fontHeight(f.Font->Height),
          pixelsPerInch(f.PixelsPerInch),
          textHeight(f.TextHeight),
          style(f.Font->Style),
          oldCreateOrder(f.OldCreateOrder),
          onCreate(f.OnCreate),
          onDestroy(f.OnDestroy),
          onPaint(f.OnPaint),
          onResize(f.OnResize) {}

    bool operator==(const FormState& o) const {
        return name == o.name && caption == o.caption && fontName == o.fontName && left == o.left &&
               top == o.top && width == o.width && height == o.height &&
               clientWidth == o.clientWidth && clientHeight == o.clientHeight && color == o.color &&
               fontColor == o.fontColor && charset == o.charset && fontHeight == o.fontHeight &&
               pixelsPerInch == o.pixelsPerInch && textHeight == o.textHeight && style == o.style &&
               oldCreateOrder == o.oldCreateOrder && onCreate == o.onCreate &&
               onDestroy == o.onDestroy && onPaint == o.onPaint && onResize == o.onResize;
    }
};

// 1. The reader alone, on a form whose every property differs from the defaults.
void readDirectly(std::string_view text) {
    TForm form(nullptr, 0);
    form.Name = "Before";
    form.Left = 11;
    form.Top = -7;
    form.Width = 123;
    form.Height = 45;
    form.Caption = "before";
    form.Color = clRed;
    form.Font->Charset = RUSSIAN_CHARSET;
    form.Font->Color = clBlue;
    form.Font->Height = 20;
    form.Font->Name = "Before";
    form.Font->Style << fsItalic;
    form.OldCreateOrder = true;
    form.PixelsPerInch = 120;
    form.TextHeight = 16;
    form.OnResize = TNotifyEvent(&form, form1Class().MethodAddress("FormDestroy"));
    const FormState before(form);
    try {
        vcl::readFormDescription(form, form1Class(), text, kFile);
    } catch (const Exception& e) {
        checkMessage(e.Message.str(), text);
        if (!(FormState(form) == before))
            fault("a refused description changed the form", e.Message.str());
        return;
    } catch (const std::exception& e) {
        fault("an exception that is not Exception", e.what());
    } catch (...) {
        fault("an exception that is not Exception");
    }
    std::string className, error;
    if (!vcl::describedClass(text, kFile, className, error) || !vcl::sameName(className, "TForm1"))
        fault("applied a description that is not of TForm1", className);
}

// 2. The class a description is of.
void describe(std::string_view text) {
    std::string className, error;
    bool found = false;
    try {
        found = vcl::describedClass(text, kFile, className, error);
    } catch (...) {
        fault("describedClass raised");
    }
    if (found && className.empty()) fault("describedClass found an empty class name");
    if (!found) checkMessage(error, text);
}

// 3. The program's way, on the in-memory backend.
void createForm(const std::string& text, bool bordersOnceShown) {
    vcl::MemoryBackend memory;
    memory.setBorders({4, 23, 4, 4}, bordersOnceShown);
    vcl::installBackend(&memory);
    vcl::resetApplication();
    vcl::registerFormDescription(std::string(kFile), text);
    TForm1* form = reinterpret_cast<TForm1*>(&memory);  // CreateForm must store into it
    try {
        Application->CreateForm(__classid(TForm1), &form);
        if (!form) fault("CreateForm returned without a form");
        if (int64_t{form->Width} * form->Height <= (int64_t{1} << 22)) {
            static_cast<void>(static_cast<HWND>(form->Handle));
            form->Show();
            Application->ProcessMessages();
            form->Hide();
            Application->ProcessMessages();
        }
    } catch (const Exception& e) {
        if (e.Message.IsEmpty()) fault("an Exception without a message");
        if (form) fault("a failed CreateForm left the variable set", e.Message.str());
    } catch (const std::exception& e) {
        fault("an exception that is not Exception", e.what());
    } catch (...) {
        fault("an exception that is not Exception");
    }
    vcl::resetApplication();
    vcl::installBackend(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    readDirectly(text);
    describe(text);
    createForm(text, size > 0 && (data[0] & 1));
    return 0;
}
