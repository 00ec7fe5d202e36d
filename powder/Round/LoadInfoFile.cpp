// Reading and writing of the load-info records as elements of a round file.

#include "coreengine/XML/XMLText.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/Physics/LineObject.h"
#include "powder/Round/LoadInfo.h"
#include "powder/Round/RoundXMLValues.h"
#include "powder/Scene/GameScene.h"

#include <string>

namespace
{
constexpr float kDefaultRadius = 1.0f;
constexpr float kDefaultSpringValue = 1.0f;
constexpr float kDefaultAreaValue = 1.0f;
// Doubles as the default of a missing index attribute and as the result of a failed line search.
// Cast to unsigned, as for a powder's Color, it becomes 0xFFFFFFFF.
constexpr int kNoRecord = -1;
// Old files stored the jelly kind as Type 0 (Drobble), 1 (bomb), 2 (coin pickup).
constexpr int kOldTypeJelly[] = {1, 6, 7};
// Must equal the length of kOldTypeJelly, since it is the bound checked before that table is
// indexed.
constexpr int kOldTypeCount = 3;
// The format leaves other old Type values open; they read as an ordinary Drobble.
constexpr int kOldTypeFallbackJelly = 1;

// Type 2 gives 7 through the table, while 5 or -1 fails the range check and gives the fallback 1.
int JellyTypeOfOldType(int nType)
{
    return nType >= 0 && nType < kOldTypeCount ? kOldTypeJelly[nType] : kOldTypeFallbackJelly;
}

// The scene's collision line of that name and its position in the line list; -1 when there is none
// or it has no segment.
int FindStickyLine(const std::string& name, CLineObject** ppLine)
{
    *ppLine = nullptr;
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || name.empty())
        return kNoRecord;
    CLineObject* pLine = pScene->FindLineObjectByName(name.c_str());
    // A line without segments is refused because the caller clamps to m_dwNumLines - 1, which
    // would wrap around for zero.
    if (!pLine || pLine->m_dwNumLines == 0)
        return kNoRecord;
    const int nPosition = pScene->m_LineObjects.Find(pLine);
    // The pointer is handed out only with a valid position, so the caller can test the pointer
    // alone.
    if (nPosition >= 0)
        *ppLine = pLine;
    return nPosition;
}
} // namespace

// Sets every field, so nothing an earlier use left in the record survives. A missing ball index
// becomes -1, which AttachmentLoadInfo also takes as the sign of a free slot.
void SpringLoadInfo::Read(const TXMLAttribute* pAttributes, int nCount)
{
    Ball0 = ReadRoundInt(pAttributes, nCount, "Ball0", kNoRecord);
    Ball1 = ReadRoundInt(pAttributes, nCount, "Ball1", kNoRecord);
    RestLen = ReadRoundFloat(pAttributes, nCount, "RestLen", kDefaultSpringValue);
    SpringD = ReadRoundFloat(pAttributes, nCount, "SpringD", kDefaultSpringValue);
    SpringK = ReadRoundFloat(pAttributes, nCount, "SpringK", kDefaultSpringValue);
}

// Attributes are looked up by name on reading, so SpringK may stand before SpringD here although
// Read takes them the other way round.
void SpringLoadInfo::Write(CXMLWriter& writer) const
{
    writer.StartElement("Spring");
    WriteRoundInt(writer, "Ball0", Ball0);
    WriteRoundInt(writer, "Ball1", Ball1);
    WriteRoundFloat(writer, "RestLen", RestLen);
    WriteRoundFloat(writer, "SpringK", SpringK);
    WriteRoundFloat(writer, "SpringD", SpringD);
    writer.EndElement();
}

void ElementLoadInfo::Read(const TXMLAttribute* pAttributes, int nCount)
{
    Ball0 = ReadRoundInt(pAttributes, nCount, "Ball0", kNoRecord);
    Ball1 = ReadRoundInt(pAttributes, nCount, "Ball1", kNoRecord);
    Ball2 = ReadRoundInt(pAttributes, nCount, "Ball2", kNoRecord);
    RestArea = ReadRoundFloat(pAttributes, nCount, "RestArea", kDefaultAreaValue);
    AreaD = ReadRoundFloat(pAttributes, nCount, "AreaD", kDefaultAreaValue);
    AreaK = ReadRoundFloat(pAttributes, nCount, "AreaK", kDefaultAreaValue);
}

void ElementLoadInfo::Write(CXMLWriter& writer) const
{
    writer.StartElement("Element");
    WriteRoundInt(writer, "Ball0", Ball0);
    WriteRoundInt(writer, "Ball1", Ball1);
    WriteRoundInt(writer, "Ball2", Ball2);
    WriteRoundFloat(writer, "RestArea", RestArea);
    WriteRoundFloat(writer, "AreaK", AreaK);
    WriteRoundFloat(writer, "AreaD", AreaD);
    writer.EndElement();
}

void AttachmentLoadInfo::ReadElement(const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes,
                                     int nCount)
{
    // The first slot is used while its Ball0 is -1, then the second. A third Spring overwrites the
    // second, and a first one without a Ball0 leaves its slot to be filled again. Elements follow
    // the same rule.
    if (MatchXMLName("Spring", pName, nNameLength))
        Springs[Springs[0].Ball0 == kNoRecord ? 0 : 1].Read(pAttributes, nCount);
    else if (MatchXMLName("Element", pName, nNameLength))
        Elements[Elements[0].Ball0 == kNoRecord ? 0 : 1].Read(pAttributes, nCount);
}

void PropLoadInfo::Read(const TXMLAttribute* pAttributes, int nCount)
{
    ID = ReadRoundInt(pAttributes, nCount, "ID", kNoRecord);
    Flags = ReadRoundInt(pAttributes, nCount, "Flags", 0);
    Center_X = ReadRoundFloat(pAttributes, nCount, "Center_X", 0.0f);
    Center_Y = ReadRoundFloat(pAttributes, nCount, "Center_Y", 0.0f);
    DirectionX_X = ReadRoundFloat(pAttributes, nCount, "DirectionX_X", 0.0f);
    DirectionX_Y = ReadRoundFloat(pAttributes, nCount, "DirectionX_Y", 0.0f);
}

void PropLoadInfo::Write(CXMLWriter& writer) const
{
    writer.StartElement("Prop");
    WriteRoundInt(writer, "ID", ID);
    WriteRoundInt(writer, "Flags", Flags);
    // Two decimals are kept, so a direction of 0.707 is stored as 0.71 and a prop read back can
    // differ slightly from the one written.
    WriteRoundFloat(writer, "Center_X", Center_X, "%.2f");
    WriteRoundFloat(writer, "Center_Y", Center_Y, "%.2f");
    WriteRoundFloat(writer, "DirectionX_X", DirectionX_X, "%.2f");
    WriteRoundFloat(writer, "DirectionX_Y", DirectionX_Y, "%.2f");
    writer.EndElement();
}

// Called once per XML element, with the Powder element before its balls, springs and elements.
// Powder resets the ball count but leaves the arrays alone, so the record must start with empty
// arrays or the count and the entries drift apart.
void PowderLoadInfo::ReadElement(const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes,
                                 int nCount)
{
    if (MatchXMLName("Powder", pName, nNameLength))
    {
        m_nIndex = ReadRoundInt(pAttributes, nCount, "Index", kNoRecord);
        m_nBallCount = 0;
        m_dwColor = static_cast<std::uint32_t>(ReadRoundInt(pAttributes, nCount, "Color", kNoRecord));
        m_nColorID = ReadRoundInt(pAttributes, nCount, "ColorID", kNoRecord);
        m_nGroup = ReadRoundInt(pAttributes, nCount, "Group", kNoRecord);
        // An old file's Type wins over JellyType when both are present; JellyType is read only
        // when Type is absent.
        if (const TXMLAttribute* pType = FindXMLAttribute("Type", pAttributes, nCount))
            m_nJellyType = JellyTypeOfOldType(pType->GetInt(0));
        else
            m_nJellyType = ReadRoundInt(pAttributes, nCount, "JellyType", 0);
        return;
    }
    if (MatchXMLName("Ball", pName, nNameLength))
    {
        // Each Ball raises the count and adds one entry to all six per-ball arrays, so index i
        // means the same ball in each of them.
        ++m_nBallCount;
        m_Radii.Add(ReadRoundFloat(pAttributes, nCount, "Rad", kDefaultRadius));
        m_Positions.Add(D3DXVECTOR2(ReadRoundFloat(pAttributes, nCount, "PosX", 0.0f),
                                    ReadRoundFloat(pAttributes, nCount, "PosY", 0.0f)));
        // These values stay for a ball that names no line or whose line can't be found: it loads
        // as not sticking, and the rest of its data is kept.
        std::uint32_t dwLine = kNoStickyLine;
        std::uint32_t dwSegment = 0;
        float fParam = 0.0f;
        float fStickyK = 0.0f;
        const TXMLAttribute* pLineName = FindXMLAttribute("StickyLineName", pAttributes, nCount);
        CLineObject* pLine = nullptr;
        // The name is resolved to a position in the scene's line list now, so the lines must be in
        // the scene before the powders are read, and a later reordering of that list would make
        // the stored position wrong.
        const int nLine =
            pLineName ? FindStickyLine(XMLTextToUtf8(pLineName->m_pValue, pLineName->m_nValueLength), &pLine)
                      : kNoRecord;
        if (pLine)
        {
            dwLine = static_cast<std::uint32_t>(nLine);
            // Compared unsigned, so a negative segment also becomes the last one.
            dwSegment =
                static_cast<std::uint32_t>(ReadRoundInt(pAttributes, nCount, "StickyLine_InternalIndex", 0));
            // With 4 segments, an index of 7 or of -1 (0xFFFFFFFF) ends as 3. The subtraction
            // can't wrap, since FindStickyLine refuses lines without segments.
            if (dwSegment > pLine->m_dwNumLines - 1)
                dwSegment = pLine->m_dwNumLines - 1;
            fStickyK = ReadRoundFloat(pAttributes, nCount, "StickyK", 0.0f);
            fParam = ReadRoundFloat(pAttributes, nCount, "StickyLineParam", 0.0f);
        }
        // Added for balls without a line too; skipping them would shift the entries of later
        // balls.
        m_StickyLines.Add(dwLine);
        m_StickySegments.Add(dwSegment);
        m_StickyParams.Add(fParam);
        m_StickyK.Add(fStickyK);
        return;
    }
    if (MatchXMLName("Spring", pName, nNameLength))
        m_Springs.AddNew()->Read(pAttributes, nCount);
    else if (MatchXMLName("Element", pName, nNameLength))
        m_Elements.AddNew()->Read(pAttributes, nCount);
}

void GroupLoadInfo::ReadElement(const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes,
                                int nCount)
{
    if (MatchXMLName("Powder", pName, nNameLength))
    {
        // Inside a group a Powder element is only a reference: its Index is the position of a
        // member in the round's powder list.
        m_Members.Add(static_cast<std::uint32_t>(ReadRoundInt(pAttributes, nCount, "Index", 0)));
    }
    else if (MatchXMLName("Group", pName, nNameLength))
    {
        m_nIndex = ReadRoundInt(pAttributes, nCount, "Index", kNoRecord);
        m_nJellyType = ReadRoundInt(pAttributes, nCount, "JellyType", kNoRecord);
        m_fFaceCenterX = ReadRoundFloat(pAttributes, nCount, "FaceCenter_X", 0.0f);
        m_fFaceCenterY = ReadRoundFloat(pAttributes, nCount, "FaceCenter_Y", 0.0f);
        m_fFaceDirectionX = ReadRoundFloat(pAttributes, nCount, "FaceDirection_X", 0.0f);
        m_fFaceDirectionY = ReadRoundFloat(pAttributes, nCount, "FaceDirection_Y", 0.0f);
    }
    else if (MatchXMLName("Prop", pName, nNameLength))
    {
        m_Props.AddNew()->Read(pAttributes, nCount);
    }
    else if (MatchXMLName("Attachment", pName, nNameLength))
    {
        // Reset before filling, because ReadElement picks spring and element slots by their Ball0
        // and leftover values would send new ones to the wrong slot.
        AttachmentLoadInfo* pAttachment = m_Attachments.AddNew();
        *pAttachment = AttachmentLoadInfo();
        pAttachment->Powder0 = ReadRoundInt(pAttributes, nCount, "Powder0", kNoRecord);
        pAttachment->Powder1 = ReadRoundInt(pAttributes, nCount, "Powder1", kNoRecord);
    }
    else if (!m_Attachments.IsEmpty() &&
             (MatchXMLName("Spring", pName, nNameLength) || MatchXMLName("Element", pName, nNameLength)))
    {
        // Springs and elements belong to the attachment read last; those that come before any
        // attachment are ignored.
        m_Attachments.GetLast()->ReadElement(pName, nNameLength, pAttributes, nCount);
    }
}
