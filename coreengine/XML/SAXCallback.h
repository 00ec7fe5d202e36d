#pragma once

#include "platform/win32/WinTypes.h"

// One attribute of a start tag as the parser hands it out. Name and value are UTF-16 text that is
// not terminated; both point into the parser's token buffer and stay valid only during the
// OnElementBegin call. Entity references in the value are already replaced by their characters.
struct TXMLAttribute
{
    const char16_t* m_pName;
    int m_nNameLength;
    const char16_t* m_pValue;
    int m_nValueLength;

    // Each gives `def` for an empty value, else the leading number of the value (0 when the value
    // does not start with one). Integers are read in decimal and held to the 32-bit range; floats
    // never come back as infinity or NaN.
    int GetInt(int def) const;
    long GetLong(long def) const;
    float GetFloat(float def) const;
};

// True when the counted name equals the literal without regard to ASCII case.
bool MatchXMLName(const char16_t* literal, const char16_t* name, int length);
bool MatchXMLName(const char* literal, const char16_t* name, int length);

// True when one of the attributes has the given name (ASCII case ignored).
bool HasXMLAttribute(const char16_t* literal, const TXMLAttribute* attributes, int count);
bool HasXMLAttribute(const char* literal, const TXMLAttribute* attributes, int count);

// The first attribute of the given name (ASCII case ignored), or null; readers take the first one
// when a name repeats.
const TXMLAttribute* FindXMLAttribute(const char16_t* literal, const TXMLAttribute* attributes, int count);
const TXMLAttribute* FindXMLAttribute(const char* literal, const TXMLAttribute* attributes, int count);

class CXMLParser;

// Receiver of the parser's events. Every loader derives from it and overrides the events it needs;
// the base implementation of each event does nothing and returns 0. A negative result from any event
// stops the parse at once with E_ABORT and no further events.
//
// Text arguments are UTF-16, counted and not terminated. While a parse runs, GetFileName() is the
// file's name ("" for a buffer) and GetLine()/GetColumn() give the position of the last character
// read: the line counted from 1, the column in UTF-16 units from the start of the line.
class ISAXCallback
{
public:
    ISAXCallback() = default;
    ISAXCallback(const ISAXCallback&) = default;
    ISAXCallback& operator=(const ISAXCallback&) = default;
    virtual ~ISAXCallback() = default;

    virtual int OnDocumentStart() { return 0; }
    virtual int OnDocumentEnd() { return 0; }
    virtual int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                               int count);
    // Long texts arrive in pieces; `moreFollows` is set on every piece but the last.
    virtual int OnElementContent(const char16_t* text, int length, bool moreFollows);
    virtual int OnElementEnd(const char16_t* name, int nameLength);
    virtual int OnCDATABegin() { return 0; }
    virtual int OnCDATAData(const char16_t* text, int length, bool moreFollows);
    virtual int OnCDATAEnd() { return 0; }
    virtual void OnError(HRESULT code, const char* message);
    // Progress in per mille of the document's bytes (0..1000).
    virtual void OnParseProgress(int perMille);

    const char* GetFileName() const { return m_pszFileName; }
    int GetLine() const { return m_nLine; }
    int GetColumn() const { return m_nColumn; }

private:
    friend class CXMLParser;

    const char* m_pszFileName = nullptr;
    int m_nLine = 1;
    int m_nColumn = 0;
};
