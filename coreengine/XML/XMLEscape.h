#pragma once

#include "coreengine/Templates/String.h"

#include <cstddef>
#include <cstring>

// Hands the text to `write` run by run, with '"', '&', '\'', '<' and '>' replaced by "&quot;",
// "&amp;", "&apos;", "&lt;" and "&gt;"; every other byte is passed on unchanged.
template <typename Write> void WriteEscapedXMLText(const char* text, Write&& write)
{
    const char* run = text;
    for (const char* p = text; *p != 0; ++p)
    {
        const char* entity = nullptr;
        switch (*p)
        {
        case '"':
            entity = "&quot;";
            break;
        case '&':
            entity = "&amp;";
            break;
        case '\'':
            entity = "&apos;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        default:
            continue;
        }
        write(run, static_cast<std::size_t>(p - run));
        write(entity, std::strlen(entity));
        run = p + 1;
    }
    const char* end = run;
    while (*end != 0)
    {
        ++end;
    }
    write(run, static_cast<std::size_t>(end - run));
}

// Appends the escaped text to `out`.
void EscapeXMLText(String& out, const String& text);
