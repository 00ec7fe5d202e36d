/*
 * Turns parser callbacks into table writes. An element's start chooses a slot, its content gathers
 * in m_pendingText, and the next start or end stores it. Only the first error is kept, and any
 * error makes the read fail. The file function at the end loads the bytes, runs a reader over them
 * and sorts the outcome into read, missing or damaged.
 */
#include "coreengine/Localization/LocalizedTextReader.h"

#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Localization/ButtonGlyphs.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/XML/XMLParser.h"

#include <cstdio>

namespace
{

std::string Located(const std::string& fileName, int line, int column, const char* message)
{
    char place[64];
    // Two integers of up to 11 characters, five fixed ones and the terminator need 28 at most.
    std::snprintf(place, sizeof(place), "(%d,%d): ", line, column);
    return fileName + place + message;
}

} // namespace

bool CLocalizedTextReader::Read(const void* data, std::size_t size, const char* fileName)
{
    m_fileName = fileName != nullptr ? fileName : "";
    m_error.clear();
    m_pTarget = nullptr;
    m_pendingText.clear();
    m_bHasText = false;
    if (data == nullptr || size == 0)
    {
        m_error = m_fileName + ": the file is empty";
        return false;
    }
    CXMLParser parser;
    parser.SetCallback(this);
    const HRESULT hr = parser.ParseBuffer(data, size);
    // Covers a parse that fails without a call to OnError, so that a failed read still has a
    // message.
    if (hr != S_OK && m_error.empty())
        m_error = m_fileName + ": the file could not be parsed";
    // An error reported through OnError fails the read whatever the parser returns, and so does a
    // success code other than S_OK.
    return hr == S_OK && m_error.empty();
}

int CLocalizedTextReader::OnElementBegin(const char16_t* name, int nameLength,
                                         const TXMLAttribute* attributes, int count)
{
    // Must run before SelectTarget, which replaces the slot that the gathered text belongs to.
    CommitText();
    SelectTarget(name, nameLength, attributes, count);
    return 0;
}

void CLocalizedTextReader::SelectTarget(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                                        int count)
{
    m_pTarget = nullptr;
    const TXMLAttribute* id = FindXMLAttribute("_locID", attributes, count);
    if (id == nullptr)
        return;
    if (MatchXMLName("String", name, nameLength))
    {
        m_nTargetIndex = FindLocalizedStringId(id->m_pValue, id->m_nValueLength);
        m_pTarget = &m_tables.strings;
    }
    else if (MatchXMLName("TrophyName", name, nameLength) || MatchXMLName("TrophyTip", name, nameLength))
    {
        m_nTargetIndex = FindTrophyTextId(id->m_pValue, id->m_nValueLength);
        m_pTarget =
            MatchXMLName("TrophyName", name, nameLength) ? &m_tables.trophyNames : &m_tables.trophyTips;
    }
    // An unknown id gives -1 and its text is skipped. For other element names the index is left
    // from an earlier element, which has no effect since m_pTarget is still null.
    if (m_nTargetIndex < 0)
        m_pTarget = nullptr;
}

int CLocalizedTextReader::OnElementContent(const char16_t* text, int length, bool /*moreFollows*/)
{
    if (m_pTarget != nullptr && length > 0)
    {
        m_pendingText.append(text, static_cast<std::size_t>(length));
        m_bHasText = true;
    }
    return 0;
}

int CLocalizedTextReader::OnElementEnd(const char16_t* /*name*/, int /*nameLength*/)
{
    CommitText();
    // Without this, characters between this end and the next start would be gathered and stored
    // over the text just committed.
    m_pTarget = nullptr;
    return 0;
}

void CLocalizedTextReader::OnError(HRESULT /*code*/, const char* message)
{
    Fail(message != nullptr ? message : "syntax error");
}

void CLocalizedTextReader::CommitText()
{
    // An element with no content leaves its slot as it was, rather than storing an empty text.
    if (m_pTarget != nullptr && m_bHasText)
    {
        std::u16string text;
        AppendWithButtonGlyphs(m_pendingText, text);
        m_pTarget->Set(m_nTargetIndex, std::move(text));
    }
    m_pendingText.clear();
    m_bHasText = false;
}

void CLocalizedTextReader::Fail(const char* message)
{
    if (m_error.empty())
        m_error = Located(m_fileName, GetLine(), GetColumn(), message);
}

ELocalizedFileResult ReadLocalizedTextFile(const char* path, TLocalizedTables& tables, std::string& error)
{
    CMemoryStream stream;
    if (LoadGameFile(path, stream) == 0)
    {
        // Asked only after loading failed, to tell the two cases apart: the bank goes on after a
        // missing file but gives up the whole load when an existing one cannot be read.
        if (FileExists(path) == 0)
        {
            error = std::string(path) + ": file not found";
            return ELocalizedFileResult::Missing;
        }
        error = std::string(path) + ": the file cannot be read";
        return ELocalizedFileResult::Damaged;
    }
    CLocalizedTextReader reader(tables);
    if (reader.Read(stream.GetData(), stream.GetSize(), path))
        return ELocalizedFileResult::Read;
    error = reader.GetError();
    return ELocalizedFileResult::Damaged;
}
