// vcl.h: the VCL-style application framework the program is written against.
// Needs: C++20 (concepts). Link with vcl (core, memory backend), vcl_sdl2 (windows on SDL2) and
// vcl_main (the process entry that calls WinMain).
//
//  [X] Application: Initialize, CreateForm(__classid(T), &var), Run, Terminate, ProcessMessages,
//      ShowException, HandleException, MainForm, Title.
//  [X] CreateForm stores the form into the variable before the constructor runs, and resets it
//      to null when construction (or OnCreate) fails.
//  [X] The constructor TForm(Owner) reads the stored description of the class being created
//      and binds OnCreate/OnPaint/OnResize/OnDestroy to published methods by name.
//  [X] OnCreate once, after the whole constructor chain (OldCreateOrder false), before the
//      first paint; with OldCreateOrder true, at the end of TForm's own constructor.
//  [X] The first form created becomes the main form; closing it ends Run.
//  [X] Handle creates the window on first read; Width/Height/Left/Top are the outer frame,
//      ClientWidth/ClientHeight the outer size less the borders the backend reports.
//  [X] OnPaint on every expose, show, size change and restore, coalesced while more events wait,
//      never while minimised.
//  [X] Before each OnPaint the form's background is erased in its Color (as WM_ERASEBKGND comes
//      before WM_PAINT): a form that draws nothing shows its colour, clBtnFace by default.
//      System colours (clBtnFace, clWindow...) are those of the default Windows 10 theme.
//  [X] An exception escaping a handler inside Run goes to ShowException; the loop goes on.
//  [X] Unit initialisation/finalisation pairs run around WinMain.
//  [ ] Child controls, canvas drawing, keyboard and mouse events, modal forms.
//  [ ] OnDestroy with OldCreateOrder true still fires before the destructors (C++ cannot call a
//      derived class's method from a base destructor).
//
// WHAT IT DOES
//   The small part of the VCL a one-form program needs. `Application` (a TApplication) owns the
//   forms. A form class derives from TForm, declares its handlers under `__published:` and
//   registers them with PUBLISHED_METHOD; its stored description (the text .dfm) is compiled
//   into the program with the CMake function vcl_embed_form(<target> <file.dfm>). The
//   framework reads it when the form is constructed and fails loudly on anything it does not
//   know (see "FORM DESCRIPTIONS").
//
// IT DOES NOT
//   draw anything but the form's background: its Color, where nothing else draws. The rest of
//   the window's pixels come from whoever writes the window's frames (the Direct3D device,
//   through window::Window::fromHandle(form->Handle)); a frame presented during OnPaint covers
//   the whole client area, background included, so the background is then never shown and
//   costs nothing (no flicker of the colour before the frame).
//
// USE (a program's unit and entry)
//     // Unit1.h
//     #include <vcl.h>
//     class TForm1 : public TForm {
//     __published:
//         void __fastcall FormCreate(TObject* Sender);
//         void __fastcall FormPaint(TObject* Sender);
//     public:
//         __fastcall TForm1(TComponent* Owner);
//     };
//     extern PACKAGE TForm1* Form1;
//
//     // Unit1.cpp
//     TForm1* Form1;
//     PUBLISHED_METHOD(TForm1, FormCreate)
//     PUBLISHED_METHOD(TForm1, FormPaint)
//     __fastcall TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}
//     void __fastcall TForm1::FormCreate(TObject* Sender) { ... Form1->Handle ... }
//     void __fastcall TForm1::FormPaint(TObject* Sender) { ... }
//     static void initUnit1() { ... }   // the unit's initialization section
//     static void finalUnit1() { ... }  // its finalization section
//     VCL_UNIT(Unit1, initUnit1, finalUnit1)
//
//     // Project.cpp
//     int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
//         try {
//             Application->Initialize();
//             Application->CreateForm(__classid(TForm1), &Form1);
//             Application->Run();
//         } catch (Exception& exception) {
//             Application->ShowException(&exception);
//         } catch (...) {
//             try { throw Exception(""); }
//             catch (Exception& exception) { Application->ShowException(&exception); }
//         }
//         return 0;
//     }
//
//     # CMakeLists.txt
//     add_executable(demo Unit1.cpp Project.cpp)
//     vcl_embed_form(demo Unit1.dfm)
//     target_link_libraries(demo PRIVATE vcl vcl_sdl2 vcl_main)
//
//   A unit's pair runs once per initializeUnits/finalizeUnits round; a unit that guards its
//   globals with its own counter (as a Pascal unit's initialisation does) keeps working, since
//   the framework calls each function exactly once. Static constructors of the program run
//   earlier still, before main, and must not touch Application's forms.
//
//   C++Builder's `#pragma hdrstop`, `#pragma package(smart_init)` and `#pragma resource "*.dfm"`
//   mean nothing here: leave them out (g++ warns about unknown pragmas); vcl_embed_form takes
//   the place of the resource pragma.
//
// CALL ORDER
//   vcl_main's main: install the SDL2 backend, set Application->Title to the program's name,
//   run the unit initialisations (registration order), call WinMain, run the unit
//   finalisations (reverse order), then destroy the application's forms and windows, and
//   return WinMain's result. An exception escaping WinMain or a unit's initialisation is
//   shown with ShowException and the process ends with 1.
//
// ERRORS
//   Everything the framework refuses raises an Exception with a sentence: a bad form
//   description ("Unit1.dfm line 7: unknown property 'Colour'"), a form class without a stored
//   description, and a window that cannot be made ("cannot open a window: no display (...)"),
//   which the first read of Handle, or Run showing the main form, raises. ShowException shows
//   a message box, or writes "<title>: <message>" to standard error when no box can be shown
//   (no display, or a headless video driver). Nothing else is ever printed.
//
// PROPERTIES
//   Handle, Left, Top, Width, Height, ClientWidth, ClientHeight, Caption, Visible, MainForm,
//   Owner and the like are small proxy objects that read and write through the form, as VCL
//   properties do: they convert to their value (`int w = Form1->Width;`,
//   `(float)Form1->Width / (float)Form1->Height`) and take assignments. They cannot be copied
//   (`auto w = Form1->Width;` does not compile: write the type) nor passed through `...`.
//
// FORM DESCRIPTIONS (text .dfm)
//   object Form1: TForm1        the top object: the form's Name and class (the class created)
//     Left = 192                integers (decimal, negative, $hex)
//     Caption = 'Form1'         strings: 'it''s', #13#10 code points (written as UTF-8), and
//                               pieces joined by + across lines
//     Color = clBtnFace         identifiers (colours, charsets, True/False) and integers
//     Font.Style = [fsBold]     sets
//     OnCreate = FormCreate     a published method of the form's class, bound by name
//   end
//   Names, identifiers and keywords are case-insensitive, as in Pascal. Properties read:
//
//     property                      value
//     Left Top Width Height         integer (outer frame, screen pixels)
//     ClientWidth ClientHeight      integer (the outer size follows once borders are known)
//     Caption                       string
//     Color, Font.Color             colour identifier (clBtnFace, clWindowText, clRed...) or integer
//     Font.Charset                  charset identifier (DEFAULT_CHARSET...) or integer 0..255
//     Font.Height Font.Name         integer; string
//     Font.Style                    set of fsBold fsItalic fsUnderline fsStrikeOut
//     OldCreateOrder                True / False
//     PixelsPerInch TextHeight      integer
//     OnCreate OnPaint OnResize OnDestroy   method name
//
//   Anything else (a property, identifier, method or class the framework does not know, a
//   nested object, or text that is not well-formed) raises an Exception naming the file, the
//   line and what is wrong.
//
// BACKENDS
//   Forms live on a backend chosen at run time: vcl_main installs SDL2 before anything runs;
//   without one (tests linked with gtest_main) Application uses the in-memory backend
//   (vcl/memory_backend.h), on which tests inject paints, resizes, minimise/restore and close.
//
// MEASUREMENT HOOK
//   VCL_EXIT_AFTER_FIRST_PAINT=1 in the environment makes Run return right after the main
//   form's first OnPaint has returned (the frame it presented is on screen), so a benchmark can
//   time start-up to first frame. It is read by Run, not by the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <windows.h>

// C++Builder's keywords and macros, meaningless on this compiler.
#define __fastcall
#define __published public
#define PACKAGE
#define DYNAMIC virtual

// ---------------------------------------------------------------------------------------------
// Strings

// A byte string (UTF-8 here) with the VCL's AnsiString names over std::string.
class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char* s) : s_(s ? s : "") {}
    AnsiString(const char* s, size_t length) : s_(s, length) {}
    AnsiString(const std::string& s) : s_(s) {}
    AnsiString(std::string&& s) : s_(std::move(s)) {}
    AnsiString(std::string_view s) : s_(s) {}
    explicit AnsiString(int value) : s_(std::to_string(value)) {}

    const char* c_str() const { return s_.c_str(); }
    int Length() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    const std::string& str() const { return s_; }

    AnsiString& operator+=(const AnsiString& other) {
        s_ += other.s_;
        return *this;
    }
    friend AnsiString operator+(const AnsiString& a, const AnsiString& b) {
        return AnsiString(a.s_ + b.s_);
    }
    friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.s_ == b.s_; }
    friend bool operator!=(const AnsiString& a, const AnsiString& b) { return a.s_ != b.s_; }
    friend bool operator<(const AnsiString& a, const AnsiString& b) { return a.s_ < b.s_; }
    friend std::ostream& operator<<(std::ostream& out, const AnsiString& s) { return out << s.s_; }

private:
    std::string s_;
};
typedef AnsiString String;

// ---------------------------------------------------------------------------------------------
// Sets: Set<TFontStyle, fsBold, fsStrikeOut>() << fsBold

template <class T, int Min, int Max>
class Set {
    static_assert(Max - Min < 64, "a Set holds at most 64 members");

public:
    Set() = default;
    Set& operator<<(T v) {
        bits_ |= bit(v);
        return *this;
    }
    Set& operator>>(T v) {
        bits_ &= ~bit(v);
        return *this;
    }
    bool Contains(T v) const { return (bits_ & bit(v)) != 0; }
    bool Empty() const { return bits_ == 0; }
    void Clear() { bits_ = 0; }
    friend bool operator==(const Set& a, const Set& b) { return a.bits_ == b.bits_; }
    friend bool operator!=(const Set& a, const Set& b) { return a.bits_ != b.bits_; }

private:
    static uint64_t bit(T v) {
        const int i = static_cast<int>(v);
        return i < Min || i > Max ? 0 : uint64_t{1} << (i - Min);
    }
    uint64_t bits_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Properties: proxies that read and write through their object.

namespace vcl {

template <class C, class T, T (C::*Get)() const, void (C::*Put)(T)>
class Property {
public:
    explicit Property(C* owner) : owner_(owner) {}
    Property(const Property&) = delete;
    operator T() const { return (owner_->*Get)(); }
    Property& operator=(T value) {
        (owner_->*Put)(value);
        return *this;
    }
    Property& operator=(const Property& other) { return *this = static_cast<T>(other); }

private:
    C* owner_;
};

template <class C, class T, T (C::*Get)() const>
class ReadOnlyProperty {
public:
    explicit ReadOnlyProperty(C* owner) : owner_(owner) {}
    ReadOnlyProperty(const ReadOnlyProperty&) = delete;
    ReadOnlyProperty& operator=(const ReadOnlyProperty&) = delete;
    operator T() const { return (owner_->*Get)(); }
    // Pointer-valued properties (MainForm, Owner, Font) are used with ->.
    T operator->() const requires std::is_pointer_v<T> { return (owner_->*Get)(); }

private:
    C* owner_;
};

}  // namespace vcl

// ---------------------------------------------------------------------------------------------
// Objects, events, exceptions

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    // Called once construction has finished (TForm fires OnCreate here) and right before an
    // owner or the application destroys the object (TForm fires OnDestroy here).
    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}
};

class TMetaClass;
typedef TMetaClass* TClass;

// A method of a TObject-derived class, bound to its object: what C++Builder calls a closure.
typedef void (TObject::*TNotifyMethod)(TObject* Sender);
class TNotifyEvent {
public:
    TNotifyEvent() = default;
    TNotifyEvent(TObject* object, TNotifyMethod method) : object_(object), method_(method) {}
    template <class T>
    requires std::is_base_of_v<TObject, T> TNotifyEvent(T* object, void (T::*method)(TObject*))
        : object_(object), method_(static_cast<TNotifyMethod>(method)) {}

    explicit operator bool() const { return object_ && method_; }
    void operator()(TObject* Sender) const {
        if (*this) (object_->*method_)(Sender);
    }
    TObject* object() const { return object_; }
    TNotifyMethod method() const { return method_; }
    friend bool operator==(const TNotifyEvent& a, const TNotifyEvent& b) {
        return a.object_ == b.object_ && a.method_ == b.method_;
    }

private:
    TObject* object_ = nullptr;
    TNotifyMethod method_ = nullptr;
};

// The framework's exception: what ShowException shows. Also a std::exception, so generic C++
// code (and test frameworks) see its message through what().
class Exception : public TObject, public std::exception {
public:
    Exception(const AnsiString& Msg) : Message(Msg) {}
    Exception(const Exception& other) : TObject(), std::exception(other), Message(other.Message) {}
    const char* what() const noexcept override { return Message.c_str(); }
    AnsiString Message;
};

// ---------------------------------------------------------------------------------------------
// Components

class TComponent : public TObject {
public:
    explicit __fastcall TComponent(TComponent* AOwner);
    // Destroys the owned components, newest first (each gets BeforeDestruction first).
    ~TComponent() override;

    AnsiString Name;

private:
    TComponent* getOwner() const { return owner_; }
    int getComponentCount() const { return static_cast<int>(components_.size()); }

public:
    vcl::ReadOnlyProperty<TComponent, TComponent*, &TComponent::getOwner> Owner{this};
    vcl::ReadOnlyProperty<TComponent, int, &TComponent::getComponentCount> ComponentCount{this};
    TComponent* Component(int index) const;  // 0 <= index < ComponentCount, else null

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    void DestroyComponents();

private:
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
};

// ---------------------------------------------------------------------------------------------
// Colours and fonts

// 0x00BBGGRR, or a system colour: 0x80000000 | the system colour index.
typedef int32_t TColor;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clScrollBar = clSystemColor | 0, clBackground = clSystemColor | 1,
                 clActiveCaption = clSystemColor | 2, clInactiveCaption = clSystemColor | 3,
                 clMenu = clSystemColor | 4, clWindow = clSystemColor | 5,
                 clWindowFrame = clSystemColor | 6, clMenuText = clSystemColor | 7,
                 clWindowText = clSystemColor | 8, clCaptionText = clSystemColor | 9,
                 clActiveBorder = clSystemColor | 10, clInactiveBorder = clSystemColor | 11,
                 clAppWorkSpace = clSystemColor | 12, clHighlight = clSystemColor | 13,
                 clHighlightText = clSystemColor | 14, clBtnFace = clSystemColor | 15,
                 clBtnShadow = clSystemColor | 16, clGrayText = clSystemColor | 17,
                 clBtnText = clSystemColor | 18, clInactiveCaptionText = clSystemColor | 19,
                 clBtnHighlight = clSystemColor | 20;

// The colour as 0x00BBGGRR: a system colour replaced by its value in the default Windows 10
// theme (clBtnFace: 240, 240, 240; clWindow: white; clHighlight: 0, 120, 215...), an unknown
// system colour index by black, any other colour unchanged.
TColor ColorToRGB(TColor Color);

typedef uint8_t TFontCharset;
constexpr TFontCharset ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2,
                       SHIFTJIS_CHARSET = 128, HANGEUL_CHARSET = 129, GB2312_CHARSET = 134,
                       CHINESEBIG5_CHARSET = 136, GREEK_CHARSET = 161, TURKISH_CHARSET = 162,
                       HEBREW_CHARSET = 177, ARABIC_CHARSET = 178, BALTIC_CHARSET = 186,
                       RUSSIAN_CHARSET = 204, THAI_CHARSET = 222, EASTEUROPE_CHARSET = 238,
                       OEM_CHARSET = 255;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
typedef Set<TFontStyle, fsBold, fsStrikeOut> TFontStyles;

class TFont : public TObject {
public:
    TFontCharset Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    int Height = -11;  // negative: the character height in pixels, without internal leading
    AnsiString Name = "MS Sans Serif";
    TFontStyles Style;
};

// ---------------------------------------------------------------------------------------------
// Forms

namespace vcl {
class FormWindow;
class FormAccess;
struct Borders {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Borders&) const = default;
};
}  // namespace vcl

class TForm : public TComponent {
public:
    // Reads the stored description of the class being created by CreateForm (none for TForm
    // itself); raises Exception when that class has none or it is malformed.
    explicit __fastcall TForm(TComponent* AOwner);
    // A form without a stored description (the VCL's CreateNew).
    __fastcall TForm(TComponent* AOwner, int Dummy);
    ~TForm() override;

    void AfterConstruction() override;
    void BeforeDestruction() override;

    void Show();
    void Hide();
    // Closing the main form ends the application's Run; any other form is hidden.
    void Close();
    // Asks for OnPaint at the next quiet moment of the message loop.
    void Invalidate();

    TColor Color = clBtnFace;
    bool OldCreateOrder = false;
    int PixelsPerInch = 96;
    int TextHeight = 13;
    TNotifyEvent OnCreate, OnDestroy, OnPaint, OnResize;

private:
    HWND getHandle() const;
    int getLeft() const { return left_; }
    int getTop() const { return top_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getClientWidth() const;
    int getClientHeight() const;
    AnsiString getCaption() const { return caption_; }
    bool getVisible() const { return visible_; }
    TFont* getFont() const { return font_; }
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v);
    void setHeight(int v);
    void setClientWidth(int v);
    void setClientHeight(int v);
    void setCaption(AnsiString v);
    void setVisible(bool v);

public:
    // The window, made on first read (raises Exception when no window can be made).
    vcl::ReadOnlyProperty<TForm, HWND, &TForm::getHandle> Handle{this};
    vcl::Property<TForm, int, &TForm::getLeft, &TForm::setLeft> Left{this};
    vcl::Property<TForm, int, &TForm::getTop, &TForm::setTop> Top{this};
    vcl::Property<TForm, int, &TForm::getWidth, &TForm::setWidth> Width{this};
    vcl::Property<TForm, int, &TForm::getHeight, &TForm::setHeight> Height{this};
    vcl::Property<TForm, int, &TForm::getClientWidth, &TForm::setClientWidth> ClientWidth{this};
    vcl::Property<TForm, int, &TForm::getClientHeight, &TForm::setClientHeight> ClientHeight{this};
    vcl::Property<TForm, AnsiString, &TForm::getCaption, &TForm::setCaption> Caption{this};
    vcl::Property<TForm, bool, &TForm::getVisible, &TForm::setVisible> Visible{this};
    vcl::ReadOnlyProperty<TForm, TFont*, &TForm::getFont> Font{this};

    bool HandleAllocated() const { return window_ != nullptr; }

protected:
    virtual void Paint();
    virtual void Resize();
    virtual void DoCreate();
    virtual void DoDestroy();

private:
    // The application's message loop and the backends reach the members below through
    // vcl::FormAccess (platform/vcl/form_access.h); the program does not.
    friend class vcl::FormAccess;
    vcl::FormWindow* formWindow() const { return window_; }
    bool needsPaint() const { return invalid_; }
    void paintNow();  // fires OnPaint (the caller catches)
    void cancelPaint() { invalid_ = false; }
    void windowShown();  // the window is on screen
    void windowResized(int clientWidth, int clientHeight);
    void windowMoved(int clientX, int clientY);
    void windowMinimized();
    void windowRestored();

    void createWindow() const;
    void updateBorders();
    void applyBounds();

    int left_ = 0, top_ = 0, width_ = 320, height_ = 240;
    bool clientSizeStored_ = false;  // the client size, not the outer size, was set last
    AnsiString caption_;
    bool visible_ = false;
    bool invalid_ = false;
    bool created_ = false;  // OnCreate has fired
    TFont* font_;
    mutable vcl::FormWindow* window_ = nullptr;
    mutable vcl::Borders borders_;
};

// ---------------------------------------------------------------------------------------------
// Class references, published methods, stored descriptions

class TMetaClass {
public:
    const AnsiString& ClassName() const { return name_; }
    // The published method of this class with that name (case-insensitive), or null.
    TNotifyMethod MethodAddress(std::string_view name) const;
    bool InheritsFromForm() const { return isForm_; }

    // Registration, used by PUBLISHED_METHOD and __classid.
    TMetaClass(const char* name, bool isForm) : name_(name), isForm_(isForm) {}
    void addMethod(const char* name, TNotifyMethod method);

private:
    AnsiString name_;
    bool isForm_;
    std::vector<std::pair<std::string, TNotifyMethod>> methods_;
};

namespace vcl {

TMetaClass& metaClass(const std::type_info& type, const char* name, bool isForm);
template <class T>
TMetaClass& metaClassOf(const char* name) {
    static_assert(std::is_base_of_v<TComponent, T>, "a class reference names a TComponent class");
    static TMetaClass& meta = metaClass(typeid(T), name, std::is_base_of_v<TForm, T>);
    return meta;
}

// __classid(T): a class reference that CreateForm turns into a new T.
template <class T>
struct ClassRef {
    TMetaClass* meta;
    operator TMetaClass*() const { return meta; }
};
template <class T>
ClassRef<T> classRef(const char* name) {
    return {&metaClassOf<T>(name)};
}

// The class whose constructor chain is running under CreateForm (read once by TForm's
// constructor).
void beginConstruction(TMetaClass* meta);
TMetaClass* takeConstruction();
void endConstruction();

struct MethodRegistrar {
    MethodRegistrar(TMetaClass& meta, const char* name, TNotifyMethod method) {
        meta.addMethod(name, method);
    }
};

// Stored descriptions by file name; the class is the one the text's first object names.
// Called by the code vcl_embed_form generates.
struct FormDescriptionRegistrar {
    FormDescriptionRegistrar(const char* fileName, const char* text, size_t length);
};

// Unit initialisation and finalisation: VCL_UNIT(Name, init, final) registers a pair; the
// framework's main runs every init before WinMain (registration order) and the finals after it
// (reverse order, only those whose init ran). Tests may call these two themselves.
typedef void (*UnitProc)();
struct UnitRegistrar {
    UnitRegistrar(const char* name, UnitProc initialization, UnitProc finalization);
};
void initializeUnits();
void finalizeUnits();

}  // namespace vcl

#define __classid(T) (::vcl::classRef<T>(#T))
// Registers a published method of a form class so the form reader can bind it by name.
#define PUBLISHED_METHOD(Class, Method)                                   \
    static const ::vcl::MethodRegistrar vcl_published_##Class##_##Method( \
        ::vcl::metaClassOf<Class>(#Class), #Method, static_cast<::TNotifyMethod>(&Class::Method));
#define VCL_UNIT(Name, Initialization, Finalization) \
    static const ::vcl::UnitRegistrar vcl_unit_##Name(#Name, Initialization, Finalization);

// ---------------------------------------------------------------------------------------------
// Application

class TApplication : public TComponent {
public:
    explicit __fastcall TApplication(TComponent* AOwner);
    ~TApplication() override;

    void Initialize() {}

    // Allocates the form, stores it into *Reference, then constructs it (the constructor reads
    // the stored description) and fires OnCreate. The first form becomes the main form. When
    // any of it raises, the form is destroyed, *Reference set to null, and the exception goes on.
    template <class T, class V>
    requires std::is_base_of_v<V, T>
    void CreateForm(vcl::ClassRef<T> InstanceClass, V** Reference) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned form class");
        // Zeroed, as the VCL's instances are: with OldCreateOrder, OnCreate runs before the
        // derived constructor and finds its members zero rather than garbage.
        void* storage = ::operator new(sizeof(T));
        std::memset(storage, 0, sizeof(T));
        T* instance = static_cast<T*>(storage);
        *Reference = instance;
        vcl::beginConstruction(InstanceClass.meta);
        try {
            new (storage) T(this);
        } catch (...) {
            vcl::endConstruction();
            *Reference = nullptr;
            ::operator delete(storage);
            throw;
        }
        vcl::endConstruction();
        try {
            instance->AfterConstruction();
        } catch (...) {
            *Reference = nullptr;
            delete instance;
            throw;
        }
        formCreated(instance);
    }

    // Runs the message loop until the main form closes or Terminate; returns at once without a
    // main form. Raises Exception when the main form's window cannot be made.
    void Run();
    // Handles every waiting event (and paints), then returns.
    void ProcessMessages();
    void Terminate() { terminated_ = true; }
    // Shows the message in a box titled Title (or "Error"); "<title>: <message>" on standard
    // error when no box can be shown.
    void ShowException(Exception* E);
    // Shows the exception being handled (call inside a catch block).
    void HandleException(TObject* Sender);

    AnsiString Title;

private:
    TForm* getMainForm() const { return mainForm_; }
    bool getTerminated() const { return terminated_; }
    void formCreated(TComponent* instance);

public:
    vcl::ReadOnlyProperty<TApplication, TForm*, &TApplication::getMainForm> MainForm{this};
    vcl::ReadOnlyProperty<TApplication, bool, &TApplication::getTerminated> Terminated{this};

private:
    friend class TForm;
    void forgetForm(TForm* form);  // a form going away stops being the main form
    void handleMessage(bool wait);
    void paintWaiting();
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool exitAfterFirstPaint_ = false;
};

extern TApplication* Application;

// The program's entry, called by the framework's main.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
