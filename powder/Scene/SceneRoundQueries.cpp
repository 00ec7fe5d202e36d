/*
 * Answers how much of something a level holds or a player has scored, and marks the bodies left in
 * the scene. The counts draw on two sources: the load data of the rounds, which covers the whole
 * level whatever has been spawned, and the live groups and combos, which change during play. Most
 * results are returned, but CountRoundCreatures() stores its totals in the scene. FlagLeftovers()
 * writes to the live bodies, and the round census reads that flag to count a bomb for each player
 * colour.
 */
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/ScoreMove.h"
#include "powder/Scoring/Stunt.h"

namespace
{
// A split record gathers every pair of parts its pops formed, so it stands for that many stunts.
std::uint32_t StuntWeight(const CStunt& stunt)
{
    if (stunt.m_nStuntType != SCORE_SPLIT)
        return 1;
    // A split with 3 hits counts as 3. Zero or negative hits give 0, since casting a negative
    // number would wrap to a huge count.
    return stunt.m_nHits > 0 ? static_cast<std::uint32_t>(stunt.m_nHits) : 0u;
}

std::uint32_t CountScoredStunts(const CScoreCombo& tracker, int nStuntType)
{
    std::uint32_t nCount = 0;
    for (const CStunt& stunt : tracker.m_Stunts)
    {
        // Stunts worth no points are left out.
        if (stunt.m_nStuntType == nStuntType && stunt.m_nPoints != 0)
            nCount += StuntWeight(stunt);
    }
    return nCount;
}

bool IsRoundPowderBomb(const CGameRound& round, int nPowder)
{
    return nPowder >= 0 && nPowder < round.m_Powders.GetSize() &&
           round.m_Powders[nPowder].m_nJellyType == JELLY_BOMB;
}

// Attachments hanging from a bomb go with the bomb; only the others are round contents of their own.
std::uint32_t CountNonBombAttachments(const CGameRound& round)
{
    std::uint32_t nCount = 0;
    for (const GroupLoadInfo& group : round.m_Groups)
    {
        for (const AttachmentLoadInfo& attachment : group.m_Attachments)
        {
            // An index outside the round's powders is not a bomb, so such an attachment is
            // counted.
            if (!IsRoundPowderBomb(round, attachment.Powder0))
                ++nCount;
        }
    }
    return nCount;
}
} // namespace

std::uint32_t CGameScene::CountStunts(int nStuntType) const
{
    std::uint32_t nCount = 0;
    for (const CScoreCombo* pTracker : m_FinishedCombos)
    {
        if (pTracker)
            nCount += CountScoredStunts(*pTracker, nStuntType);
    }
    // The combo still running is added to the finished ones, so a stunt counts before its combo
    // ends.
    if (m_pStuntTracker)
        nCount += CountScoredStunts(*m_pStuntTracker, nStuntType);
    return nCount;
}

std::uint32_t CGameScene::CountRoundDrobbles() const
{
    std::uint32_t nCount = 0;
    for (const CGameRound* pRound : m_Rounds)
    {
        if (!pRound)
            continue;
        for (const GroupLoadInfo& group : pRound->m_Groups)
        {
            // One group counts once, however many bodies it has.
            if (group.m_nJellyType == JELLY_DROBBLE)
                ++nCount;
        }
    }
    return nCount;
}

std::uint32_t CGameScene::CountActiveDrobbles() const
{
    std::uint32_t nCount = 0;
    for (const CPowderGroup* pGroup : m_Groups)
    {
        if (pGroup && pGroup->IsDrobble() && !pGroup->HasOverrideColor())
            ++nCount;
    }
    return nCount;
}

void CGameScene::CountRoundCreatures()
{
    // The totals are cleared first so that a second call does not add to the old ones.
    m_nRoundBombs = 0;
    m_nLevelCoins = 0;
    m_nRoundAttachments = 0;
    for (const CGameRound* pRound : m_Rounds)
    {
        if (!pRound)
            continue;
        for (const PowderLoadInfo& powder : pRound->m_Powders)
        {
            if (powder.m_nJellyType == JELLY_BOMB)
                ++m_nRoundBombs;
            else if (powder.m_nJellyType == JELLY_COIN)
                ++m_nLevelCoins;
        }
        m_nRoundAttachments += CountNonBombAttachments(*pRound);
    }
}

void CGameScene::FlagLeftovers()
{
    for (CPowderBall* pPowder : m_Powders)
    {
        if (pPowder && IsSpecialJellyType(pPowder->m_nJellyType))
            pPowder->m_bLeftover = 1;
    }
}
