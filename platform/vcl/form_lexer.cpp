// form_lexer.cpp: scanning characters into tokens, one token ahead.
// Needs: the standard library only.
#include "platform/vcl/form_lexer.h"

namespace vcl::dfm {
namespace {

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

}  // namespace

const Token& Lexer::peek() {
    if (!peeked_) {
        next_ = scan();
        peeked_ = true;
    }
    return next_;
}
Token Lexer::take() {
    peek();
    peeked_ = false;
    if (next_.kind != Token::Kind::End) lastLine_ = next_.line;
    return next_;
}

char Lexer::at(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
bool Lexer::more() const { return pos_ < text_.size(); }

void Lexer::skipSpace() {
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

Token Lexer::scan() {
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
    if (byte >= 0x21 && byte < 0x7F)
        throw ReadError(line_, std::string("unexpected character '") + c + "'");
    static const char* hex = "0123456789ABCDEF";
    throw ReadError(line_, std::string("unexpected byte 0x") + hex[byte >> 4] + hex[byte & 15]);
}

Token Lexer::scanName(Token& t) {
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

Token Lexer::scanNumber(Token& t) {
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
                (isDigit(at(pos_ + 1)) ||
                 ((at(pos_ + 1) == '-' || at(pos_ + 1) == '+') && isDigit(at(pos_ + 2))))) {
                pos_ += 2;
                while (isDigit(at(pos_))) ++pos_;
            }
            t.kind = Token::Kind::Real;
            t.text = std::string(text_.substr(start, pos_ - start));
            return t;
        }
    }
    if (isLetter(at(pos_)))
        throw ReadError(line_,
                        "unexpected '" + std::string(text_.substr(start, pos_ + 1 - start)) + "'");
    t.kind = Token::Kind::Integer;
    t.text = std::string(text_.substr(start, pos_ - start));
    t.tooBig = tooBig || value > uint64_t{INT64_MAX};
    t.integer =
        t.tooBig ? 0 : (negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
    return t;
}

// Quoted pieces and #codes written next to each other form one string.
Token Lexer::scanString(Token& t) {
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
            if (code >= 0xD800 && code <= 0xDFFF)
                throw ReadError(line_, "character code out of range");
            appendUtf8(t.text, code);
        } else {
            return t;
        }
    }
}

std::string describe(const Token& t) {
    switch (t.kind) {
        case Token::Kind::End: return "the end of the text";
        case Token::Kind::String: return "a string";
        default: return "'" + t.text + "'";
    }
}

}  // namespace vcl::dfm
