#pragma once

// Character classes of the XML reader. The scans look ASCII up in small tables; every character
// from U+0080 up is ordinary text and may appear in names.

namespace XMLCharClass
{

struct Table
{
    unsigned char value[128];
};

enum : unsigned char
{
    TEXT_PLAIN = 0,
    TEXT_WHITE = 1,
    TEXT_STOP = 2 // '<', '&', line breaks and the zero that ends the decoded window
};

constexpr Table MakeTextTable()
{
    Table t{};
    t.value[static_cast<unsigned char>(' ')] = TEXT_WHITE;
    t.value[static_cast<unsigned char>('\t')] = TEXT_WHITE;
    t.value[static_cast<unsigned char>('\n')] = TEXT_STOP;
    t.value[static_cast<unsigned char>('\r')] = TEXT_STOP;
    t.value[static_cast<unsigned char>('<')] = TEXT_STOP;
    t.value[static_cast<unsigned char>('&')] = TEXT_STOP;
    t.value[0] = TEXT_STOP;
    return t;
}

constexpr Table MakeNameTable(bool start)
{
    Table t{};
    for (int c = 'A'; c <= 'Z'; ++c)
    {
        t.value[c] = 1;
        t.value[c - 'A' + 'a'] = 1;
    }
    t.value[static_cast<unsigned char>('_')] = 1;
    t.value[static_cast<unsigned char>(':')] = 1;
    if (!start)
    {
        for (int c = '0'; c <= '9'; ++c)
        {
            t.value[c] = 1;
        }
        t.value[static_cast<unsigned char>('-')] = 1;
        t.value[static_cast<unsigned char>('.')] = 1;
    }
    return t;
}

// Characters that end the fast scan of an attribute value.
constexpr Table MakeValueStopTable()
{
    Table t{};
    const char stops[] = {'"', '\'', '&', '<', '\n', '\r', '\0'};
    for (char c : stops)
    {
        t.value[static_cast<unsigned char>(c)] = 1;
    }
    return t;
}

inline constexpr Table kText = MakeTextTable();
inline constexpr Table kNameStart = MakeNameTable(true);
inline constexpr Table kName = MakeNameTable(false);
inline constexpr Table kValueStop = MakeValueStopTable();

inline unsigned TextClass(char32_t c)
{
    return c < 0x80 ? kText.value[c] : unsigned{TEXT_PLAIN};
}

inline bool IsWhite(char32_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

inline bool IsNameStart(char32_t c)
{
    return c >= 0x80 || kNameStart.value[c] != 0;
}

inline bool IsNameChar(char32_t c)
{
    return c >= 0x80 || kName.value[c] != 0;
}

inline bool IsValueStop(char32_t c)
{
    return c < 0x80 && kValueStop.value[c] != 0;
}

inline bool IsHighSurrogate(char32_t c)
{
    return (c & 0xFC00u) == 0xD800u;
}

inline bool IsSurrogate(char32_t c)
{
    return (c & 0xF800u) == 0xD800u;
}

} // namespace XMLCharClass
