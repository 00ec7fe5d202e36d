/*
 * Rewrites the encoding named in the XML declaration, then decodes the text one code point at a
 * time and re-encodes each as little-endian UTF-16 behind a byte-order mark. DecodeOne moves the
 * shared position only when it succeeds, so after a failure it still marks the start of the bad
 * sequence for the message. The result is gathered in a local string and handed over at the end,
 * which leaves the caller's output alone when the input is refused.
 */
#include "tools/stringbank/XmlToUtf16.h"

#include <cstdint>

namespace stringbank
{
namespace
{

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct TDecodeState
{
    // A view, so the string behind it must outlive the state.
    std::string_view text;
    std::size_t pos = 0;
    std::size_t lineStart = 0;
    int line = 1;
};

// Length of the sequence a lead byte starts, with the smallest value it may encode; 0 for a byte
// that cannot start one.
int SequenceLength(unsigned char lead, char32_t& minimum)
{
    if (lead < 0x80)
    {
        minimum = 0;
        return 1;
    }
    // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        minimum = 0x80;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF)
    {
        minimum = 0x800;
        return 3;
    }
    // Leads from F5 up would encode values beyond U+10FFFF.
    if (lead >= 0xF0 && lead <= 0xF4)
    {
        minimum = 0x10000;
        return 4;
    }
    return 0;
}

// Needs pos to be inside the text, since the lead byte is read without a check.
bool DecodeOne(TDecodeState& state, char32_t& cp)
{
    const auto lead = static_cast<unsigned char>(state.text[state.pos]);
    char32_t minimum = 0;
    const int length = SequenceLength(lead, minimum);
    if (length == 0 || state.pos + static_cast<std::size_t>(length) > state.text.size())
        return false;
    // The mask keeps the lead's payload bits: for length 3 it is 0x0F, so E3 82 B8 starts as 3,
    // becomes 0xC2 and ends as 0x30B8.
    cp = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
    for (int i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(state.text[state.pos + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (next & 0x3F);
    }
    // The minimum catches longer overlong forms that the lead byte cannot reveal: E0 80 AF decodes
    // to 0x2F, below 0x800.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    state.pos += static_cast<std::size_t>(length);
    return true;
}

void AppendUnit(std::string& out, std::uint16_t unit)
{
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

void AppendCodePoint(std::string& out, char32_t cp)
{
    if (cp < 0x10000)
    {
        AppendUnit(out, static_cast<std::uint16_t>(cp));
        return;
    }
    // Twenty bits are left to split into a surrogate pair: U+1F600 gives offset 0xF600, so D83D
    // then DE00.
    const char32_t offset = cp - 0x10000;
    AppendUnit(out, static_cast<std::uint16_t>(0xD800 + (offset >> 10)));
    AppendUnit(out, static_cast<std::uint16_t>(0xDC00 + (offset & 0x3FF)));
}

// The declaration's encoding value as [start, end) in the text, when there is one.
bool FindDeclaredEncoding(std::string_view text, std::size_t& start, std::size_t& end)
{
    if (text.substr(0, 5) != "<?xml")
        return false;
    const std::size_t close = text.find("?>");
    // A match past the closing "?>" belongs to the document's content and must stay as it is.
    const std::size_t name = text.find("encoding", 5);
    if (close == std::string_view::npos || name == std::string_view::npos || name > close)
        return false;
    const std::size_t quote = text.find_first_of("\"'", name);
    if (quote == std::string_view::npos || quote > close)
        return false;
    end = text.find(text[quote], quote + 1);
    start = quote + 1;
    return end != std::string_view::npos && end < close;
}

std::string DeclaringUtf16(std::string_view text)
{
    std::size_t start = 0;
    std::size_t end = 0;
    if (!FindDeclaredEncoding(text, start, end))
        return std::string(text);
    std::string result(text.substr(0, start));
    result += "UTF-16";
    result += text.substr(end);
    return result;
}

} // namespace

bool ConvertXmlToUtf16(std::string_view utf8, std::string& utf16, std::string& error)
{
    // Left in place, the mark would hide "<?xml" from the declaration search and come out as a
    // second U+FEFF.
    if (utf8.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        utf8.remove_prefix(kUtf8ByteOrderMark.size());
    const std::string source = DeclaringUtf16(utf8);
    std::string out;
    // An upper bound: an ASCII byte grows to two, longer sequences never more than that per byte,
    // and the mark adds two.
    out.reserve(source.size() * 2 + 2);
    AppendUnit(out, 0xFEFF);
    TDecodeState state{source};
    while (state.pos < source.size())
    {
        char32_t cp = 0;
        if (!DecodeOne(state, cp))
        {
            error = "invalid UTF-8 at line " + std::to_string(state.line) + ", byte " +
                    std::to_string(state.pos - state.lineStart + 1) + " of the line";
            return false;
        }
        if (cp == U'\n')
        {
            // DecodeOne has already stepped past the newline, so pos is the first byte of the next
            // line.
            ++state.line;
            state.lineStart = state.pos;
        }
        AppendCodePoint(out, cp);
    }
    utf16 = std::move(out);
    return true;
}

} // namespace stringbank
