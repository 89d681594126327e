// form_lexer.h: the tokens of a text form description, and the error every reading step raises.
// Needs: the standard library only; private to the form reader (form_reader.cpp).
//
//  [X] Names (dotted: Font.Style), integers (negative, $hex; beyond 64 bits flagged, not
//      wrapped), reals, strings ('it''s', #nn and #$hh code points joined to the quoted pieces,
//      written as UTF-8), the symbols = : [ ] , + ( ) { } < >.
//  [X] Anything else is "unexpected character 'c'" or "unexpected byte 0xNN", with its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vcl::dfm {

// What is wrong, and on which line (1 = the first); form_reader.cpp turns it into the
// Exception "<file> line <n>: <what>".
class ReadError {
public:
    ReadError(int line, std::string what) : line(line), what(std::move(what)) {}
    int line;
    std::string what;
};

struct Token {
    enum class Kind { End, Name, Integer, Real, String, Symbol };
    Kind kind = Kind::End;
    std::string text;     // the name, the symbol, or the string's bytes
    int64_t integer = 0;  // Integer
    bool tooBig = false;  // Integer beyond 64 bits
    int line = 1;
};

// A token as a message names it: 'Left', a string, the end of the text.
std::string describe(const Token& t);

// Reads tokens on demand, one ahead; raises ReadError on text that is no token.
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    const Token& peek();
    Token take();
    int line() const { return line_; }
    int lastLine() const { return lastLine_; }  // of the last token taken

private:
    char at(size_t i) const;
    bool more() const;
    void skipSpace();
    Token scan();
    Token scanName(Token& t);
    Token scanNumber(Token& t);
    Token scanString(Token& t);

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
    int lastLine_ = 1;
    Token next_;
    bool peeked_ = false;
};

}  // namespace vcl::dfm
