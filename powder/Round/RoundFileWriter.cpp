// Writing one round file (an editor service). The writer replaces the file only when the whole
// document reached the disk, so a failed save leaves the previous file and the saved CRC as they were.

#include "coreengine/Diagnostics/AbsentHook.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/Physics/LineObject.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundFileIO.h"
#include "powder/Round/RoundSaveQuestion.h"
#include "powder/Round/RoundTutorialElements.h"
#include "powder/Round/RoundXMLValues.h"
#include "powder/Scene/GameScene.h"

namespace
{
// Not owned: whoever installs the asker keeps it alive while it is set. While it is null, changed
// rounds are saved without a question.
IRoundSaveQuestion* gpSaveQuestion = nullptr;

// The collision line a ball is bound to, when it still exists and has a name to be found by.
const CLineObject* NamedStickyLine(std::uint32_t dwLine)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    // The index is compared as unsigned before it is cast, so only a place inside the line list
    // reaches the lookup. An empty slot or a line without a name also gives null.
    if (!pScene || dwLine == kNoStickyLine ||
        dwLine >= static_cast<std::uint32_t>(pScene->m_LineObjects.GetSize()))
        return nullptr;
    const CLineObject* pLine = pScene->m_LineObjects[static_cast<int>(dwLine)];
    return pLine && pLine->m_Name.c_str()[0] != '\0' ? pLine : nullptr;
}

void WriteBall(CXMLWriter& writer, const PowderLoadInfo& powder, int nBall, int nRoundBall)
{
    writer.StartElement("Ball");
    WriteRoundInt(writer, "Index", nRoundBall);
    WriteRoundFloat(writer, "PosX", powder.m_Positions[nBall].x);
    WriteRoundFloat(writer, "PosY", powder.m_Positions[nBall].y);
    WriteRoundFloat(writer, "Rad", powder.m_Radii[nBall]);
    // The four sticky attributes are written together or not at all; a ball whose line is gone or
    // nameless is saved as an unbound ball.
    if (const CLineObject* pLine = NamedStickyLine(powder.m_StickyLines[nBall]))
    {
        writer.AddAttribute("StickyLineName", pLine->m_Name);
        WriteRoundInt(writer, "StickyLine_InternalIndex", static_cast<int>(powder.m_StickySegments[nBall]));
        WriteRoundFloat(writer, "StickyK", powder.m_StickyK[nBall]);
        WriteRoundFloat(writer, "StickyLineParam", powder.m_StickyParams[nBall]);
    }
    writer.EndElement();
}

// Ball numbers run on over the powders, so the written indices are the round-wide numbers.
void WritePowder(CXMLWriter& writer, const PowderLoadInfo& powder, int& nRoundBall)
{
    writer.StartElement("Powder");
    WriteRoundInt(writer, "Index", powder.m_nIndex);
    // Written as a signed number, so a colour above 2147483647 comes out negative: 0xFFFFFFFF is
    // written as -1.
    WriteRoundInt(writer, "Color", static_cast<int>(powder.m_dwColor));
    WriteRoundInt(writer, "ColorID", powder.m_nColorID);
    WriteRoundInt(writer, "Group", powder.m_nGroup);
    WriteRoundInt(writer, "JellyType", powder.m_nJellyType);
    // Balls go before springs and elements, because the reader refuses a part that names a ball
    // its powder does not yet count. nRoundBall is shared by all powders: with 4 and 3 balls, the
    // first writes 0 to 3 and the second 4 to 6.
    for (int i = 0; i < powder.m_nBallCount; ++i)
        WriteBall(writer, powder, i, nRoundBall++);
    for (const SpringLoadInfo& spring : powder.m_Springs)
        spring.Write(writer);
    for (const ElementLoadInfo& element : powder.m_Elements)
        element.Write(writer);
    writer.EndElement();
}

void WriteGroup(CXMLWriter& writer, const GroupLoadInfo& group)
{
    writer.StartElement("Group");
    WriteRoundInt(writer, "Index", group.m_nIndex);
    WriteRoundInt(writer, "JellyType", group.m_nJellyType);
    WriteRoundFloat(writer, "FaceCenter_X", group.m_fFaceCenterX);
    WriteRoundFloat(writer, "FaceCenter_Y", group.m_fFaceCenterY);
    WriteRoundFloat(writer, "FaceDirection_X", group.m_fFaceDirectionX);
    WriteRoundFloat(writer, "FaceDirection_Y", group.m_fFaceDirectionY);
    for (const PropLoadInfo& prop : group.m_Props)
        prop.Write(writer);
    // A member is a Powder tag with nothing but its index, which the reader takes as a reference
    // because it stands inside a Group.
    for (std::uint32_t dwMember : group.m_Members)
    {
        writer.StartElement("Powder");
        WriteRoundInt(writer, "Index", static_cast<int>(dwMember));
        writer.EndElement();
    }
    for (const AttachmentLoadInfo& attachment : group.m_Attachments)
    {
        writer.StartElement("Attachment");
        WriteRoundInt(writer, "Powder0", attachment.Powder0);
        WriteRoundInt(writer, "Powder1", attachment.Powder1);
        attachment.Springs[0].Write(writer);
        attachment.Springs[1].Write(writer);
        attachment.Elements[0].Write(writer);
        attachment.Elements[1].Write(writer);
        writer.EndElement();
    }
    writer.EndElement();
}

} // namespace

void WriteRoundElements(CXMLWriter& writer, const CGameRound& round)
{
    writer.StartElement("Round");
    // The fraction is cut off, not rounded: 90.7 is written as 90.
    WriteRoundInt(writer, "Seconds", static_cast<int>(round.m_fTimeLimit));
    WriteTutorialElementsOfRound(writer, round);
    if (!round.m_Targets.IsEmpty())
        round.WriteRoundTargets(writer);
    int nRoundBall = 0;
    for (const PowderLoadInfo& powder : round.m_Powders)
        WritePowder(writer, powder, nRoundBall);
    // Groups follow all powders, since the reader accepts as a member only a powder it has already
    // read.
    for (const GroupLoadInfo& group : round.m_Groups)
        WriteGroup(writer, group);
    writer.EndElement();
}

namespace
{
// 1 when the whole document replaced the file.
int WriteRoundDocument(const char* pszPath, const CGameRound& round)
{
    CXMLWriter writer(pszPath);
    WriteRoundElements(writer, round);
    // Close gives the verdict on the whole document, so it comes after the last element and its
    // result is passed on.
    return writer.Close();
}

bool MaySaveChangedRound()
{
    return !gpSaveQuestion ||
           gpSaveQuestion->AskSaveChangedRound(kRoundCRCChangedCaption, kRoundCRCChangedText);
}
} // namespace

void SetRoundSaveQuestion(IRoundSaveQuestion* pAsker)
{
    gpSaveQuestion = pAsker;
}

IRoundSaveQuestion* GetRoundSaveQuestion()
{
    // Saving reads gpSaveQuestion directly instead of calling this, so an absent asker there
    // simply means yes.
    return InstalledOrReported(gpSaveQuestion, "IRoundSaveQuestion");
}

// Gives 1 when the file was written and 0 when the user declined or the write failed. The CRC is
// calculated afresh first, so the question is asked only when the round differs from what was last
// loaded or saved; an unchanged round is still written, without asking.
int SaveRoundFile(const String& path, CGameRound* pRound)
{
    pRound->CalculateCRC();
    if (pRound->m_dwCurrentCRC != pRound->m_dwSavedCRC && !MaySaveChangedRound())
        return 0;
    if (!WriteRoundDocument(path.c_str(), *pRound))
    {
        DebugLog("round save: %s could not be written; the previous file is kept", path.c_str());
        return 0;
    }
    // Set only after a successful write, so after a failed one the round still counts as changed
    // and the next save asks again.
    pRound->m_dwSavedCRC = pRound->m_dwCurrentCRC;
    return 1;
}
