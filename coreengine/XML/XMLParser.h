#pragma once

#include "coreengine/XML/SAXCallback.h"
#include "coreengine/XML/XMLDecoder.h"
#include "coreengine/XML/XMLResult.h"

#include <cstddef>
#include <string>
#include <vector>

// The engine's event-driven XML reader. It builds no tree: it reports the document's start and end,
// start tags with their attributes, text, end tags, CDATA sections, errors and progress to an
// ISAXCallback. Documents are UTF-16 (either byte order, with or without byte-order mark) or UTF-8.
//
// Results: S_OK; XML_E_SYNTAX for a syntax or encoding error (the message went to OnError, the
// callback's line and column tell where); E_ABORT when a callback returned a negative value;
// E_NOINTERFACE when no callback is set. The first error ends the parse.
//
// Memory use is fixed (the buffers live in the object, about 10 KB); nothing is allocated while
// parsing apart from the names of the open elements. Every end tag must match the innermost open
// element, and a document that ends with elements still open is an error, so a truncated file is
// never taken for a complete one. Nesting depth is not limited (nothing recurses).
class CXMLParser
{
public:
    // Characters of one tag (names and values together), and of one piece of text or CDATA.
    static constexpr int kTokenSize = 2048;
    static constexpr int kMaxAttributes = 64;

    CXMLParser() = default;
    CXMLParser(const CXMLParser&) = delete;
    CXMLParser& operator=(const CXMLParser&) = delete;

    void SetCallback(ISAXCallback* callback) { m_pCallback = callback; }
    ISAXCallback* GetCallback() const { return m_pCallback; }

    // Loads the whole file through LoadGameFile (packages first, then disk) and parses it; a file
    // that cannot be loaded parses as an empty document, which is an encoding error.
    HRESULT ParseFile(const char* path);

    HRESULT ParseBuffer(const void* data, std::size_t size);

private:
    static constexpr int kWindowSize = 2048;

    HRESULT ParseNamedBuffer(const void* data, std::size_t size, const char* name);
    HRESULT ParseDocument();
    HRESULT ParseContent();

    // Text between tags.
    void ScanTextRun();
    HRESULT AppendText(char32_t ch);
    HRESULT AppendTextUnit(char16_t unit);
    HRESULT FlushText(bool moreFollows);

    // Tags.
    HRESULT ParseTag();
    HRESULT ParseStartTag(char16_t first);
    HRESULT ParseEndTag();
    bool TryFastAttribute(int index);
    HRESULT ParseAttribute(char16_t first, int index);
    HRESULT ParseAttributeValue(int& start, int& length);
    HRESULT ReadName(char16_t first, int& start, int& length);
    void OpenElement(const char16_t* name, int length);
    HRESULT CloseElement(const char16_t* name, int length);
    HRESULT CheckAllElementsClosed();
    HRESULT ScanName();
    HRESULT ScanAttributeValue(char16_t quote);
    HRESULT AppendTagUnit(char16_t unit);
    HRESULT AppendTagChar(char32_t ch);
    HRESULT SkipWhiteInTag();
    HRESULT ExpectInTag(char16_t expected, const char* message);

    // Other markup: "<!" forms, "<?", entities.
    HRESULT ParseBang();
    HRESULT SkipComment();
    HRESULT ParseCDATA();
    HRESULT AppendCDATAUnit(char16_t unit);
    HRESULT SkipProcessingInstruction();
    HRESULT ParseEntity(char32_t& ch);
    HRESULT ParseCharacterReference(char32_t& ch);
    HRESULT ParseNamedEntity(char32_t& ch);

    // Reading characters.
    bool Peek(char16_t& c);
    void Consume(char16_t c);
    HRESULT ReadInMarkup(char16_t& c);
    bool RefillWindow(char16_t& c);
    HRESULT StopInMarkup();

    // Talking to the callback: `event` calls one of its operations and returns that result.
    template <typename Event> HRESULT Notify(const Event& event);
    void SyncPosition();
    void ReportProgress();
    void ResetRun();
    HRESULT ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    ISAXCallback* m_pCallback = nullptr;
    CXMLDecoder m_decoder;

    // Decoded characters; a zero unit follows the last one, so scans stop there without a bounds
    // test. The padding lets the eight-unit scans read past the zero.
    char16_t m_window[kWindowSize + 8] = {};
    const char16_t* m_pRead = m_window;
    const char16_t* m_pWindowEnd = m_window;

    char16_t m_token[kTokenSize] = {};
    int m_nTokenLength = 0;
    bool m_bRunStarted = false;
    TXMLAttribute m_attributes[kMaxAttributes] = {};

    // Names of the open elements, innermost last, and where each starts in m_openNames.
    std::u16string m_openNames;
    std::vector<int> m_openStarts;
    bool m_bSawElement = false;

    int m_nLine = 1;
    int m_nColumn = 0;
    // Why reading stopped: kEndOfDocument, or the error already reported.
    HRESULT m_hrStop = S_OK;
};

inline bool CXMLParser::Peek(char16_t& c)
{
    c = *m_pRead;
    return c != 0 || RefillWindow(c);
}

template <typename Event> HRESULT CXMLParser::Notify(const Event& event)
{
    SyncPosition();
    return event(*m_pCallback) < 0 ? E_ABORT : S_OK;
}

inline void CXMLParser::Consume(char16_t c)
{
    ++m_pRead;
    if (c == u'\n')
    {
        ++m_nLine;
        m_nColumn = 0;
    }
    else if (c != u'\r')
    {
        ++m_nColumn;
    }
}
