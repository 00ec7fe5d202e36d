/*
 * Turns the UTF-8 literals of the tests into UTF-16 units and then into bytes of a chosen order.
 * The decoding is done here by hand, so the parser's own decoding is tested against separate code.
 * Input is taken to be well-formed UTF-8, and a sequence cut off at the end of the text throws.
 */
#include "coreengine/tests/XML/XMLTestText.h"

#include <stdexcept>

namespace xmltest
{

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > text.size())
        {
            throw std::invalid_argument("truncated UTF-8 in test text");
        }
        char32_t cp = length == 1   ? lead
                      : length == 2 ? lead & 0x1Fu
                      : length == 3 ? lead & 0x0Fu
                                    : lead & 0x07u;
        for (std::size_t k = 1; k < length; ++k)
        {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            // Above 0xFFFF a character becomes two units: 0x1F600 less 0x10000 is 0xF600, which
            // gives 0xD83D and 0xDE00.
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else
        {
            out += static_cast<char16_t>(cp);
        }
        i += length;
    }
    return out;
}

std::string EncodeUtf16(const std::string& utf8, ByteOrder order, bool withBom)
{
    std::u16string units = Utf8ToUtf16(utf8);
    if (withBom)
    {
        // The mark is added as a unit before the split into bytes, so it follows the chosen order:
        // FF FE for little, FE FF for big.
        units.insert(units.begin(), u'\xFEFF');
    }
    std::string bytes;
    for (const char16_t unit : units)
    {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += order == ByteOrder::Little ? low : high;
        bytes += order == ByteOrder::Little ? high : low;
    }
    return bytes;
}

} // namespace xmltest
