// The other markup: comments, CDATA sections, processing instructions and entity references.

#include "coreengine/XML/XMLCharClass.h"
#include "coreengine/XML/XMLParser.h"

using namespace XMLCharClass;

namespace
{

// Gives -1 for a character that is no digit in the chosen base: 'b' is 11 in hexadecimal but -1 in
// decimal.
int DigitValue(char16_t c, bool hexadecimal)
{
    if (c >= u'0' && c <= u'9')
    {
        return c - u'0';
    }
    if (hexadecimal && c >= u'a' && c <= u'f')
    {
        return c - u'a' + 10;
    }
    if (hexadecimal && c >= u'A' && c <= u'F')
    {
        return c - u'A' + 10;
    }
    return -1;
}

struct NamedEntity
{
    const char* name;
    char32_t ch;
};

constexpr NamedEntity kNamedEntities[] = {
    {"lt", U'<'}, {"gt", U'>'}, {"amp", U'&'}, {"apos", U'\''}, {"quot", U'"'},
};

// The longest entity name; a longer name is unknown.
constexpr int kMaxEntityName = 4;

// Both strings must end at the same place, so neither "am" nor "ampl" matches "amp". The
// comparison is case-sensitive, and ch is left alone when nothing matches.
bool FindNamedEntity(const char* name, char32_t& ch)
{
    for (const NamedEntity& entity : kNamedEntities)
    {
        int i = 0;
        while (entity.name[i] != 0 && entity.name[i] == name[i])
        {
            ++i;
        }
        if (entity.name[i] == 0 && name[i] == 0)
        {
            ch = entity.ch;
            return true;
        }
    }
    return false;
}

} // namespace

// Entered after "<!".
HRESULT CXMLParser::ParseBang()
{
    char16_t c = 0;
    HRESULT hr = ReadInMarkup(c);
    if (hr != S_OK)
    {
        return hr;
    }
    if (c == u'-')
    {
        hr = ReadInMarkup(c);
        if (hr == S_OK && c != u'-')
        {
            hr = ReportError("Expecting '-' after '<!-'");
        }
        return hr == S_OK ? SkipComment() : hr;
    }
    // Only comments and CDATA sections are accepted after "<!", so a document type declaration
    // ends the parse with this error.
    if (c != u'[')
    {
        return ReportError("Expecting '<![CDATA['");
    }
    for (const char16_t* expected = u"CDATA["; *expected != 0; ++expected)
    {
        hr = ReadInMarkup(c);
        if (hr == S_OK && c != *expected)
        {
            hr = ReportError("Expecting '<![CDATA['");
        }
        if (hr != S_OK)
        {
            return hr;
        }
    }
    return ParseCDATA();
}

// A comment ends at "-->" with exactly two dashes before the '>'.
HRESULT CXMLParser::SkipComment()
{
    // The two dashes of the opening "<!--" are not counted, so "<!-->" does not close the comment.
    int dashes = 0;
    for (;;)
    {
        char16_t c = 0;
        if (const HRESULT hr = ReadInMarkup(c); hr != S_OK)
        {
            return hr;
        }
        if (c == u'-')
        {
            // A count of 3 stands for three or more, which keeps "--->" from ending the comment
            // and the counter from growing without limit.
            dashes = dashes < 3 ? dashes + 1 : 3;
            continue;
        }
        if (c == u'>' && dashes == 2)
        {
            return S_OK;
        }
        dashes = 0;
    }
}

// The section ends at the first "]]>"; further ']' just before it belong to the data.
HRESULT CXMLParser::ParseCDATA()
{
    HRESULT hr = Notify([](ISAXCallback& cb) { return cb.OnCDATABegin(); });
    // Counts the ']' held back, at most two, until it is known whether they are data or part of
    // the end mark. For "a]]]>" the third ']' releases one to the data and two stay held, so the
    // '>' ends the section with "a]".
    int brackets = 0;
    while (hr == S_OK)
    {
        char16_t c = 0;
        hr = ReadInMarkup(c);
        if (hr != S_OK)
        {
            return hr;
        }
        if (c == u']')
        {
            if (brackets == 2)
            {
                hr = AppendCDATAUnit(u']');
            }
            else
            {
                ++brackets;
            }
            continue;
        }
        if (c == u'>' && brackets == 2)
        {
            break;
        }
        // The held brackets turned out to be data and must go out before c to keep the order.
        for (; brackets > 0 && hr == S_OK; --brackets)
        {
            hr = AppendCDATAUnit(u']');
        }
        if (hr == S_OK)
        {
            hr = AppendCDATAUnit(c);
        }
    }
    if (hr != S_OK)
    {
        return hr;
    }
    // The last piece goes out even when it is empty, so an empty section still gives one
    // OnCDATAData call with moreFollows = false.
    const int length = m_nTokenLength;
    m_nTokenLength = 0;
    hr = Notify([&](ISAXCallback& cb) { return cb.OnCDATAData(m_token, length, false); });
    return hr != S_OK ? hr : Notify([](ISAXCallback& cb) { return cb.OnCDATAEnd(); });
}

// Flushes only when another unit arrives, so a piece sent from here is never the last. A high
// surrogate that would take the final place starts a new piece instead, which keeps its pair
// together.
HRESULT CXMLParser::AppendCDATAUnit(char16_t unit)
{
    if (m_nTokenLength == kTokenSize || (m_nTokenLength == kTokenSize - 1 && IsHighSurrogate(unit)))
    {
        const int length = m_nTokenLength;
        m_nTokenLength = 0;
        if (const HRESULT hr =
                Notify([&](ISAXCallback& cb) { return cb.OnCDATAData(m_token, length, true); });
            hr != S_OK)
        {
            return hr;
        }
    }
    m_token[m_nTokenLength++] = unit;
    return S_OK;
}

// Entered after "<?"; everything up to the next '>' is skipped.
HRESULT CXMLParser::SkipProcessingInstruction()
{
    // An encoding named in the XML declaration is skipped with the rest; the decoder has already
    // chosen one from the document's first bytes.
    for (;;)
    {
        char16_t c = 0;
        if (const HRESULT hr = ReadInMarkup(c); hr != S_OK)
        {
            return hr;
        }
        if (c == u'>')
        {
            return S_OK;
        }
    }
}

// Entered after '&'; gives the character the reference stands for.
HRESULT CXMLParser::ParseEntity(char32_t& ch)
{
    char16_t c = 0;
    // Only peeks, so that the first letter of a name is still there for ParseNamedEntity to
    // collect.
    if (!Peek(c))
    {
        return StopInMarkup();
    }
    if (IsNameChar(c))
    {
        return ParseNamedEntity(ch);
    }
    Consume(c);
    return c == u'#' ? ParseCharacterReference(ch) : ReportError("Expecting entity name after &");
}

// "&#" and "&#x" references; no digits at all give character 0.
HRESULT CXMLParser::ParseCharacterReference(char32_t& ch)
{
    char16_t c = 0;
    HRESULT hr = ReadInMarkup(c);
    // Only a lower-case 'x' selects hexadecimal; an 'X' is then refused as a decimal digit.
    const bool hexadecimal = c == u'x';
    if (hr == S_OK && hexadecimal)
    {
        hr = ReadInMarkup(c);
    }
    const char32_t base = hexadecimal ? 16 : 10;
    char32_t value = 0;
    // For "&#x41;" the value becomes 4, then 4 * 16 + 1 = 65, which is 'A'.
    while (hr == S_OK && c != u';')
    {
        const int digit = DigitValue(c, hexadecimal);
        if (digit < 0)
        {
            return ReportError(hexadecimal ? "Expected hex digit as part of &#x escape sequence"
                                           : "Expected decimal digit as part of &# escape sequence");
        }
        // Held just above the Unicode range, so that long digit strings cannot wrap around.
        value = value * base + static_cast<char32_t>(digit);
        // From this cap the largest next step is 0x110000 * 16 + 15 = 0x110000F, which fits easily
        // in 32 bits.
        value = value > 0x110000 ? 0x110000 : value;
        hr = ReadInMarkup(c);
    }
    if (hr != S_OK)
    {
        return hr;
    }
    // Half of a surrogate pair is no character by itself. A character above 0xFFFF is written as
    // one reference: "&#x1F600;" passes here, and AppendText splits it into 0xD83D and 0xDE00.
    if (value > 0x10FFFF || IsSurrogate(value))
    {
        return ReportError("Character reference out of range");
    }
    ch = value;
    return S_OK;
}

HRESULT CXMLParser::ParseNamedEntity(char32_t& ch)
{
    // Room for one character more than the longest name, plus the terminating zero. A five-letter
    // name is stored whole and fails in the lookup; a sixth letter is refused in the loop.
    char name[kMaxEntityName + 2] = {};
    int length = 0;
    for (;;)
    {
        char16_t c = 0;
        if (!Peek(c))
        {
            return StopInMarkup();
        }
        // The character that ends the name stays unread, for the check for ';' after the lookup.
        if (!IsNameChar(c))
        {
            break;
        }
        Consume(c);
        // Refusing units from 0x80 up keeps the cast to char below from turning another character
        // into a matching letter.
        if (length > kMaxEntityName || c >= 0x80)
        {
            return ReportError("Unrecognized entity name after & - (should be lt, gt, amp, apos, or quot)");
        }
        name[length++] = static_cast<char>(c);
    }
    if (!FindNamedEntity(name, ch))
    {
        return ReportError("Unrecognized entity name after & - (should be lt, gt, amp, apos, or quot)");
    }
    return ExpectInTag(u';', "Expected terminating ; for entity reference");
}
