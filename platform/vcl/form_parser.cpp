// form_parser.cpp: objects and property lines from tokens, by recursive descent.
// Needs: the class registry (which form classes exist).
#include "platform/vcl/form_parser.h"

#include "platform/vcl/registry.h"

namespace vcl::dfm {
namespace {

bool isKeyword(const Token& t, std::string_view word) {
    return t.kind == Token::Kind::Name && sameName(t.text, word);
}
bool isSymbol(const Token& t, char c) {
    return t.kind == Token::Kind::Symbol && t.text.size() == 1 && t.text[0] == c;
}
bool isPlainName(const Token& t) {
    return t.kind == Token::Kind::Name && t.text.find('.') == std::string::npos;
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
                    throw ReadError(plus.line,
                                    "expected a string after '+', not " + describe(piece));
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
                        throw ReadError(
                            member.kind == Token::Kind::End ? lexer.lastLine() : member.line,
                            "expected a set member, not " + describe(member));
                    v.members.push_back(member.text);
                    const Token after = lexer.take();
                    if (isSymbol(after, ']')) return v;
                    if (!isSymbol(after, ','))
                        throw ReadError(
                            after.kind == Token::Kind::End ? lexer.lastLine() : after.line,
                            "expected ',' or ']' in the set, not " + describe(after));
                }
            }
            if (isSymbol(first, '(') || isSymbol(first, '{') || isSymbol(first, '<'))
                throw ReadError(line,
                                "lists, binary data and collections are not supported (property '" +
                                    property + "')");
            break;
        case Token::Kind::End: break;
    }
    throw ReadError(
        line, "unexpected " + describe(first) + " as the value of property '" + property + "'");
}

}  // namespace

void parseHeader(Lexer& lexer, Object& object) {
    const Token word = lexer.take();
    if (isKeyword(word, "inherited") || isKeyword(word, "inline"))
        throw ReadError(word.line, "'" + word.text + "' objects are not supported");
    if (!isKeyword(word, "object"))
        throw ReadError(word.line, "expected 'object', not " + describe(word));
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

namespace {

// The body after the header, up to and including `end`; `depth` is 0 for the top object.
void parseBody(Lexer& lexer, Object& object, int depth) {
    while (true) {
        const Token& next = lexer.peek();
        if (next.kind == Token::Kind::End)
            throw ReadError(lexer.lastLine(), "missing 'end' of object '" + object.name +
                                                  "' (begun on line " +
                                                  std::to_string(object.line) + ")");
        if (isKeyword(next, "end")) {
            lexer.take();
            return;
        }
        if (isKeyword(next, "object") || isKeyword(next, "inherited") ||
            isKeyword(next, "inline")) {
            if (depth + 1 > kMaxNesting)
                throw ReadError(
                    next.line, "objects nested more than " + std::to_string(kMaxNesting) + " deep");
            auto child = std::make_unique<Object>();
            parseHeader(lexer, *child);
            parseBody(lexer, *child, depth + 1);
            object.children.push_back(std::move(child));
            continue;
        }
        if (next.kind != Token::Kind::Name)
            throw ReadError(next.line, "unexpected " + describe(next));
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

}  // namespace

std::unique_ptr<Object> parse(std::string_view text) {
    Lexer lexer(text);
    if (lexer.peek().kind == Token::Kind::End)
        throw ReadError(lexer.line(), "no object in the description");
    auto top = std::make_unique<Object>();
    parseHeader(lexer, *top);
    parseBody(lexer, *top, 0);
    const Token& after = lexer.peek();
    if (after.kind != Token::Kind::End)
        throw ReadError(after.line, "unexpected " + describe(after) + " after the end of object '" +
                                        top->name + "'");
    return top;
}

}  // namespace vcl::dfm
