/*
 * Decides whether one group record can become bodies and, on the way, adds up what its spawn will
 * take. CheckGroupCanSpawn turns the ball counts of the round's powders into first-ball numbers,
 * puts each member through CheckMember, and leaves the group as a whole to CheckFinishedGroup at
 * the end. A broken rule returns its reason text at once, so an empty string means success. A
 * member's index is checked before its record is read.
 */
#include "powder/Round/RoundSpawnCheck.h"

#include "powder/Round/GameRound.h"
#include "powder/Round/RoundFileChecks.h"

namespace
{
std::string Text(const char* pszText, long long n)
{
    return pszText + std::to_string(n);
}

bool ArraysHoldBalls(const PowderLoadInfo& powder)
{
    const int n = powder.m_nBallCount;
    return n >= 0 && powder.m_Radii.GetSize() == n && powder.m_Positions.GetSize() == n &&
           powder.m_StickyLines.GetSize() == n && powder.m_StickySegments.GetSize() == n &&
           powder.m_StickyParams.GetSize() == n && powder.m_StickyK.GetSize() == n;
}

bool InRange(int nBall, int nFirst, int nCount)
{
    // Testing the lower bound first keeps the subtraction small. With nFirst 10 and nCount 5,
    // balls 10 to 14 pass, while 15 gives 5 < 5 and fails.
    return nBall >= nFirst && nBall - nFirst < nCount;
}

// The springs and area elements of the powder join balls of the powder, whose first ball has that
// round-wide number.
std::string CheckPowderParts(const PowderLoadInfo& powder, int nPowder, int nFirst)
{
    const int n = powder.m_nBallCount;
    for (const SpringLoadInfo& spring : powder.m_Springs)
    {
        if (!InRange(spring.Ball0, nFirst, n) || !InRange(spring.Ball1, nFirst, n))
            return Text("a spring of powder ", nPowder) + " joins a ball of another powder";
    }
    for (const ElementLoadInfo& element : powder.m_Elements)
    {
        if (!InRange(element.Ball0, nFirst, n) || !InRange(element.Ball1, nFirst, n) ||
            !InRange(element.Ball2, nFirst, n))
            return Text("an area element of powder ", nPowder) + " holds a ball of another powder";
    }
    return {};
}

std::string CheckMember(const CGameRound& round, const GroupLoadInfo& group, int j, const int* pFirstBalls)
{
    // Widened so that a member number beyond the int range stays positive and fails the range
    // test, instead of turning negative in the cast to int.
    const long long nPowder = group.m_Members[j];
    if (nPowder >= round.m_Powders.GetSize())
        return Text("member powder ", nPowder) +
               Text(" is not one of the round's ", round.m_Powders.GetSize());
    // A repeated powder would be counted twice in the needs and added twice to the live group.
    for (int i = 0; i < j; ++i)
    {
        if (group.m_Members[i] == group.m_Members[j])
            return Text("powder ", nPowder) + " is listed twice in its group";
    }
    const int nMember = static_cast<int>(nPowder);
    const PowderLoadInfo& powder = round.m_Powders[nMember];
    if (!ArraysHoldBalls(powder))
        return Text("the ball arrays of powder ", nPowder) + " do not match its ball count";
    std::string reason = CheckPowderColorID(powder);
    if (reason.empty())
        reason = CheckPowderParts(powder, nMember, pFirstBalls[nMember]);
    return reason;
}
} // namespace

bool IsMemberOf(const GroupLoadInfo& group, int nPowder)
{
    for (std::uint32_t dwMember : group.m_Members)
    {
        if (static_cast<long long>(dwMember) == nPowder)
            return true;
    }
    return false;
}

std::string CheckGroupCanSpawn(const CGameRound& round, const GroupLoadInfo& group, TSpawnNeeds& needs)
{
    // After a failure further down, needs may hold partial sums, so it means something only
    // together with an empty reason.
    needs = TSpawnNeeds();
    std::string reason = CheckGroupJellyType(group);
    if (!reason.empty())
        return reason;
    DynArray<int> firstBalls;
    firstBalls.Resize(round.m_Powders.GetSize());
    int nBall = 0;
    for (int i = 0; i < round.m_Powders.GetSize(); ++i)
    {
        // Powders with 3, 5 and 2 balls get the first numbers 0, 3 and 8. Powders outside the
        // group count too, because ball numbers run through the whole round.
        firstBalls[i] = nBall;
        nBall += std::max(round.m_Powders[i].m_nBallCount, 0);
    }
    for (int j = 0; j < group.m_Members.GetSize(); ++j)
    {
        reason = CheckMember(round, group, j, firstBalls.GetData());
        if (!reason.empty())
            return reason;
        const PowderLoadInfo& powder = round.m_Powders[static_cast<int>(group.m_Members[j])];
        needs.nBalls += powder.m_nBallCount;
        needs.nSprings += powder.m_Springs.GetSize();
        needs.nElements += powder.m_Elements.GetSize();
        ++needs.nPowders;
    }
    reason = CheckFinishedGroup(round, group);
    if (!reason.empty())
        return reason;
    // An attachment becomes two springs and two area elements, so three attachments add six of
    // each.
    needs.nSprings += 2 * group.m_Attachments.GetSize();
    needs.nElements += 2 * group.m_Attachments.GetSize();
    return {};
}
