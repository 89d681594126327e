// form_reader.cpp: a stored form description read into a form, in three passes: parse the
// whole text (form_parser), check and convert every property (form_properties), then apply.
// Errors from any pass become Exception("<file> line <n>: <what>").
// Needs: the class registry and the published methods (registered by PUBLISHED_METHOD).
#include "platform/vcl/form_reader.h"

#include <memory>
#include <string>

#include "platform/vcl/form_lexer.h"
#include "platform/vcl/form_parser.h"
#include "platform/vcl/form_properties.h"

namespace vcl {

void readFormDescription(TForm& form, const TMetaClass& formClass, std::string_view text,
                         std::string_view fileName) {
    try {
        const std::unique_ptr<dfm::Object> top = dfm::parse(text);
        dfm::checkClasses(*top, formClass);
        dfm::applyProperties(form, *top, formClass);
    } catch (const dfm::ReadError& e) {
        throw Exception(std::string(fileName) + " line " + std::to_string(e.line) + ": " + e.what);
    }
}

bool describedClass(std::string_view text, std::string_view fileName, std::string& className,
                    std::string& error) {
    try {
        dfm::Lexer lexer(text);
        dfm::Object object;
        dfm::parseHeader(lexer, object);
        className = object.className;
        return true;
    } catch (const dfm::ReadError& e) {
        error = std::string(fileName) + " line " + std::to_string(e.line) + ": " + e.what;
        return false;
    }
}

}  // namespace vcl
