#pragma once

#include "coreengine/Templates/String.h"

#include <string>

// The parser's UTF-16 text (a name, an attribute value, a piece of content) in UTF-8, the encoding
// the writer puts into files; a lone surrogate becomes U+FFFD.
std::string XMLTextToUtf8(const char16_t* text, int length);

// The same as an engine String (which ends at the first NUL character). Returns 1.
int XMLTextToString(const char16_t* text, int length, String& out);
