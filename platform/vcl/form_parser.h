// form_parser.h: a text form description parsed into objects and property lines, unchecked.
// Needs: the standard library only; private to the form reader (form_reader.cpp).
//
//  [X] `object Name: TClass` ... `end`; one top object, nothing after its `end`.
//  [X] `Prop = value` lines; a value starts on the line of its '='; strings join with +
//      across lines; [sets] of plain names.
//  [X] Objects nested at most kMaxNesting deep (each level is a recursion of the parser), so
//      no text can exhaust the stack; deeper nesting is an error like any other.
//  [ ] `inherited` and `inline` objects, lists ( ), binary data { } and collections < >:
//      refused as unsupported.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/form_lexer.h"

namespace vcl::dfm {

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

// Child objects are refused once read, but they are parsed (and freed) recursively: this many
// levels keep the stack small whatever the text, and are far more than any form nests.
constexpr int kMaxNesting = 64;

// The `object Name: TClass` line; the lexer stands after it.
void parseHeader(Lexer& lexer, Object& object);
// The whole text: its one top object with everything inside; raises ReadError.
std::unique_ptr<Object> parse(std::string_view text);

}  // namespace vcl::dfm
