// Start and end tags: names, attributes and their values.

#include "coreengine/XML/XMLCharClass.h"
#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLScan.h"

using namespace XMLCharClass;

// Entered after '<'; the token buffer is empty.
HRESULT CXMLParser::ParseTag()
{
    char16_t c = 0;
    if (const HRESULT hr = ReadInMarkup(c); hr != S_OK)
    {
        return hr;
    }
    switch (c)
    {
    case u'!':
        return ParseBang();
    case u'/':
        return ParseEndTag();
    case u'?':
        return SkipProcessingInstruction();
    default:
        return ParseStartTag(c);
    }
}

// Names and values are packed back to back in the token buffer, and the callback gets pointers
// with lengths into it. The steps here only append, so entries already stored in m_attributes stay
// intact until the tag is finished.
HRESULT CXMLParser::ParseStartTag(char16_t first)
{
    int nameStart = 0;
    int nameLength = 0;
    HRESULT hr = ReadName(first, nameStart, nameLength);
    const char16_t* const name = m_token + nameStart;
    int count = 0;
    while (hr == S_OK)
    {
        // The fast form is tried first for each attribute. At kMaxAttributes it is skipped, so the
        // index stays inside m_attributes; the general path below still accepts '>' or '/', so an
        // element with exactly the maximum number is valid.
        if (count < kMaxAttributes && TryFastAttribute(count))
        {
            ++count;
            continue;
        }
        char16_t c = 0;
        hr = SkipWhiteInTag();
        if (hr == S_OK)
        {
            hr = ReadInMarkup(c);
        }
        if (hr != S_OK)
        {
            break;
        }
        if (c == u'>')
        {
            // The name is copied to the open-element stack because the token buffer starts empty
            // again for the next tag, while the end tag must still be compared with this name.
            OpenElement(name, nameLength);
            return Notify([&](ISAXCallback& cb)
                          { return cb.OnElementBegin(name, nameLength, m_attributes, count); });
        }
        if (c == u'/')
        {
            hr = ExpectInTag(u'>', "Expecting '>' after '/' in element tag");
            // An empty element such as `<a/>` never goes onto the stack, so the flag OpenElement
            // would set has to be set here, or a file holding just this element would count as
            // having none.
            m_bSawElement = true;
            if (hr == S_OK)
            {
                hr = Notify([&](ISAXCallback& cb)
                            { return cb.OnElementBegin(name, nameLength, m_attributes, count); });
            }
            // The end is announced just when the begin callback returned S_OK; a callback that
            // stops the parse at the begin gets no end for it.
            if (hr == S_OK)
            {
                hr = Notify([&](ISAXCallback& cb) { return cb.OnElementEnd(name, nameLength); });
            }
            return hr;
        }
        if (count == kMaxAttributes)
        {
            return ReportError("Elements may not have more than %d attributes", kMaxAttributes);
        }
        hr = ParseAttribute(c, count);
        ++count;
    }
    return hr;
}

// Takes the common form ` name="value"` (spaces or tabs before it, nothing around '=', no entity or
// line break in the value, all of it inside the decoded window) in one pass. Anything else leaves
// the parser untouched for the general path, which also reports every error.
bool CXMLParser::TryFastAttribute(int index)
{
    const char16_t* p = m_pRead;
    while (*p == u' ' || *p == u'\t')
    {
        ++p;
    }
    if (!IsNameStart(*p))
    {
        return false;
    }
    // Units are written behind m_nTokenLength without moving it, so after a false return the
    // general path simply overwrites them.
    char16_t* out = m_token + m_nTokenLength;
    char16_t* const outEnd = m_token + kTokenSize;
    char16_t* const name = out;
    while (out != outEnd && IsNameChar(*p))
    {
        *out++ = *p++;
    }
    // p[1] stays inside the window's padding even when p is at its terminating zero.
    const char16_t quote = p[1];
    if (*p != u'=' || (quote != u'"' && quote != u'\''))
    {
        return false;
    }
    const int nameLength = static_cast<int>(out - name);
    p += 2;
    char16_t* const value = out;
    while (out != outEnd && !IsValueStop(*p))
    {
        *out++ = *p++;
    }
    // The value stopped at something other than its own closing mark, for example an entity, or
    // the zero at the end of the window. Nothing has been committed yet, so the general path
    // rereads the attribute from m_pRead.
    if (*p != quote)
    {
        return false;
    }
    ++p;
    // The commit point. With 4 units in the buffer, ` id="7"` stores the name at 4 with length 2
    // and the value at 6 with length 1, moves the read position and column by 7, and leaves the
    // token length at 7.
    m_attributes[index] = {name, nameLength, value, static_cast<int>(out - value)};
    m_nColumn += static_cast<int>(p - m_pRead);
    m_pRead = p;
    m_nTokenLength = static_cast<int>(out - m_token);
    return true;
}

// The general path: white space may stand on both sides of '=', and the parts may span several
// windows. Positions are kept as offsets into m_token, and the entry is stored after every step
// has succeeded.
HRESULT CXMLParser::ParseAttribute(char16_t first, int index)
{
    int nameStart = 0;
    int nameLength = 0;
    int valueStart = 0;
    int valueLength = 0;
    HRESULT hr = ReadName(first, nameStart, nameLength);
    if (hr == S_OK)
    {
        hr = SkipWhiteInTag();
    }
    if (hr == S_OK)
    {
        hr = ExpectInTag(u'=', "Expecting '=' character after attribute name");
    }
    if (hr == S_OK)
    {
        hr = SkipWhiteInTag();
    }
    if (hr == S_OK)
    {
        hr = ParseAttributeValue(valueStart, valueLength);
    }
    if (hr == S_OK)
    {
        m_attributes[index] = {m_token + nameStart, nameLength, m_token + valueStart, valueLength};
    }
    return hr;
}

// The name must follow '/' directly, while white space is accepted before '>'. CloseElement runs
// before the callback, so a mismatched name is never announced; OnElementEnd is sent before '>'
// has been checked.
HRESULT CXMLParser::ParseEndTag()
{
    char16_t c = 0;
    int nameStart = 0;
    int nameLength = 0;
    HRESULT hr = ReadInMarkup(c);
    if (hr == S_OK)
    {
        hr = ReadName(c, nameStart, nameLength);
    }
    if (hr == S_OK)
    {
        hr = CloseElement(m_token + nameStart, nameLength);
    }
    if (hr == S_OK)
    {
        const char16_t* const name = m_token + nameStart;
        hr = Notify([&](ISAXCallback& cb) { return cb.OnElementEnd(name, nameLength); });
    }
    if (hr == S_OK)
    {
        hr = SkipWhiteInTag();
    }
    if (hr == S_OK)
    {
        hr = ExpectInTag(u'>', "Expecting '>' after name for closing entity reference");
    }
    return hr;
}

// `first` has been read; the name's characters follow it in the token buffer.
HRESULT CXMLParser::ReadName(char16_t first, int& start, int& length)
{
    if (!IsNameStart(first))
    {
        return ReportError("Names must start with an alphabetic character or _ or :");
    }
    start = m_nTokenLength;
    HRESULT hr = AppendTagUnit(first);
    if (hr == S_OK)
    {
        hr = ScanName();
    }
    // The difference of token lengths covers the whole name even when ScanName needed several
    // rounds to collect it.
    length = m_nTokenLength - start;
    return hr;
}

// Takes name characters up to the first other character, which stays unread.
HRESULT CXMLParser::ScanName()
{
    // The inner loop stops at a unit outside the name, at the window's end or at a full buffer. If
    // Peek still finds a name character, one of the last two was the reason: the unit is taken
    // singly, which either reports the size limit or lets the loop go on.
    for (;;)
    {
        const char16_t* const start = m_pRead;
        const char16_t* p = start;
        char16_t* out = m_token + m_nTokenLength;
        char16_t* const outEnd = m_token + kTokenSize;
        while (out != outEnd && IsNameChar(*p))
        {
            *out++ = *p++;
        }
        m_nColumn += static_cast<int>(p - start);
        m_pRead = p;
        m_nTokenLength = static_cast<int>(out - m_token);

        char16_t c = 0;
        if (!Peek(c))
        {
            return StopInMarkup();
        }
        if (!IsNameChar(c))
        {
            return S_OK;
        }
        Consume(c);
        if (const HRESULT hr = AppendTagUnit(c); hr != S_OK)
        {
            return hr;
        }
    }
}

HRESULT CXMLParser::ParseAttributeValue(int& start, int& length)
{
    char16_t quote = 0;
    if (const HRESULT hr = ReadInMarkup(quote); hr != S_OK)
    {
        return hr;
    }
    if (quote != u'"' && quote != u'\'')
    {
        return ReportError("Attribute values must be enclosed in quotes");
    }
    // The opening mark is already read and the closing one is never appended, so `""` gives length
    // 0.
    start = m_nTokenLength;
    const HRESULT hr = ScanAttributeValue(quote);
    length = m_nTokenLength - start;
    return hr;
}

// Takes the value up to and including the closing quotation mark; line breaks stay in the value.
HRESULT CXMLParser::ScanAttributeValue(char16_t quote)
{
    for (;;)
    {
        const char16_t* const start = m_pRead;
        const char16_t* p = start;
        char16_t* out = m_token + m_nTokenLength;
        char16_t* const outEnd = m_token + kTokenSize;
        // The scan advances p and out by reference and may stop with fewer than eight free units
        // left; the scalar loop takes the rest, or the whole run where the scan is an empty stub.
        XMLScan::ScanValue(p, out, outEnd);
        while (out != outEnd && !IsValueStop(*p))
        {
            *out++ = *p++;
        }
        m_nColumn += static_cast<int>(p - start);
        m_pRead = p;
        m_nTokenLength = static_cast<int>(out - m_token);

        char16_t c = 0;
        HRESULT hr = ReadInMarkup(c);
        if (hr != S_OK || c == quote)
        {
            return hr;
        }
        if (c == u'<')
        {
            return ReportError("Illegal character '<' in element tag");
        }
        // The decoded character is appended without being looked at again, so `&quot;` does not
        // end the value and `&lt;` does not raise the error above.
        if (c == u'&')
        {
            char32_t ch = 0;
            hr = ParseEntity(ch);
            if (hr == S_OK)
            {
                hr = AppendTagChar(ch);
            }
        }
        else
        {
            // Ordinary units that interrupted the bulk copy arrive here, such as a line break or
            // the other kind of quotation mark.
            hr = AppendTagUnit(c);
        }
        if (hr != S_OK)
        {
            return hr;
        }
    }
}

HRESULT CXMLParser::AppendTagUnit(char16_t unit)
{
    // The limit is shared by the element name and all attribute names and values of one tag.
    if (m_nTokenLength == kTokenSize)
    {
        return ReportError("Total element tag size may not be more than %d characters", kTokenSize);
    }
    m_token[m_nTokenLength++] = unit;
    return S_OK;
}

HRESULT CXMLParser::AppendTagChar(char32_t ch)
{
    if (ch < 0x10000)
    {
        return AppendTagUnit(static_cast<char16_t>(ch));
    }
    // Above U+FFFF the character becomes a surrogate pair: U+1F600 has offset 0xF600, which gives
    // 0xD83D and 0xDE00.
    const char32_t offset = ch - 0x10000;
    const HRESULT hr = AppendTagUnit(static_cast<char16_t>(0xD800u + (offset >> 10)));
    return hr != S_OK ? hr : AppendTagUnit(static_cast<char16_t>(0xDC00u + (offset & 0x3FFu)));
}

HRESULT CXMLParser::SkipWhiteInTag()
{
    for (;;)
    {
        char16_t c = 0;
        if (!Peek(c))
        {
            return StopInMarkup();
        }
        if (!IsWhite(c))
        {
            return S_OK;
        }
        Consume(c);
    }
}

HRESULT CXMLParser::ExpectInTag(char16_t expected, const char* message)
{
    char16_t c = 0;
    HRESULT hr = ReadInMarkup(c);
    if (hr == S_OK && c != expected)
    {
        // The message goes through "%s" so that a percent sign in it could not be read as a
        // format.
        hr = ReportError("%s", message);
    }
    return hr;
}

// Open names share one string, with the start of each on a stack: after `<a><bc>` m_openNames is
// "abc" and m_openStarts holds 0 and 1.
void CXMLParser::OpenElement(const char16_t* name, int length)
{
    m_bSawElement = true;
    m_openStarts.push_back(static_cast<int>(m_openNames.size()));
    m_openNames.append(name, static_cast<std::size_t>(length));
}

HRESULT CXMLParser::CloseElement(const char16_t* name, int length)
{
    if (m_openStarts.empty())
    {
        return ReportError("End tag without an open element");
    }
    const auto start = static_cast<std::size_t>(m_openStarts.back());
    // The innermost name is the whole tail from its start, so the comparison also covers the
    // length: "b" does not close "bc".
    if (m_openNames.compare(start, std::u16string::npos, name, static_cast<std::size_t>(length)) != 0)
    {
        return ReportError("End tag does not match the open element");
    }
    m_openNames.resize(start);
    m_openStarts.pop_back();
    return S_OK;
}

HRESULT CXMLParser::CheckAllElementsClosed()
{
    if (!m_openStarts.empty())
    {
        return ReportError("Unexpected end of XML file: element not closed");
    }
    // An empty stack alone cannot tell a finished document from one without elements, hence the
    // flag.
    if (!m_bSawElement)
    {
        return ReportError("XML file holds no element");
    }
    return S_OK;
}
