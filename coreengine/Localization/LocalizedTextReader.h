#pragma once

#include "coreengine/Localization/LocalizedTables.h"
#include "coreengine/XML/SAXCallback.h"

#include <cstddef>
#include <string>

// Reads one string or trophy text file into a set of tables. A text is the content of a "String"
// element whose "_locID" names a string id, or of a "TrophyName" or "TrophyTip" element whose
// "_locID" names a trophy; names and ids are compared without regard to ASCII case, other elements
// and unknown ids are skipped. Brace codes become button glyphs, a text that arrives in several
// pieces is joined, and a later element for the same slot replaces the earlier text.
//
// A document that the parser rejects, or that ends while an element is still open (a truncated
// file), is damaged: Read reports false with a message naming the file and the place. The tables may
// then hold part of the document, so callers read into tables of their own and keep them only when
// Read succeeds.
class CLocalizedTextReader : public ISAXCallback
{
public:
    explicit CLocalizedTextReader(TLocalizedTables& tables) : m_tables(tables) {}

    bool Read(const void* data, std::size_t size, const char* fileName);
    const std::string& GetError() const { return m_error; }

    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;
    int OnElementContent(const char16_t* text, int length, bool moreFollows) override;
    int OnElementEnd(const char16_t* name, int nameLength) override;
    void OnError(HRESULT code, const char* message) override;

private:
    void SelectTarget(const char16_t* name, int nameLength, const TXMLAttribute* attributes, int count);
    void CommitText();
    void Fail(const char* message);

    TLocalizedTables& m_tables;
    std::string m_fileName;
    std::string m_error;

    // The slot the current element's text goes to; null while the element holds no text of ours.
    CLocalizedTextTable* m_pTarget = nullptr;
    int m_nTargetIndex = 0;
    // The element's text as written, converted once it is complete so that a brace code split between
    // two pieces still becomes a glyph.
    std::u16string m_pendingText;
    bool m_bHasText = false;
};

enum class ELocalizedFileResult
{
    Read,
    Missing,
    Damaged
};

// Loads a file through the game's file loader (packages first, then the disk) and reads it into the
// tables. Missing: found nowhere (the tables are untouched). Damaged: unreadable, empty or rejected;
// `error` then says why.
ELocalizedFileResult ReadLocalizedTextFile(const char* path, TLocalizedTables& tables, std::string& error);
