/*
 * Turns loaded rounds into lines of text for printing. DescribeRound has CountRound tally the
 * round's records, one pass over the groups and one over the powders, and formats the totals.
 * DescribeLevel does this for each round of the scene in order and closes with the level CRC.
 */
#include "tools/rounds/RoundsReport.h"

#include "powder/Bodies/JellyType.h"
#include "tools/rounds/EventLevel.h"

#include <cstdio>

namespace
{
struct TRoundCounts
{
    int nDrobbles = 0;
    int nBombs = 0;
    int nCoins = 0;
    int nMarked = 0;
    int nOtherGroups = 0;
    int nBalls = 0;
    int nSprings = 0;
    int nElements = 0;
    int nAttachments = 0;
};

TRoundCounts CountRound(const CGameRound& round)
{
    TRoundCounts counts;
    for (const GroupLoadInfo& group : round.m_Groups)
    {
        switch (group.m_nJellyType)
        {
        case JELLY_DROBBLE:
            ++counts.nDrobbles;
            break;
        case JELLY_BOMB:
            ++counts.nBombs;
            break;
        case JELLY_COIN:
            ++counts.nCoins;
            break;
        case JELLY_OVERRIDE_COLOR:
            ++counts.nMarked;
            break;
        // Each group falls into exactly one case, so the five group counts add up to the group
        // total printed ahead of them.
        default:
            ++counts.nOtherGroups;
            break;
        }
        counts.nAttachments += group.m_Attachments.GetSize();
    }
    for (const PowderLoadInfo& powder : round.m_Powders)
    {
        counts.nBalls += powder.m_nBallCount;
        counts.nSprings += powder.m_Springs.GetSize();
        counts.nElements += powder.m_Elements.GetSize();
    }
    return counts;
}
} // namespace

std::string DescribeRound(const CGameRound& round, const std::string& fileName)
{
    const TRoundCounts c = CountRound(round);
    char szLine[512];
    // snprintf cuts a line longer than 511 characters, so a very long file name costs the end of
    // the line, where the CRC stands.
    std::snprintf(
        szLine, sizeof(szLine),
        "%s: %d groups (%d Drobbles, %d bombs, %d coins, %d marked, %d other), %d powders, %d balls, "
        "%d springs, %d elements, %d attachments, %d targets, %d tutorial elements, CRC 0x%08X",
        fileName.c_str(), round.m_Groups.GetSize(), c.nDrobbles, c.nBombs, c.nCoins, c.nMarked,
        c.nOtherGroups, round.m_Powders.GetSize(), c.nBalls, c.nSprings, c.nElements, c.nAttachments,
        round.m_Targets.GetSize(), round.m_TutorialElements.GetSize(), round.m_dwCurrentCRC);
    return szLine;
}

std::vector<std::string> DescribeLevel(CEventLevel& level)
{
    std::vector<std::string> lines;
    const CGameScene& scene = level.Scene();
    // The name comes from the position in the scene: index 0 is reported as Round1.XML.
    for (int k = 0; k < scene.m_Rounds.GetSize(); ++k)
        lines.push_back(DescribeRound(*scene.m_Rounds[k], "Round" + std::to_string(k + 1) + ".XML"));
    const std::uint32_t dwComputed = level.ComputedLevelCRC();
    const std::uint32_t dwStored = level.Info().dwLevelCRC32;
    char szLine[160];
    // The signed decimal is the form the description stores: 0xFFFFFFFE prints as LevelCRC32="-2".
    // The comparison itself is made on the unsigned 32-bit patterns.
    std::snprintf(szLine, sizeof(szLine), "level CRC 0x%08X (LevelCRC32=\"%d\"), LevelInfo.XML %s",
                  dwComputed, static_cast<int>(dwComputed),
                  dwComputed == dwStored ? "agrees" : "holds another value");
    lines.push_back(szLine);
    return lines;
}
