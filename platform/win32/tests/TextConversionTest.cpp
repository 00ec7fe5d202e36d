/*
 * Converts between wide text and UTF-8 in both directions, and checks that input which cannot be
 * converted yields U+FFFD in place of an error.
 */
#include "platform/win32/TextConversion.h"

#include <gtest/gtest.h>

namespace
{

TEST(TextConversion, RoundTripsEveryEncodedLength)
{
    // The characters take 1, 2, 3, 4 and 1 bytes in UTF-8.
    const std::wstring text = L"A\u00e9\u20ac\U0001F600z";
    const std::string utf8 = WideToUtf8(text);
    EXPECT_EQ("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", utf8);
    EXPECT_EQ(text, Utf8ToWide(utf8));
}

TEST(TextConversion, MalformedUtf8BecomesReplacementCharacters)
{
    // A sequence cut off by the end of the text gives one replacement for each leftover byte, the
    // other bad sequences here give one in total, and a valid character after a bad byte is kept.
    const struct
    {
        const char* name;
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"truncated sequence", "ab\xE2\x82", L"ab\uFFFD\uFFFD"},
        {"stray continuation", "\x80x", L"\uFFFDx"},
        {"overlong slash", "\xC0\xAF", L"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD"},
        {"bad lead byte", "\xFF", L"\uFFFD"},
        {"missing continuation", "\xC3(", L"\uFFFD("},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Utf8ToWide(c.bytes)) << c.name;
}

TEST(TextConversion, InvalidWideValuesBecomeReplacementCharacters)
{
    const std::wstring text{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000),
                            static_cast<wchar_t>(-1)};
    EXPECT_EQ("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", WideToUtf8(text));
}

} // namespace
