// form_properties.cpp: one rule per property (its kind and how it is applied), the identifier
// tables, and the checks that turn a property line into a value ready to apply.
// Needs: the published methods registered by PUBLISHED_METHOD.
#include "platform/vcl/form_properties.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/vcl/registry.h"

namespace vcl::dfm {
namespace {

struct Named {
    const char* name;
    int value;
};

constexpr Named kColors[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
};

constexpr Named kCharsets[] = {
    {"ANSI_CHARSET", ANSI_CHARSET},
    {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"SYMBOL_CHARSET", SYMBOL_CHARSET},
    {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
    {"HANGEUL_CHARSET", HANGEUL_CHARSET},
    {"GB2312_CHARSET", GB2312_CHARSET},
    {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET},
    {"GREEK_CHARSET", GREEK_CHARSET},
    {"TURKISH_CHARSET", TURKISH_CHARSET},
    {"HEBREW_CHARSET", HEBREW_CHARSET},
    {"ARABIC_CHARSET", ARABIC_CHARSET},
    {"BALTIC_CHARSET", BALTIC_CHARSET},
    {"RUSSIAN_CHARSET", RUSSIAN_CHARSET},
    {"THAI_CHARSET", THAI_CHARSET},
    {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET},
    {"OEM_CHARSET", OEM_CHARSET},
};

constexpr Named kFontStyles[] = {
    {"fsBold", fsBold},
    {"fsItalic", fsItalic},
    {"fsUnderline", fsUnderline},
    {"fsStrikeOut", fsStrikeOut},
};

constexpr Named kBooleans[] = {{"False", 0}, {"True", 1}};

template <size_t N>
const Named* lookUp(const Named (&table)[N], std::string_view name) {
    for (const Named& n : table)
        if (sameName(n.name, name)) return &n;
    return nullptr;
}

enum class Kind { Integer, Size, String, Boolean, Color, Charset, FontStyles, Event };

// A checked value, ready to be applied.
struct Converted {
    int integer = 0;
    std::string text;
    TFontStyles styles;
    TNotifyMethod method = nullptr;
};

struct Rule {
    const char* name;
    Kind kind;
    void (*apply)(TForm& form, const Converted& v);
};

const Rule kRules[] = {
    {"Left", Kind::Integer, [](TForm& f, const Converted& v) { f.Left = v.integer; }},
    {"Top", Kind::Integer, [](TForm& f, const Converted& v) { f.Top = v.integer; }},
    {"Width", Kind::Size, [](TForm& f, const Converted& v) { f.Width = v.integer; }},
    {"Height", Kind::Size, [](TForm& f, const Converted& v) { f.Height = v.integer; }},
    {"ClientWidth", Kind::Size, [](TForm& f, const Converted& v) { f.ClientWidth = v.integer; }},
    {"ClientHeight", Kind::Size, [](TForm& f, const Converted& v) { f.ClientHeight = v.integer; }},
    {"Caption", Kind::String, [](TForm& f, const Converted& v) { f.Caption = AnsiString(v.text); }},
    {"Color", Kind::Color, [](TForm& f, const Converted& v) { f.Color = v.integer; }},
    {"Font.Charset", Kind::Charset,
     [](TForm& f, const Converted& v) { f.Font->Charset = static_cast<TFontCharset>(v.integer); }},
    {"Font.Color", Kind::Color, [](TForm& f, const Converted& v) { f.Font->Color = v.integer; }},
    {"Font.Height", Kind::Integer,
     [](TForm& f, const Converted& v) { f.Font->Height = v.integer; }},
    {"Font.Name", Kind::String,
     [](TForm& f, const Converted& v) { f.Font->Name = AnsiString(v.text); }},
    {"Font.Style", Kind::FontStyles,
     [](TForm& f, const Converted& v) { f.Font->Style = v.styles; }},
    {"OldCreateOrder", Kind::Boolean,
     [](TForm& f, const Converted& v) { f.OldCreateOrder = v.integer != 0; }},
    {"PixelsPerInch", Kind::Integer,
     [](TForm& f, const Converted& v) { f.PixelsPerInch = v.integer; }},
    {"TextHeight", Kind::Integer, [](TForm& f, const Converted& v) { f.TextHeight = v.integer; }},
    {"OnCreate", Kind::Event,
     [](TForm& f, const Converted& v) { f.OnCreate = TNotifyEvent(&f, v.method); }},
    {"OnDestroy", Kind::Event,
     [](TForm& f, const Converted& v) { f.OnDestroy = TNotifyEvent(&f, v.method); }},
    {"OnPaint", Kind::Event,
     [](TForm& f, const Converted& v) { f.OnPaint = TNotifyEvent(&f, v.method); }},
    {"OnResize", Kind::Event,
     [](TForm& f, const Converted& v) { f.OnResize = TNotifyEvent(&f, v.method); }},
};

std::string shown(const Value& v) {
    switch (v.kind) {
        case Value::Kind::String: return "a string";
        case Value::Kind::Set: return "a set";
        default: return "'" + v.text + "'";
    }
}

// Checks one property line against its rule; raises ReadError when the value does not fit.
Converted convert(const Rule& rule, const PropertyLine& p, const TMetaClass& formClass) {
    const Value& v = p.value;
    Converted out;
    auto wrongKind = [&](const char* wanted) {
        return ReadError(p.line, "property '" + p.name + "' wants " + wanted + ", not " + shown(v));
    };
    auto unknownValue = [&](const std::string& name) {
        return ReadError(p.line, "unknown value '" + name + "' for property '" + p.name + "'");
    };
    auto integer = [&](int64_t low, int64_t high, const char* wanted) {
        if (v.kind != Value::Kind::Integer) throw wrongKind(wanted);
        if (v.tooBig || v.integer < low || v.integer > high)
            throw ReadError(p.line,
                            "value " + v.text + " out of range for property '" + p.name + "'");
        return static_cast<int>(v.integer);
    };
    switch (rule.kind) {
        case Kind::Integer: out.integer = integer(INT32_MIN, INT32_MAX, "an integer"); break;
        case Kind::Size: out.integer = integer(0, 65535, "an integer"); break;
        case Kind::String:
            if (v.kind != Value::Kind::String) throw wrongKind("a string");
            out.text = v.text;
            break;
        case Kind::Boolean:
            if (v.kind != Value::Kind::Name) throw wrongKind("True or False");
            if (const Named* b = lookUp(kBooleans, v.text))
                out.integer = b->value;
            else
                throw unknownValue(v.text);
            break;
        case Kind::Color:
            if (v.kind == Value::Kind::Name) {
                if (const Named* c = lookUp(kColors, v.text))
                    out.integer = c->value;
                else
                    throw unknownValue(v.text);
            } else {
                // A colour written as a number: 0x00BBGGRR or a system colour 0x800000nn.
                out.integer = static_cast<int>(
                    static_cast<uint32_t>(integer(INT32_MIN, UINT32_MAX, "a colour")));
            }
            break;
        case Kind::Charset:
            if (v.kind == Value::Kind::Name) {
                if (const Named* c = lookUp(kCharsets, v.text))
                    out.integer = c->value;
                else
                    throw unknownValue(v.text);
            } else {
                out.integer = integer(0, 255, "a charset");
            }
            break;
        case Kind::FontStyles:
            if (v.kind != Value::Kind::Set) throw wrongKind("a set");
            for (const std::string& member : v.members) {
                const Named* s = lookUp(kFontStyles, member);
                if (!s) throw unknownValue(member);
                out.styles << static_cast<TFontStyle>(s->value);
            }
            break;
        case Kind::Event:
            if (v.kind != Value::Kind::Name || v.text.find('.') != std::string::npos)
                throw wrongKind("a method name");
            out.method = formClass.MethodAddress(v.text);
            if (!out.method)
                throw ReadError(p.line, "unknown method '" + v.text + "' for " + rule.name +
                                            " (class " + formClass.ClassName().str() +
                                            " publishes no method of that name)");
            break;
    }
    return out;
}

void checkClass(const Object& object, const TMetaClass& formClass, bool top) {
    if (top) {
        if (sameName(object.className, formClass.ClassName().str())) return;
        if (findMetaClass(object.className))
            throw ReadError(object.line, "object of class '" + object.className +
                                             "', but the form being made is a " +
                                             formClass.ClassName().str());
    } else if (findMetaClass(object.className)) {
        throw ReadError(object.line, "child objects are not supported (" + object.name + ": " +
                                         object.className + ")");
    }
    throw ReadError(object.line, "unknown class '" + object.className + "'");
}

}  // namespace

void checkClasses(const Object& top, const TMetaClass& formClass) {
    checkClass(top, formClass, true);
    if (!top.children.empty()) checkClass(*top.children.front(), formClass, false);
}

void applyProperties(TForm& form, const Object& top, const TMetaClass& formClass) {
    std::vector<std::pair<const Rule*, Converted>> changes;
    for (const PropertyLine& p : top.properties) {
        const Rule* rule = nullptr;
        for (const Rule& r : kRules)
            if (sameName(r.name, p.name)) rule = &r;
        if (!rule) throw ReadError(p.line, "unknown property '" + p.name + "'");
        changes.emplace_back(rule, convert(*rule, p, formClass));
    }

    form.Name = AnsiString(top.name);
    for (const auto& [rule, value] : changes) rule->apply(form, value);
}

}  // namespace vcl::dfm
