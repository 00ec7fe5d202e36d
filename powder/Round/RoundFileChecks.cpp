/*
 * Judges the records of a round as the reader fills them, and its groups once more when the whole
 * document has been read. The checks made during reading look only at the newest record, so they
 * have to run right after it is added. Ball numbers are round-wide: a powder owns the run of
 * numbers that begins where the balls of the powders before it end. Nothing here changes the
 * round; the first broken rule found comes back as a text for the report.
 */
#include "powder/Round/RoundFileChecks.h"

#include "powder/Overlays/TutorialElement.h"
#include "powder/Round/GameRound.h"

namespace
{
constexpr int kSmallestColorID = -1;
constexpr int kLargestColorID = 3;
constexpr int kBigBoomJelly = 2;

std::string Text(const char* pszText, long long a)
{
    return pszText + std::to_string(a);
}

// Round-wide number of the powder's first ball.
int FirstBallOf(const CGameRound& round, int nPowder)
{
    // With powders of 4, 3 and 5 balls, powder 2 starts at 4 + 3 = 7 and owns balls 7 to 11.
    int nFirst = 0;
    for (int i = 0; i < nPowder; ++i)
        nFirst += round.m_Powders[i].m_nBallCount;
    return nFirst;
}

bool InPowder(const CGameRound& round, int nPowder, int nBall)
{
    const int nFirst = FirstBallOf(round, nPowder);
    return nBall >= nFirst && nBall < nFirst + round.m_Powders[nPowder].m_nBallCount;
}

// The powder's first ball has the round-wide number nFirst.
std::string CheckBallsOfPowder(const CGameRound& round, int nPowder, int nFirst, const int* pBalls,
                               int nBalls)
{
    const int nCount = round.m_Powders[nPowder].m_nBallCount;
    for (int i = 0; i < nBalls; ++i)
    {
        // The lower bound is tested first, so the subtraction gives the ball's place within the
        // powder. With nFirst 7 and 5 balls, ball 11 gives 4 and passes, while ball 12 gives 5 and
        // is refused.
        if (pBalls[i] < nFirst || pBalls[i] - nFirst >= nCount)
            return Text("ball ", pBalls[i]) + Text(" is not a ball of powder ", nPowder);
    }
    return {};
}

bool IsPowderOfRound(const CGameRound& round, long long nPowder)
{
    return nPowder >= 0 && nPowder < round.m_Powders.GetSize();
}

bool IsMember(const GroupLoadInfo& group, int nPowder)
{
    for (std::uint32_t dwMember : group.m_Members)
    {
        // Members are unsigned, so both sides are compared as long long: a stored 4294967295 does
        // not match a powder number of -1, as it would after a cast to int.
        if (static_cast<long long>(dwMember) == nPowder)
            return true;
    }
    return false;
}

std::string CheckAttachmentBalls(const CGameRound& round, const AttachmentLoadInfo& attachment,
                                 const int* pBalls, int nBalls)
{
    // Each ball is tested by itself and may lie in either powder, so a spring with both balls in
    // the same one passes too.
    for (int i = 0; i < nBalls; ++i)
    {
        if (!InPowder(round, attachment.Powder0, pBalls[i]) &&
            !InPowder(round, attachment.Powder1, pBalls[i]))
            return Text("attachment ball ", pBalls[i]) + Text(" is in neither powder ", attachment.Powder0) +
                   Text(" nor powder ", attachment.Powder1);
    }
    return {};
}

std::string CheckAttachment(const CGameRound& round, const GroupLoadInfo& group,
                            const AttachmentLoadInfo& attachment)
{
    // Membership comes first because the ball tests index the powder list with Powder0 and
    // Powder1, and members were matched against that list when they were read.
    if (!IsMember(group, attachment.Powder0) || !IsMember(group, attachment.Powder1))
        return Text("an attachment joins powder ", attachment.Powder0) +
               Text(" and powder ", attachment.Powder1) +
               Text(", which are not both members of group ", group.m_nIndex);
    for (const SpringLoadInfo& spring : attachment.Springs)
    {
        // A first ball of -1 counts as an unfilled slot. Testing it before the balls makes the
        // report name the absent spring instead of a ball -1.
        if (spring.Ball0 == -1)
            return "an attachment lacks one of its two springs";
        const int anBalls[] = {spring.Ball0, spring.Ball1};
        std::string reason = CheckAttachmentBalls(round, attachment, anBalls, 2);
        if (!reason.empty())
            return reason;
    }
    for (const ElementLoadInfo& element : attachment.Elements)
    {
        if (element.Ball0 == -1)
            return "an attachment lacks one of its two area elements";
        const int anBalls[] = {element.Ball0, element.Ball1, element.Ball2};
        std::string reason = CheckAttachmentBalls(round, attachment, anBalls, 3);
        if (!reason.empty())
            return reason;
    }
    return {};
}
} // namespace

std::string CheckPowderColorID(const PowderLoadInfo& powder)
{
    if (powder.m_nColorID < kSmallestColorID || powder.m_nColorID > kLargestColorID)
        return Text("ColorID ", powder.m_nColorID) + " is outside -1..3";
    return {};
}

std::string CheckGroupJellyType(const GroupLoadInfo& group)
{
    if (group.m_nJellyType == kBigBoomJelly)
        return Text("group ", group.m_nIndex) + " is a big-boom jelly (JellyType 2), which cannot be spawned";
    return {};
}

// Needs at least one powder in the round. It uses the ball count as it stands at this moment, so a
// spring or element can only name balls its powder already counts.
std::string CheckNewPowderPart(const CGameRound& round)
{
    const int nPowder = round.m_Powders.GetSize() - 1;
    const PowderLoadInfo& powder = round.m_Powders[nPowder];
    // The reader keeps the number, so that checking a part does not walk every powder before it.
    const int nFirst = round.m_nFirstBallOfLastPowder;
    // Only the part just read is new; the ones before were checked when they were read.
    if (!powder.m_Springs.IsEmpty())
    {
        const SpringLoadInfo& spring = powder.m_Springs[powder.m_Springs.GetSize() - 1];
        const int anBalls[] = {spring.Ball0, spring.Ball1};
        std::string reason = CheckBallsOfPowder(round, nPowder, nFirst, anBalls, 2);
        if (!reason.empty())
            return "a spring's " + reason;
    }
    if (!powder.m_Elements.IsEmpty())
    {
        const ElementLoadInfo& element = powder.m_Elements[powder.m_Elements.GetSize() - 1];
        const int anBalls[] = {element.Ball0, element.Ball1, element.Ball2};
        std::string reason = CheckBallsOfPowder(round, nPowder, nFirst, anBalls, 3);
        if (!reason.empty())
            return "an area element's " + reason;
    }
    return {};
}

std::string CheckNewMember(const CGameRound& round)
{
    const int nGroups = round.m_Groups.GetSize();
    const GroupLoadInfo& group = round.m_Groups[nGroups - 1];
    const int nMember = group.m_Members.GetSize() - 1;
    // The cast turns a stored 4294967295 into -1, which then fails the range test and is reported
    // as -1.
    const long long nPowder = static_cast<int>(group.m_Members[nMember]);
    if (!IsPowderOfRound(round, nPowder))
        return Text("member powder ", nPowder) + Text(" is not one of the ", round.m_Powders.GetSize()) +
               " powders read before its group";
    // The loop stops before nMember, so the new entry is not compared with itself.
    for (int i = 0; i < nMember; ++i)
    {
        if (group.m_Members[i] == group.m_Members[nMember])
            return Text("powder ", nPowder) + " is listed twice in its group";
    }
    for (int g = 0; g < nGroups - 1; ++g)
    {
        if (IsMember(round.m_Groups[g], static_cast<int>(nPowder)))
            return Text("powder ", nPowder) +
                   Text(" is already a member of group ", round.m_Groups[g].m_nIndex);
    }
    return {};
}

// This waits for the end of the group, because an attachment's springs and elements arrive as tags
// of their own after it, and a member may be listed after the attachment that names it.
std::string CheckFinishedGroup(const CGameRound& round, const GroupLoadInfo& group)
{
    if (group.m_Members.IsEmpty())
        return Text("group ", group.m_nIndex) + " has no member powder";
    for (const AttachmentLoadInfo& attachment : group.m_Attachments)
    {
        std::string reason = CheckAttachment(round, group, attachment);
        if (!reason.empty())
            return reason;
    }
    return {};
}

std::string CheckAllGroups(const CGameRound& round)
{
    for (const GroupLoadInfo& group : round.m_Groups)
    {
        std::string reason = CheckFinishedGroup(round, group);
        if (!reason.empty())
            return reason;
    }
    return {};
}
