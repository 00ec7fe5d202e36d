/*
 * Reads a scene's XML into the reader's own m_Values. ReadFile loads the file and passes it to
 * ReadBuffer, whose parser calls OnElementBegin for each element; ApplySceneXMLElement then
 * matches the name and fills the fields. Values are stored as the elements arrive, so after a
 * failed parse m_Values may be half filled and should be used only when the result is 1.
 */
#include "powder/Scene/SceneXMLElements.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLText.h"

namespace
{
// Element names longer than this match none of the vocabulary.
constexpr int kMaxElementName = 135;
constexpr std::uint32_t kOpaqueAlpha = 0xFF000000u;

void ReadText(String& target, const char* pszName, const TXMLAttribute* pAttributes, int nCount)
{
    const TXMLAttribute* pAttribute = FindXMLAttribute(pszName, pAttributes, nCount);
    // Absent or empty: the text keeps its value.
    if (pAttribute && pAttribute->m_nValueLength > 0)
        XMLTextToString(pAttribute->m_pValue, pAttribute->m_nValueLength, target);
}

void ReadGameSceneElement(const TSceneXMLFields& fields, const TXMLAttribute* pAttributes, int nCount)
{
    ReadText(fields.frontTexture, "FrontTexture", pAttributes, nCount);
    ReadText(fields.backTexture, "BackTexture", pAttributes, nCount);
    // Unlike the textures, the zoom does not keep its old value: a GameScene element without
    // ExtraZoom sets it to 0.
    fields.fExtraZoom = 0.0f;
    if (const TXMLAttribute* pAttribute = FindXMLAttribute("ExtraZoom", pAttributes, nCount))
        fields.fExtraZoom = pAttribute->GetFloat(0.0f);
}

std::uint32_t ReadColorByte(char cChannel, int nEntry, const TXMLAttribute* pAttributes, int nCount)
{
    // Builds names such as R0 or B3. There is room for one digit only, so nEntry must stay within
    // 0 to 9.
    const char name[3] = {cChannel, static_cast<char>('0' + nEntry), 0};
    const TXMLAttribute* pAttribute = FindXMLAttribute(name, pAttributes, nCount);
    const int nValue = pAttribute ? pAttribute->GetInt(0) : 0;
    // Keeps the low byte and does not clamp: 300 becomes 44 and -1 becomes 255.
    return static_cast<std::uint32_t>(nValue) & 0xFFu;
}

void ReadColorsElement(const TSceneXMLFields& fields, const TXMLAttribute* pAttributes, int nCount)
{
    for (int k = 0; k < kSceneXMLPaletteEntries; ++k)
    {
        const std::uint32_t r = ReadColorByte('R', k, pAttributes, nCount);
        const std::uint32_t g = ReadColorByte('G', k, pAttributes, nCount);
        const std::uint32_t b = ReadColorByte('B', k, pAttributes, nCount);
        // R 255, G 128, B 0 gives 0xFFFF8000. A missing channel counts as 0, so a Colors element
        // that leaves out an entry turns it opaque black instead of keeping it.
        fields.pPalette[k] = kOpaqueAlpha | (r << 16) | (g << 8) | b;
    }
}
} // namespace

// Returns 1 for a known element, even when it changes nothing, and 0 for an unknown one.
int ApplySceneXMLElement(const TSceneXMLFields& fields, const char16_t* pName, int nNameLength,
                         const TXMLAttribute* pAttributes, int nCount)
{
    if (nNameLength > kMaxElementName)
        return 0;
    if (MatchXMLName("GameSetup", pName, nNameLength))
    {
        ReadGameSetupElement(fields.setup, pAttributes, nCount);
        return 1;
    }
    if (MatchXMLName("GameScene", pName, nNameLength))
    {
        ReadGameSceneElement(fields, pAttributes, nCount);
        return 1;
    }
    if (MatchXMLName("Colors", pName, nNameLength))
    {
        ReadColorsElement(fields, pAttributes, nCount);
        return 1;
    }
    // The level bounds element is part of the vocabulary but has no effect on play.
    return MatchXMLName("LLB", pName, nNameLength) ? 1 : 0;
}

int CSceneXMLReader::ReadFile(const char* pszPath)
{
    CMemoryStream stream;
    if (!LoadGameFile(pszPath, stream, 1))
    {
        DebugLogAt("CSceneXMLReader::ReadFile", __FILE__, __LINE__,
                   "\"%s\" cannot be read; the scene keeps its previous values", pszPath);
        return 0;
    }
    return ReadBuffer(stream.GetData(), stream.GetSize(), pszPath);
}

int CSceneXMLReader::ReadBuffer(const void* pData, std::size_t nSize, const char* pszName)
{
    // Borrowed from the caller for the length of the parse, so that OnError can name the source.
    // It is reset afterwards, because the caller's text may not outlive the call.
    m_pszName = pszName ? pszName : "";
    CXMLParser parser;
    parser.SetCallback(this);
    const HRESULT hr = parser.ParseBuffer(pData, nSize);
    m_pszName = "";
    // Only S_OK counts as success; other success codes are reported as failure too.
    return hr == S_OK ? 1 : 0;
}

int CSceneXMLReader::OnElementBegin(const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes,
                                    int nCount)
{
    // The result is ignored and 0 returned either way, so an unknown element is treated like a
    // known one.
    ApplySceneXMLElement(m_Values.Fields(), pName, nNameLength, pAttributes, nCount);
    return 0;
}

void CSceneXMLReader::OnError(HRESULT hr, const char* pszMessage)
{
    // Only logs; the failure reaches the caller through the result of ReadBuffer.
    DebugLogAt("CSceneXMLReader::OnError", __FILE__, __LINE__,
               "\"%s\" line %d column %d: %s (0x%08X); the scene keeps its previous values", m_pszName,
               GetLine(), GetColumn(), pszMessage ? pszMessage : "", static_cast<unsigned>(hr));
}
