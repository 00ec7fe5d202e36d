#pragma once

#include "coreengine/Templates/String.h"

// The parser's UTF-16 text (a name, an attribute value, a piece of content) as an engine String in
// UTF-8, the encoding the writer puts into files; a lone surrogate becomes U+FFFD. Returns 1.
int XMLTextToString(const char16_t* text, int length, String& out);
