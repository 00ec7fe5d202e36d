/*
 * Converts UTF-16 to UTF-8 by joining surrogate pairs into code points and encoding each in one to
 * four bytes. Null text or a length of zero or less gives an empty string.
 */
#include "coreengine/XML/XMLText.h"

#include <string>

namespace
{

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80)
    {
        out += static_cast<char>(cp);
    }
    else if (cp < 0x800)
    {
        // U+00E9 becomes 0xC3 0xA9: the top five bits go into the lead byte, the low six into the
        // next.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string XMLTextToUtf8(const char16_t* text, int length)
{
    std::string utf8;
    for (int i = 0; text != nullptr && i < length; ++i)
    {
        char32_t cp = text[i];
        const bool high = cp >= 0xD800 && cp < 0xDC00;
        if (high && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600; the extra step of i
            // skips the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        else if (cp >= 0xD800 && cp < 0xE000)
        {
            cp = 0xFFFD;
        }
        AppendUtf8(utf8, cp);
    }
    return utf8;
}

int XMLTextToString(const char16_t* text, int length, String& out)
{
    out = XMLTextToUtf8(text, length).c_str();
    return 1;
}
