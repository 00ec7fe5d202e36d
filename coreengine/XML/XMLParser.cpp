#include "coreengine/XML/XMLParser.h"

#include "coreengine/XML/XMLCharClass.h"
#include "coreengine/XML/XMLScan.h"

#include <cstdarg>
#include <cstdio>

using namespace XMLCharClass;

namespace
{

// Reading stopped because the document has no more characters; never returned to callers.
constexpr HRESULT kEndOfDocument = E_FAIL;

// Whether a collected run holds anything but white space; looked at once per piece, which is
// cheaper than watching every character go by.
bool HoldsText(const char16_t* run, int length)
{
    for (int i = 0; i < length; ++i)
    {
        if (!IsWhite(run[i]))
        {
            return true;
        }
    }
    return false;
}

} // namespace

HRESULT CXMLParser::ParseBuffer(const void* data, std::size_t size)
{
    return ParseNamedBuffer(data, size, "");
}

HRESULT CXMLParser::ParseNamedBuffer(const void* data, std::size_t size, const char* name)
{
    if (m_pCallback == nullptr)
    {
        return E_NOINTERFACE;
    }
    m_pCallback->m_pszFileName = name;
    m_nLine = 1;
    m_nColumn = 0;
    SyncPosition();
    m_decoder.SetSource(data, size);
    m_window[0] = 0;
    m_pRead = m_window;
    m_pWindowEnd = m_window;
    m_hrStop = S_OK;
    m_openNames.clear();
    m_openStarts.clear();
    m_bSawElement = false;
    ResetRun();
    const HRESULT hr = ParseDocument();
    m_pCallback->m_pszFileName = nullptr;
    return hr;
}

HRESULT CXMLParser::ParseDocument()
{
    if (Notify([](ISAXCallback& cb) { return cb.OnDocumentStart(); }) != S_OK)
    {
        return E_ABORT;
    }
    if (!m_decoder.DetectEncoding())
    {
        return ReportError("Unrecognized encoding (parser does not support UTF-8 language encodings)");
    }
    return ParseContent();
}

// The main loop: text is collected between tags, each tag is parsed as it comes.
HRESULT CXMLParser::ParseContent()
{
    for (;;)
    {
        ScanTextRun();
        char16_t c = 0;
        if (!Peek(c))
        {
            break;
        }
        Consume(c);
        HRESULT hr = S_OK;
        if (c == u'<')
        {
            hr = FlushText(false);
            if (hr == S_OK)
            {
                hr = ParseTag();
            }
            ResetRun();
        }
        else if (c == u'&')
        {
            char32_t ch = 0;
            hr = ParseEntity(ch);
            if (hr == S_OK)
            {
                hr = AppendText(ch);
            }
        }
        else
        {
            hr = AppendText(c);
        }
        if (hr != S_OK)
        {
            return hr;
        }
    }
    if (m_hrStop != kEndOfDocument)
    {
        return m_hrStop;
    }
    if (const HRESULT hr = FlushText(false); hr != S_OK)
    {
        return hr;
    }
    if (const HRESULT hr = CheckAllElementsClosed(); hr != S_OK)
    {
        return hr;
    }
    return Notify([](ISAXCallback& cb) { return cb.OnDocumentEnd(); });
}

// Copies ordinary characters and line breaks of the text run into the token buffer until a
// character that needs a closer look (markup, an entity, the end of the window) or a full buffer.
void CXMLParser::ScanTextRun()
{
    const char16_t* p = m_pRead;
    const char16_t* lineMark = p; // characters from here on still count towards the column
    int column = m_nColumn;
    char16_t* out = m_token + m_nTokenLength;
    char16_t* const outEnd = m_token + kTokenSize;
    while (out != outEnd)
    {
        XMLScan::ScanText(p, out, outEnd);
        if (out == outEnd)
        {
            break;
        }
        const char16_t c = *p;
        if (TextClass(c) <= TEXT_WHITE)
        {
            *out++ = c; // a tab or another control character, or the last few units of room
            ++p;
            continue;
        }
        if (c != u'\n' && c != u'\r')
        {
            break;
        }
        *out++ = c;
        column += static_cast<int>(p - lineMark);
        ++p;
        lineMark = p;
        if (c == u'\n')
        {
            ++m_nLine;
            column = 0;
        }
    }
    // A surrogate pair is never split between two pieces of text.
    if (out == outEnd && p != lineMark && IsHighSurrogate(out[-1]))
    {
        --out;
        --p;
    }
    m_nColumn = column + static_cast<int>(p - lineMark);
    m_pRead = p;
    m_nTokenLength = static_cast<int>(out - m_token);
}

HRESULT CXMLParser::AppendText(char32_t ch)
{
    if (ch < 0x10000)
    {
        return AppendTextUnit(static_cast<char16_t>(ch));
    }
    const char32_t offset = ch - 0x10000;
    const HRESULT hr = AppendTextUnit(static_cast<char16_t>(0xD800u + (offset >> 10)));
    return hr != S_OK ? hr : AppendTextUnit(static_cast<char16_t>(0xDC00u + (offset & 0x3FFu)));
}

HRESULT CXMLParser::AppendTextUnit(char16_t unit)
{
    if (m_nTokenLength == kTokenSize || (m_nTokenLength == kTokenSize - 1 && IsHighSurrogate(unit)))
    {
        if (const HRESULT hr = FlushText(true); hr != S_OK)
        {
            return hr;
        }
    }
    m_token[m_nTokenLength++] = unit;
    return S_OK;
}

// Hands the collected text to the callback. White space alone between tags is dropped; once a text
// has started, its later pieces go out even when they hold only white space, so that the last piece
// always carries moreFollows = false.
HRESULT CXMLParser::FlushText(bool moreFollows)
{
    HRESULT hr = S_OK;
    if (m_nTokenLength > 0 && (m_bRunStarted || HoldsText(m_token, m_nTokenLength)))
    {
        const int length = m_nTokenLength;
        hr = Notify([&](ISAXCallback& cb) { return cb.OnElementContent(m_token, length, moreFollows); });
        m_bRunStarted = moreFollows;
    }
    m_nTokenLength = 0;
    if (!moreFollows)
    {
        m_bRunStarted = false;
    }
    return hr;
}

void CXMLParser::ResetRun()
{
    m_nTokenLength = 0;
    m_bRunStarted = false;
}

bool CXMLParser::RefillWindow(char16_t& c)
{
    if (m_hrStop != S_OK)
    {
        return false;
    }
    if (m_pRead != m_pWindowEnd)
    {
        m_hrStop = ReportError("Illegal character (NUL) in XML file");
        return false;
    }
    const std::size_t count = m_decoder.Decode(m_window, kWindowSize);
    m_window[count] = 0;
    m_pRead = m_window;
    m_pWindowEnd = m_window + count;
    if (count == 0)
    {
        const char* error = m_decoder.GetError();
        m_hrStop = error != nullptr ? ReportError("%s", error) : kEndOfDocument;
        return false;
    }
    ReportProgress();
    c = *m_pRead;
    return c != 0 || RefillWindow(c);
}

HRESULT CXMLParser::ReadInMarkup(char16_t& c)
{
    if (!Peek(c))
    {
        return StopInMarkup();
    }
    Consume(c);
    return S_OK;
}

// The document may end only between tags.
HRESULT CXMLParser::StopInMarkup()
{
    if (m_hrStop == kEndOfDocument)
    {
        m_hrStop = ReportError("Unexpected EOF while parsing XML file");
    }
    return m_hrStop;
}

void CXMLParser::ReportProgress()
{
    const unsigned long long total = m_decoder.GetTotal();
    const unsigned long long consumed = m_decoder.GetConsumed();
    m_pCallback->OnParseProgress(total == 0 ? 0 : static_cast<int>(consumed * 1000 / total));
}

void CXMLParser::SyncPosition()
{
    m_pCallback->m_nLine = m_nLine;
    m_pCallback->m_nColumn = m_nColumn;
}

HRESULT CXMLParser::ReportError(const char* format, ...)
{
    char message[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    SyncPosition();
    m_pCallback->OnError(XML_E_SYNTAX, message);
    return XML_E_SYNTAX;
}
