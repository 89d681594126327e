// form_reader.h: reads a stored form description (the text .dfm) into a form.
// Needs: the form classes and published methods registered with __classid and PUBLISHED_METHOD.
//
//  [X] `object Name: TClass` ... `end`, nested objects, `Prop = value` lines with dotted names.
//  [X] Values: integers (negative, $hex), strings ('it''s', #nn code points, + across lines),
//      identifiers, [sets].
//  [X] Each known property applied to the form in file order; OnCreate/OnPaint/OnResize/
//      OnDestroy bound to the published method of that name of the form's class.
//  [X] Unknown class, property, identifier value or method, nested objects, and malformed text
//      raise Exception("<file> line <n>: <what>").
//  [ ] Lists ( ), binary data { } and collections < >: refused as unsupported.
//
// Names, identifiers and keywords compare case-insensitively, as in Pascal. The whole text is
// checked before any property is applied, so a malformed description changes nothing.
#pragma once

#include <string>
#include <string_view>

#include <vcl.h>

namespace vcl {

// Applies the description `text` (from the file `fileName`, used in messages) to `form`, whose
// class `formClass` names the expected top object class and holds the published methods.
void readFormDescription(TForm& form, const TMetaClass& formClass, std::string_view text,
                         std::string_view fileName);

// The class named by the description's top object; false (with the reason in `error`) when its
// first line is not `object Name: TClass`.
bool describedClass(std::string_view text, std::string_view fileName, std::string& className,
                    std::string& error);

}  // namespace vcl
