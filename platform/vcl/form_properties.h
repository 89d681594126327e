// form_properties.h: the properties a form description may set, checked and applied to a TForm.
// Needs: the published methods registered by PUBLISHED_METHOD; private to the form reader.
//
//  [X] Left Top Width Height ClientWidth ClientHeight, Caption, Color, Font.Charset/Color/
//      Height/Name/Style, OldCreateOrder, PixelsPerInch, TextHeight, OnCreate/OnDestroy/
//      OnPaint/OnResize; names compared as Pascal does (ASCII letters case-insensitive).
//  [X] Colour, charset, font style and boolean identifiers from the tables in the .cpp;
//      integers range-checked per property; events bound to the form class's published method.
//  [X] The top object's class is the form's; a child object, an unknown class, property,
//      value or method raises ReadError with the line.
//  [X] Every line is checked and converted before the first is applied: a bad description
//      leaves the form as it was.
#pragma once

#include <vcl.h>
#include "platform/vcl/form_parser.h"

namespace vcl::dfm {

// Refuses a top object of another class than the form's, and any child object.
void checkClasses(const Object& top, const TMetaClass& formClass);
// The top object's name and properties onto `form`, once all of them have been checked.
void applyProperties(TForm& form, const Object& top, const TMetaClass& formClass);

}  // namespace vcl::dfm
