// registry.h: the framework's lookups of classes and stored descriptions.
// Needs: nothing beyond the framework.
#pragma once

#include <string>
#include <string_view>

#include <vcl.h>

namespace vcl {

// Pascal's name comparison: ASCII letters case-insensitive.
bool sameName(std::string_view a, std::string_view b);

// The registered class of that name, or null.
const TMetaClass* findMetaClass(std::string_view name);

struct FormDescription {
    std::string fileName;
    const std::string* text = nullptr;
};
// The one stored description whose top object is of class `className`; raises Exception when
// there is none or more than one.
FormDescription findFormDescription(std::string_view className);

// Registers a description at run time, in place of an earlier one of the same file name
// (tests; programs use vcl_embed_form).
void registerFormDescription(const std::string& fileName, const std::string& text);

}  // namespace vcl
