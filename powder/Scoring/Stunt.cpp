/*
 * Builds stunt records and holds the tables of base points and icon labels by type. A new stunt is
 * stamped with the scene time, and some types get their points right away, while the others start
 * at 0 points. Balls then join as actors, targets or partners, each list refusing a ball it
 * already holds.
 */
#include "powder/Scoring/Stunt.h"

#include "powder/Bodies/PowderBall.h"
#include "powder/Scoring/ScoringRules.h"

namespace
{
// Fixes the table's size: an entry too many does not compile, but one too few leaves a null
// pointer that GetStuntIconName would return.
constexpr int kStuntIconCount = 20;
// Entries 0 to 9 follow the values of enScoreMove, so a stunt type indexes its own label; keep the
// order when editing.
constexpr const char* kStuntIconNames[kStuntIconCount] = {"Clear Screen",
                                                          "Slide",
                                                          "Rainy\r\nDay",
                                                          "Split",
                                                          "Sniper",
                                                          "Air\r\nStrike",
                                                          "Magnet",
                                                          "Birdy",
                                                          "Helpful\r\nNudge",
                                                          "Ballistic",
                                                          "Blind\r\nshot",
                                                          "RetryCount_Target",
                                                          "StuntCount_Target",
                                                          "ComboCount_Target",
                                                          "Target_Success",
                                                          "Target_Fail",
                                                          "EmpyIcon",
                                                          "Time",
                                                          "Unused3",
                                                          "LastStunt"};

// Rainy Day, Split, Magnet and Helpful Nudge are the stunt types with base points that are absent
// here, so they are built with 0 points.
bool ScoresAtConstruction(int nType)
{
    return nType == SCORE_CLEAR_SCREEN || nType == SCORE_SLIDE || nType == SCORE_SNIPER ||
           nType == SCORE_AIR_STRIKE || nType == SCORE_BIRDY || nType == SCORE_BALLISTIC;
}
} // namespace

int GetStuntBasePoints(int nStuntType)
{
    switch (nStuntType)
    {
    case SCORE_CLEAR_SCREEN:
        return 50;
    case SCORE_SLIDE:
        return 200;
    case SCORE_RAINY_DAY:
        return 500;
    case SCORE_SPLIT:
        return 800;
    case SCORE_SNIPER:
        return 400;
    case SCORE_AIR_STRIKE:
        return 200;
    case SCORE_MAGNET:
        return 300;
    case SCORE_BIRDY:
        return 1000;
    case SCORE_HELPFUL_NUDGE:
        return 1000;
    case SCORE_BALLISTIC:
        return 2500;
    default:
        return 0;
    }
}

const char* GetStuntIconName(int nIndex)
{
    // The mask drops the top byte and makes the index non-negative: 0x01000003 gives entry 3, and
    // -1 becomes 0x00FFFFFF, which lies beyond the table.
    const int nEntry = nIndex & 0x00FFFFFF;
    return nEntry < kStuntIconCount ? kStuntIconNames[nEntry] : "";
}

CStunt::CStunt()
{
    m_fTime = SceneTimeNow();
    m_fFirstTime = m_fTime;
}

CStunt::CStunt(int nType, float fTimeLeft)
{
    m_nStuntType = nType;
    m_fTimeLeft = fTimeLeft;
    m_fTime = SceneTimeNow();
    m_fFirstTime = m_fTime;
    // Unknown types get no base points rather than an undefined value.
    m_nBasePoints = GetStuntBasePoints(nType);
    // The multiplier is taken at this moment: a Slide built at multiplier 3 holds 600 points, and
    // a later change of multiplier does not touch them.
    if (ScoresAtConstruction(nType))
        m_nPoints = m_nBasePoints * StuntMultiplier();
}

int CStunt::AddActor(CPowderBall* pPowder)
{
    return m_Actors.AddUnique(pPowder) >= 0 ? 1 : 0;
}

int CStunt::HasTarget(const CPowderBall* pPowder) const
{
    for (const TStuntTarget& target : m_Targets)
    {
        if (target.pPowder == pPowder)
            return 1;
    }
    return 0;
}

int CStunt::AddTarget(CPowderBall* pPowder)
{
    // A ball added a second time keeps the start position noted the first time.
    if (HasTarget(pPowder))
        return 0;
    TStuntTarget target;
    target.pPowder = pPowder;
    // A null ball is accepted once, with no centre to note; the end test treats such an entry as
    // removed.
    if (pPowder)
        target.vStart = pPowder->m_vCenter;
    m_Targets.Add(target);
    return 1;
}

int CStunt::AddPartner(CPowderBall* pPowder)
{
    return m_Partners.AddUnique(pPowder) >= 0 ? 1 : 0;
}
