// form_reader.cpp: the text form description: tokens, objects and properties, applied to a TForm.
// Needs: form_reader.h, registry.h (class lookups, name comparison).
//
//  [X] Tokens: names (dotted), integers (negative, $hex), reals, strings ('', #nn, #$hh),
//      symbols; anything else is "unexpected character".
//  [X] One top object of the form's class, `end`-terminated; nothing after it.
//  [X] Objects nested at most kMaxNesting deep (each level is a recursion of the parser), so
//      no text can exhaust the stack; deeper nesting is an error like any other.
//  [X] A value starts on the line of its '='; strings join with + across lines.
//  [X] Three passes: parse everything, check and convert every property, then apply: a bad
//      description leaves the form as it was.
//  [X] Messages: "<file> line <n>: <what>".
#include "form_reader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "registry.h"

namespace vcl {
namespace {

// ---------------------------------------------------------------------------------------------
// Tokens

struct Token {
    enum class Kind { End, Name, Integer, Real, String, Symbol };
    Kind kind = Kind::End;
    std::string text;     // the name, the symbol, or the string's bytes
    int64_t integer = 0;  // Integer
    bool tooBig = false;  // Integer beyond 64 bits
    int line = 1;
};

class ReadError {
public:
    ReadError(int line, std::string what) : line(line), what(std::move(what)) {}
    int line;
    std::string what;
};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    const Token& peek() {
        if (!peeked_) {
            next_ = scan();
            peeked_ = true;
        }
        return next_;
    }
    Token take() {
        peek();
        peeked_ = false;
        if (next_.kind != Token::Kind::End) lastLine_ = next_.line;
        return next_;
    }
    int line() const { return line_; }
    int lastLine() const { return lastLine_; }  // of the last token taken

private:
    char at(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
    bool more() const { return pos_ < text_.size(); }

    void skipSpace() {
        while (more()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
                break;
            }
            ++pos_;
        }
    }

    Token scan() {
        skipSpace();
        Token t;
        t.line = line_;
        if (!more()) return t;
        const char c = text_[pos_];
        if (isLetter(c)) return scanName(t);
        if (isDigit(c) || c == '$' || (c == '-' && (isDigit(at(pos_ + 1)) || at(pos_ + 1) == '$')))
            return scanNumber(t);
        if (c == '\'' || c == '#') return scanString(t);
        if (std::string_view("=:[],+(){}<>").find(c) != std::string_view::npos) {
            t.kind = Token::Kind::Symbol;
            t.text = std::string(1, c);
            ++pos_;
            return t;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x21 && byte < 0x7F) throw ReadError(line_, std::string("unexpected character '") + c + "'");
        static const char* hex = "0123456789ABCDEF";
        throw ReadError(line_, std::string("unexpected byte 0x") + hex[byte >> 4] + hex[byte & 15]);
    }

    Token scanName(Token& t) {
        t.kind = Token::Kind::Name;
        const size_t start = pos_;
        while (true) {
            while (isLetter(at(pos_)) || isDigit(at(pos_))) ++pos_;
            if (at(pos_) == '.' && isLetter(at(pos_ + 1))) {
                ++pos_;
                continue;
            }
            break;
        }
        t.text = std::string(text_.substr(start, pos_ - start));
        return t;
    }

    Token scanNumber(Token& t) {
        const size_t start = pos_;
        const bool negative = at(pos_) == '-';
        if (negative) ++pos_;
        uint64_t value = 0;
        bool tooBig = false;
        auto accumulate = [&](uint64_t base, int digit) {
            if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / base) tooBig = true;
            value = value * base + static_cast<uint64_t>(digit);
        };
        if (at(pos_) == '$') {
            ++pos_;
            if (hexValue(at(pos_)) < 0) throw ReadError(line_, "'$' without hexadecimal digits");
            while (hexValue(at(pos_)) >= 0) accumulate(16, hexValue(text_[pos_++]));
        } else {
            while (isDigit(at(pos_))) accumulate(10, text_[pos_++] - '0');
            if (at(pos_) == '.' && isDigit(at(pos_ + 1))) {
                ++pos_;
                while (isDigit(at(pos_))) ++pos_;
                if ((at(pos_) == 'e' || at(pos_) == 'E') &&
                    (isDigit(at(pos_ + 1)) || ((at(pos_ + 1) == '-' || at(pos_ + 1) == '+') && isDigit(at(pos_ + 2))))) {
                    pos_ += 2;
                    while (isDigit(at(pos_))) ++pos_;
                }
                t.kind = Token::Kind::Real;
                t.text = std::string(text_.substr(start, pos_ - start));
                return t;
            }
        }
        if (isLetter(at(pos_)))
            throw ReadError(line_, "unexpected '" + std::string(text_.substr(start, pos_ + 1 - start)) + "'");
        t.kind = Token::Kind::Integer;
        t.text = std::string(text_.substr(start, pos_ - start));
        t.tooBig = tooBig || value > uint64_t{INT64_MAX};
        t.integer = t.tooBig ? 0 : (negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
        return t;
    }

    // Quoted pieces and #codes written next to each other form one string.
    Token scanString(Token& t) {
        t.kind = Token::Kind::String;
        while (true) {
            if (at(pos_) == '\'') {
                ++pos_;
                while (true) {
                    if (!more() || text_[pos_] == '\n' || text_[pos_] == '\r')
                        throw ReadError(t.line, "unterminated string");
                    if (text_[pos_] == '\'') {
                        if (at(pos_ + 1) == '\'') {
                            t.text += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    t.text += text_[pos_++];
                }
            } else if (at(pos_) == '#') {
                ++pos_;
                uint32_t code = 0;
                bool any = false;
                if (at(pos_) == '$') {
                    ++pos_;
                    while (hexValue(at(pos_)) >= 0) {
                        code = code * 16 + static_cast<uint32_t>(hexValue(text_[pos_++]));
                        if (code > 0x10FFFF) throw ReadError(line_, "character code out of range");
                        any = true;
                    }
                } else {
                    while (isDigit(at(pos_))) {
                        code = code * 10 + static_cast<uint32_t>(text_[pos_++] - '0');
                        if (code > 0x10FFFF) throw ReadError(line_, "character code out of range");
                        any = true;
                    }
                }
                if (!any) throw ReadError(line_, "'#' without a character code");
                if (code >= 0xD800 && code <= 0xDFFF) throw ReadError(line_, "character code out of range");
                appendUtf8(t.text, code);
            } else {
                return t;
            }
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
    int lastLine_ = 1;
    Token next_;
    bool peeked_ = false;
};

std::string describe(const Token& t) {
    switch (t.kind) {
        case Token::Kind::End: return "the end of the text";
        case Token::Kind::String: return "a string";
        default: return "'" + t.text + "'";
    }
}

// ---------------------------------------------------------------------------------------------
// Objects

struct Value {
    enum class Kind { Integer, Real, String, Name, Set };
    Kind kind = Kind::Integer;
    int64_t integer = 0;
    bool tooBig = false;
    std::string text;  // the source text of a number, a string's bytes, or a name
    std::vector<std::string> members;
};

struct PropertyLine {
    std::string name;
    Value value;
    int line = 0;
};

struct Object {
    std::string name;
    std::string className;
    int line = 0;
    std::vector<PropertyLine> properties;
    std::vector<std::unique_ptr<Object>> children;
};

bool isKeyword(const Token& t, std::string_view word) { return t.kind == Token::Kind::Name && sameName(t.text, word); }
bool isSymbol(const Token& t, char c) { return t.kind == Token::Kind::Symbol && t.text.size() == 1 && t.text[0] == c; }
bool isPlainName(const Token& t) { return t.kind == Token::Kind::Name && t.text.find('.') == std::string::npos; }

// The `object Name: TClass` line; the lexer stands after it.
void parseHeader(Lexer& lexer, Object& object) {
    const Token word = lexer.take();
    if (isKeyword(word, "inherited") || isKeyword(word, "inline"))
        throw ReadError(word.line, "'" + word.text + "' objects are not supported");
    if (!isKeyword(word, "object")) throw ReadError(word.line, "expected 'object', not " + describe(word));
    object.line = word.line;
    const Token name = lexer.take();
    if (!isPlainName(name) || name.line != word.line)
        throw ReadError(word.line, "expected the object's name after 'object'");
    const Token colon = lexer.take();
    if (!isSymbol(colon, ':') || colon.line != word.line)
        throw ReadError(word.line, "expected ':' after the object's name '" + name.text + "'");
    const Token cls = lexer.take();
    if (!isPlainName(cls) || cls.line != word.line)
        throw ReadError(word.line, "expected the class after '" + name.text + ":'");
    object.name = name.text;
    object.className = cls.text;
}

Value parseValue(Lexer& lexer, const std::string& property, int line) {
    const Token first = lexer.take();
    if (first.kind == Token::Kind::End || first.line != line)
        throw ReadError(line, "missing value of property '" + property + "'");
    Value v;
    switch (first.kind) {
        case Token::Kind::Integer:
            v.kind = Value::Kind::Integer;
            v.integer = first.integer;
            v.tooBig = first.tooBig;
            v.text = first.text;
            return v;
        case Token::Kind::Real:
            v.kind = Value::Kind::Real;
            v.text = first.text;
            return v;
        case Token::Kind::Name:
            v.kind = Value::Kind::Name;
            v.text = first.text;
            return v;
        case Token::Kind::String:
            v.kind = Value::Kind::String;
            v.text = first.text;
            while (isSymbol(lexer.peek(), '+')) {
                const Token plus = lexer.take();
                const Token piece = lexer.take();
                if (piece.kind != Token::Kind::String)
                    throw ReadError(plus.line, "expected a string after '+', not " + describe(piece));
                v.text += piece.text;
            }
            return v;
        case Token::Kind::Symbol:
            if (isSymbol(first, '[')) {
                v.kind = Value::Kind::Set;
                if (isSymbol(lexer.peek(), ']')) {
                    lexer.take();
                    return v;
                }
                while (true) {
                    const Token member = lexer.take();
                    if (!isPlainName(member))
                        throw ReadError(member.kind == Token::Kind::End ? lexer.lastLine() : member.line,
                                        "expected a set member, not " + describe(member));
                    v.members.push_back(member.text);
                    const Token after = lexer.take();
                    if (isSymbol(after, ']')) return v;
                    if (!isSymbol(after, ','))
                        throw ReadError(after.kind == Token::Kind::End ? lexer.lastLine() : after.line,
                                        "expected ',' or ']' in the set, not " + describe(after));
                }
            }
            if (isSymbol(first, '(') || isSymbol(first, '{') || isSymbol(first, '<'))
                throw ReadError(line, "lists, binary data and collections are not supported (property '" +
                                          property + "')");
            break;
        case Token::Kind::End:
            break;
    }
    throw ReadError(line, "unexpected " + describe(first) + " as the value of property '" + property + "'");
}

// Child objects are refused once read, but they are parsed (and freed) recursively: this many
// levels keep the stack small whatever the text, and are far more than any form nests.
constexpr int kMaxNesting = 64;

// The body after the header, up to and including `end`; `depth` is 0 for the top object.
void parseBody(Lexer& lexer, Object& object, int depth) {
    while (true) {
        const Token& next = lexer.peek();
        if (next.kind == Token::Kind::End)
            throw ReadError(lexer.lastLine(), "missing 'end' of object '" + object.name + "' (begun on line " +
                                              std::to_string(object.line) + ")");
        if (isKeyword(next, "end")) {
            lexer.take();
            return;
        }
        if (isKeyword(next, "object") || isKeyword(next, "inherited") || isKeyword(next, "inline")) {
            if (depth + 1 > kMaxNesting)
                throw ReadError(next.line, "objects nested more than " + std::to_string(kMaxNesting) + " deep");
            auto child = std::make_unique<Object>();
            parseHeader(lexer, *child);
            parseBody(lexer, *child, depth + 1);
            object.children.push_back(std::move(child));
            continue;
        }
        if (next.kind != Token::Kind::Name) throw ReadError(next.line, "unexpected " + describe(next));
        const Token name = lexer.take();
        const Token equals = lexer.take();
        if (!isSymbol(equals, '=') || equals.line != name.line)
            throw ReadError(name.line, "expected '=' after '" + name.text + "'");
        PropertyLine p;
        p.name = name.text;
        p.line = name.line;
        p.value = parseValue(lexer, name.text, name.line);
        object.properties.push_back(std::move(p));
    }
}

std::unique_ptr<Object> parse(std::string_view text) {
    Lexer lexer(text);
    if (lexer.peek().kind == Token::Kind::End) throw ReadError(lexer.line(), "no object in the description");
    auto top = std::make_unique<Object>();
    parseHeader(lexer, *top);
    parseBody(lexer, *top, 0);
    const Token& after = lexer.peek();
    if (after.kind != Token::Kind::End)
        throw ReadError(after.line, "unexpected " + describe(after) + " after the end of object '" + top->name + "'");
    return top;
}

// ---------------------------------------------------------------------------------------------
// Properties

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
    {"Font.Height", Kind::Integer, [](TForm& f, const Converted& v) { f.Font->Height = v.integer; }},
    {"Font.Name", Kind::String, [](TForm& f, const Converted& v) { f.Font->Name = AnsiString(v.text); }},
    {"Font.Style", Kind::FontStyles, [](TForm& f, const Converted& v) { f.Font->Style = v.styles; }},
    {"OldCreateOrder", Kind::Boolean, [](TForm& f, const Converted& v) { f.OldCreateOrder = v.integer != 0; }},
    {"PixelsPerInch", Kind::Integer, [](TForm& f, const Converted& v) { f.PixelsPerInch = v.integer; }},
    {"TextHeight", Kind::Integer, [](TForm& f, const Converted& v) { f.TextHeight = v.integer; }},
    {"OnCreate", Kind::Event, [](TForm& f, const Converted& v) { f.OnCreate = TNotifyEvent(&f, v.method); }},
    {"OnDestroy", Kind::Event, [](TForm& f, const Converted& v) { f.OnDestroy = TNotifyEvent(&f, v.method); }},
    {"OnPaint", Kind::Event, [](TForm& f, const Converted& v) { f.OnPaint = TNotifyEvent(&f, v.method); }},
    {"OnResize", Kind::Event, [](TForm& f, const Converted& v) { f.OnResize = TNotifyEvent(&f, v.method); }},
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
            throw ReadError(p.line, "value " + v.text + " out of range for property '" + p.name + "'");
        return static_cast<int>(v.integer);
    };
    switch (rule.kind) {
        case Kind::Integer:
            out.integer = integer(INT32_MIN, INT32_MAX, "an integer");
            break;
        case Kind::Size:
            out.integer = integer(0, 65535, "an integer");
            break;
        case Kind::String:
            if (v.kind != Value::Kind::String) throw wrongKind("a string");
            out.text = v.text;
            break;
        case Kind::Boolean:
            if (v.kind != Value::Kind::Name) throw wrongKind("True or False");
            if (const Named* b = lookUp(kBooleans, v.text)) out.integer = b->value;
            else throw unknownValue(v.text);
            break;
        case Kind::Color:
            if (v.kind == Value::Kind::Name) {
                if (const Named* c = lookUp(kColors, v.text)) out.integer = c->value;
                else throw unknownValue(v.text);
            } else {
                // A colour written as a number: 0x00BBGGRR or a system colour 0x800000nn.
                out.integer = static_cast<int>(static_cast<uint32_t>(integer(INT32_MIN, UINT32_MAX, "a colour")));
            }
            break;
        case Kind::Charset:
            if (v.kind == Value::Kind::Name) {
                if (const Named* c = lookUp(kCharsets, v.text)) out.integer = c->value;
                else throw unknownValue(v.text);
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
            if (v.kind != Value::Kind::Name || v.text.find('.') != std::string::npos) throw wrongKind("a method name");
            out.method = formClass.MethodAddress(v.text);
            if (!out.method)
                throw ReadError(p.line, "unknown method '" + v.text + "' for " + rule.name + " (class " +
                                            formClass.ClassName().str() + " publishes no method of that name)");
            break;
    }
    return out;
}

void checkClass(const Object& object, const TMetaClass& formClass, bool top) {
    if (top) {
        if (sameName(object.className, formClass.ClassName().str())) return;
        if (findMetaClass(object.className))
            throw ReadError(object.line, "object of class '" + object.className + "', but the form being made is a " +
                                             formClass.ClassName().str());
    } else if (findMetaClass(object.className)) {
        throw ReadError(object.line, "child objects are not supported (" + object.name + ": " + object.className + ")");
    }
    throw ReadError(object.line, "unknown class '" + object.className + "'");
}

}  // namespace

void readFormDescription(TForm& form, const TMetaClass& formClass, std::string_view text,
                         std::string_view fileName) {
    try {
        const std::unique_ptr<Object> top = parse(text);
        checkClass(*top, formClass, true);
        if (!top->children.empty()) checkClass(*top->children.front(), formClass, false);

        std::vector<std::pair<const Rule*, Converted>> changes;
        for (const PropertyLine& p : top->properties) {
            const Rule* rule = nullptr;
            for (const Rule& r : kRules)
                if (sameName(r.name, p.name)) rule = &r;
            if (!rule) throw ReadError(p.line, "unknown property '" + p.name + "'");
            changes.emplace_back(rule, convert(*rule, p, formClass));
        }

        form.Name = AnsiString(top->name);
        for (const auto& [rule, value] : changes) rule->apply(form, value);
    } catch (const ReadError& e) {
        throw Exception(std::string(fileName) + " line " + std::to_string(e.line) + ": " + e.what);
    }
}

bool describedClass(std::string_view text, std::string_view fileName, std::string& className, std::string& error) {
    try {
        Lexer lexer(text);
        Object object;
        parseHeader(lexer, object);
        className = object.className;
        return true;
    } catch (const ReadError& e) {
        error = std::string(fileName) + " line " + std::to_string(e.line) + ": " + e.what;
        return false;
    }
}

}  // namespace vcl
