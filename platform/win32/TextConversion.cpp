/*
 * Converts text one code point at a time, with DecodeOne reading UTF-8 and EncodeOne writing it.
 * Bad input never stops a conversion: it yields U+FFFD and the loop goes on.
 */
#include "platform/win32/TextConversion.h"

namespace
{
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes one sequence at text[*pos], advancing *pos past it (or past one bad byte).
char32_t DecodeOne(std::string_view text, size_t* pos)
{
    const auto lead = static_cast<unsigned char>(text[*pos]);
    // The high bits of the lead byte give the length; 0 marks a stray continuation byte or an
    // invalid lead.
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    if (length == 0 || *pos + length > text.size())
    {
        ++*pos;
        return kReplacement;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2 to 4. E2 82 AC
    // gives 2, then 0x82, then 0x20AC.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
    {
        const auto byte = static_cast<unsigned char>(text[*pos + i]);
        if (!IsContinuation(byte))
        {
            // Skips the lead alone, so the byte that broke the sequence is decoded afresh: C3 41
            // gives U+FFFD and then 'A'.
            ++*pos;
            return kReplacement;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    *pos += length;
    // A value that a shorter form could hold is rejected, as with C0 80, which decodes to 0.
    const bool overlong = value < kSmallest[length];
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return overlong || surrogate || value > 0x10FFFF ? kReplacement : value;
}

void EncodeOne(char32_t value, std::string* out)
{
    if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        value = kReplacement;
    if (value < 0x80)
    {
        out->push_back(static_cast<char>(value));
        return;
    }
    const int length = value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
    static constexpr unsigned char kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
    out->push_back(static_cast<char>(kLeadMarks[length] | (value >> (6 * (length - 1)))));
    for (int i = length - 2; i >= 0; --i)
        out->push_back(static_cast<char>(0x80 | ((value >> (6 * i)) & 0x3F)));
}
} // namespace

std::wstring Utf8ToWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size())
        out.push_back(static_cast<wchar_t>(DecodeOne(text, &pos)));
    return out;
}

std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        EncodeOne(static_cast<char32_t>(c), &out);
    return out;
}
