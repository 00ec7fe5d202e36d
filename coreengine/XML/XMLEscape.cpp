/*
 * Appends escaped text to an engine string by building the result in a std::string, null contents
 * counting as empty.
 */
#include "coreengine/XML/XMLEscape.h"

#include <string>

void EscapeXMLText(String& out, const String& text)
{
    std::string escaped(out.c_str() == nullptr ? "" : out.c_str());
    WriteEscapedXMLText(text.c_str() == nullptr ? "" : text.c_str(),
                        [&](const char* data, std::size_t length) { escaped.append(data, length); });
    out = escaped.c_str();
}
