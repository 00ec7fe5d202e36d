// The round file reader: start and end tags of a round file fill the round's records. A file that
// breaks the format's structure or refers to balls and powders it does not hold is refused whole:
// the first problem stops the parse and stays in m_ReadProblem.

#include "powder/Round/GameRound.h"
#include "powder/Round/RoundFileChecks.h"
#include "powder/Round/RoundTutorialElements.h"
#include "powder/Round/RoundXMLValues.h"

#include <string>

namespace
{
constexpr int kContinue = 0;
constexpr int kStopParse = -1;

bool Is(const char* pszName, const char16_t* pName, int nNameLength)
{
    return MatchXMLName(pszName, pName, nNameLength);
}

// Only the first problem is kept, with the line the parser stands on; later calls leave it alone.
// The reason must not be empty, since an empty one counts as no problem. The return value is the
// stop code, so a handler can refuse and leave in one statement.
int Refuse(CGameRound& round, const std::string& reason)
{
    if (!round.m_ReadProblem.IsSet())
    {
        round.m_ReadProblem.m_nLine = round.GetLine();
        round.m_ReadProblem.m_Reason = reason;
    }
    return kStopParse;
}

int ReadTarget(CGameRound& round, const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes,
               int nCount)
{
    CRoundTarget target;
    target.Read(pName, nNameLength, pAttributes, nCount);
    // Unknown target names are dropped without a word, as the format asks.
    if (target.m_nType != 0)
        round.m_Targets.Add(target);
    return kContinue;
}

int ReadTutorialElement(CGameRound& round, const TXMLAttribute* pAttributes, int nCount)
{
    // The element's own reader refuses a "Text" beyond the format's limit.
    std::string damage;
    if (!ReadTutorialElementOfRound(round, pAttributes, nCount, damage))
        return Refuse(round, damage);
    return kContinue;
}

int ReadGroupChild(CGameRound& round, const char16_t* pName, int nNameLength,
                   const TXMLAttribute* pAttributes, int nCount)
{
    // There is a last group here because ReadGroup sets m_bInGroup and adds the group together,
    // and this is called only while that flag is set.
    GroupLoadInfo& group = *round.m_Groups.GetLast();
    const bool bAttachmentPart = Is("Spring", pName, nNameLength) || Is("Element", pName, nNameLength);
    // A group's springs and elements belong to an attachment, so one must exist before the group
    // reads the tag.
    if (bAttachmentPart && group.m_Attachments.IsEmpty())
        return Refuse(round, "a Spring or Element of a group stands outside any Attachment");
    group.ReadElement(pName, nNameLength, pAttributes, nCount);
    // Inside a group a Powder tag does not start a new powder but names a member. The check looks
    // at the last member, so it has to follow ReadElement.
    if (Is("Powder", pName, nNameLength))
    {
        const std::string reason = CheckNewMember(round);
        if (!reason.empty())
            return Refuse(round, reason);
    }
    return kContinue;
}

int ReadPowderChild(CGameRound& round, const char16_t* pName, int nNameLength,
                    const TXMLAttribute* pAttributes, int nCount)
{
    if (Is("Prop", pName, nNameLength) || Is("Attachment", pName, nNameLength))
        return Refuse(round, "a Prop or Attachment stands outside any Group");
    const bool bPowderPart = Is("Ball", pName, nNameLength) || Is("Spring", pName, nNameLength) ||
                             Is("Element", pName, nNameLength);
    // Unknown names are skipped before the test for a powder, so they do no harm even at the start
    // of a file.
    if (!bPowderPart)
        return kContinue;
    if (round.m_Powders.IsEmpty())
        return Refuse(round, "a Ball, Spring or Element stands before any Powder");
    // The part goes to the powder begun last. The end of a Powder is not tracked, so this holds
    // until the next Powder starts.
    round.m_Powders.GetLast()->ReadElement(pName, nNameLength, pAttributes, nCount);
    const std::string reason = CheckNewPowderPart(round);
    return reason.empty() ? kContinue : Refuse(round, reason);
}

int ReadPowder(CGameRound& round, const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes,
               int nCount)
{
    // Moves the start past the previous powder's balls, and must run before AddNew makes the new
    // powder the last one. With powders of 4 and 3 balls, the second starts at 4 and a third at 7.
    if (!round.m_Powders.IsEmpty())
        round.m_nFirstBallOfLastPowder += round.m_Powders.GetLast()->m_nBallCount;
    round.m_Powders.AddNew()->ReadElement(pName, nNameLength, pAttributes, nCount);
    const std::string reason = CheckPowderColorID(*round.m_Powders.GetLast());
    return reason.empty() ? kContinue : Refuse(round, reason);
}

int ReadGroup(CGameRound& round, const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes,
              int nCount)
{
    if (round.m_bInGroup)
        return Refuse(round, "a Group stands inside another Group");
    round.m_bInGroup = 1;
    round.m_Groups.AddNew()->ReadElement(pName, nNameLength, pAttributes, nCount);
    const std::string reason = CheckGroupJellyType(*round.m_Groups.GetLast());
    return reason.empty() ? kContinue : Refuse(round, reason);
}
} // namespace

// The order of the tests decides what a tag means. Inside RoundTargets every other tag is taken as
// a target, whatever its name. Elsewhere a Powder starts a powder only outside a group; inside one
// it falls through to ReadGroupChild as a member.
int CGameRound::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                               int count)
{
    if (m_ReadProblem.IsSet())
        return kStopParse;
    if (Is("RoundTargets", name, nameLength))
    {
        m_bInTargets = 1;
        return kContinue;
    }
    if (m_bInTargets)
        return ReadTarget(*this, name, nameLength, attributes, count);
    if (Is("TutorialElement", name, nameLength))
        return ReadTutorialElement(*this, attributes, count);
    if (Is("Round", name, nameLength))
    {
        if (m_bInGroup)
            return Refuse(*this, "a Round element stands inside a Group");
        m_bInTargets = 0;
        m_bInGroup = 0;
        // Read back as written (whole seconds), so a round saved again keeps its time limit; without
        // the attribute the round keeps the one it was made with.
        m_fTimeLimit =
            static_cast<float>(ReadRoundInt(attributes, count, "Seconds", static_cast<int>(m_fTimeLimit)));
        return kContinue;
    }
    if (Is("Powder", name, nameLength) && !m_bInGroup)
        return ReadPowder(*this, name, nameLength, attributes, count);
    // Tested before the general group case, so that a Group inside a Group reaches ReadGroup and
    // is refused there instead of being read as a child.
    if (Is("Group", name, nameLength))
        return ReadGroup(*this, name, nameLength, attributes, count);
    if (m_bInGroup)
        return ReadGroupChild(*this, name, nameLength, attributes, count);
    return ReadPowderChild(*this, name, nameLength, attributes, count);
}

int CGameRound::OnElementEnd(const char16_t* name, int nameLength)
{
    if (m_ReadProblem.IsSet())
        return kStopParse;
    // The flag matters as well as the name: a Group tag among the targets is read as a target and
    // opens no group, so its end must not check the last group, which may not exist.
    if (Is("Group", name, nameLength) && m_bInGroup)
    {
        m_bInGroup = 0;
        const std::string reason = CheckFinishedGroup(*this, *m_Groups.GetLast());
        if (!reason.empty())
            return Refuse(*this, reason);
    }
    else if (Is("RoundTargets", name, nameLength))
    {
        m_bInTargets = 0;
    }
    return kContinue;
}

void CGameRound::OnError(HRESULT, const char* message)
{
    // Going through Refuse keeps an earlier, more exact reason if the parser also reports an error
    // afterwards.
    Refuse(*this, std::string("the XML is damaged: ") + (message ? message : "unknown error"));
}
