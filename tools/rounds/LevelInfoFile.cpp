/*
 * Reads the attributes of a level description's LevelInfo element through the XML parser's
 * callbacks. The reader fills a local structure during the parse, and the caller's copy is written
 * only once the file has loaded, parsed without error and shown the element.
 */
#include "tools/rounds/LevelInfoFile.h"

#include "coreengine/FileIO/Packages.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/XML/SAXCallback.h"
#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLText.h"

namespace
{
class CLevelInfoReader final : public ISAXCallback
{
public:
    explicit CLevelInfoReader(TLevelInfo& info) : m_Info(info) {}

    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override
    {
        // Other elements are passed over wherever they stand. Should LevelInfo occur twice, the
        // later one's values replace the earlier, except that a missing MapName leaves the earlier
        // name.
        if (!MatchXMLName("LevelInfo", name, nameLength))
            return 0;
        m_bFound = true;
        if (const TXMLAttribute* pMap = FindXMLAttribute("MapName", attributes, count))
            m_Info.mapName = XMLTextToUtf8(pMap->m_pValue, pMap->m_nValueLength);
        m_Info.fScale = Float("Scale", attributes, count);
        m_Info.fSpeed = Float("Speed", attributes, count);
        const TXMLAttribute* pCRC = FindXMLAttribute("LevelCRC32", attributes, count);
        // The number is read as signed and its bits kept: -1 becomes 0xFFFFFFFF. A missing
        // attribute gives 0.
        m_Info.dwLevelCRC32 = static_cast<std::uint32_t>(pCRC ? pCRC->GetInt(0) : 0);
        const TXMLAttribute* pType = FindXMLAttribute("TargetType", attributes, count);
        m_Info.nTargetType = pType ? pType->GetInt(0) : 0;
        return 0;
    }
    // A null message gets a text of its own, because ReadLevelInfo takes an empty m_Error to mean
    // no error.
    void OnError(HRESULT, const char* message) override { m_Error = message ? message : "damaged XML"; }

    bool m_bFound = false;
    std::string m_Error;

private:
    // A missing attribute gives 1, which leaves a multiplied value unchanged.
    static float Float(const char* pszName, const TXMLAttribute* attributes, int count)
    {
        const TXMLAttribute* pAttribute = FindXMLAttribute(pszName, attributes, count);
        return pAttribute ? pAttribute->GetFloat(1.0f) : 1.0f;
    }

    TLevelInfo& m_Info;
};
} // namespace

bool ReadLevelInfo(const std::string& path, TLevelInfo& info, std::string& error)
{
    CMemoryStream stream;
    if (!LoadGameFile(path.c_str(), stream, 1))
    {
        error = path + ": cannot be read";
        return false;
    }
    TLevelInfo read;
    CLevelInfoReader reader(read);
    CXMLParser parser;
    parser.SetCallback(&reader);
    if (parser.ParseBuffer(stream.GetData(), stream.GetSize()) != S_OK || !reader.m_Error.empty())
    {
        error = path + " line " + std::to_string(reader.GetLine()) + ": " +
                (reader.m_Error.empty() ? std::string("the XML could not be read") : reader.m_Error);
        return false;
    }
    // Well-formed XML without the element is refused too; otherwise the structure's initial values
    // would pass for a description.
    if (!reader.m_bFound)
    {
        error = path + ": no LevelInfo element";
        return false;
    }
    info = read;
    return true;
}
