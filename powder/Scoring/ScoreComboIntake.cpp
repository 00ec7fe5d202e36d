/*
 * Decides what becomes of each incoming stunt event and score move. AddStunt filters an event
 * through IsDropped, fixes its position, then compares it with every open stunt of its type until
 * MatchOpenStunt says merge or drop; if none does, the event is stored as a new stunt.
 * AddScoreMove works on its own list, refusing repeats of some types and folding repeated pickups
 * into one record. Both push m_fLatestEvent forward, and it never moves back here.
 */
#include "powder/App/GameManager.h"
#include "powder/App/UserInformation.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Player/PlayerController.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/ScoringRules.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float kRainyDayDrop = 50.0f;
// Distances are compared squared, which saves the square root: 250 units for Rainy Day and Split,
// 500 for Birdy.
constexpr float kNearSquared = 250.0f * 250.0f;
constexpr float kBirdyNearSquared = 500.0f * 500.0f;
constexpr float kRainyDayMergeSeconds = 1.0f;
constexpr float kSplitTwinSeconds = 0.5f;
constexpr float kPickupRepeatSeconds = 0.5f;
constexpr int kPickupPoints = 1000;
// Pickups of the three player colours that pods come in.
constexpr int kLastPodPickup = SCORE_POD_PICKUP + 2;
// Move types below this (and the 50-point move) are stored once per tracker.
constexpr int kOncePerTrackerBelow = 19;

bool SharesActor(const CStunt& a, const CStunt& b)
{
    return std::any_of(b.m_Actors.begin(), b.m_Actors.end(),
                       [&a](CPowderBall* pActor) { return a.m_Actors.Find(pActor) >= 0; });
}

bool SharesTarget(const CStunt& a, const CStunt& b)
{
    return std::any_of(b.m_Targets.begin(), b.m_Targets.end(),
                       [&a](const TStuntTarget& target) { return a.HasTarget(target.pPowder) != 0; });
}

// The mean centre of the event's actors and targets; the position as it is when it has none.
D3DXVECTOR2 MeanPosition(const CStunt& stunt)
{
    D3DXVECTOR2 vSum(0.0f, 0.0f);
    int n = 0;
    for (const CPowderBall* pActor : stunt.m_Actors)
    {
        if (pActor)
        {
            vSum += pActor->m_vCenter;
            ++n;
        }
    }
    for (const TStuntTarget& target : stunt.m_Targets)
    {
        if (target.pPowder)
        {
            vSum += target.pPowder->m_vCenter;
            ++n;
        }
    }
    return n > 0 ? vSum / static_cast<float>(n) : stunt.m_vPosition;
}

// Where the event counts as happening: its own position, or its bodies' mean; a Rainy Day a little
// lower; an Air Strike behind the player's group.
D3DXVECTOR2 EventPosition(const CStunt& stunt)
{
    D3DXVECTOR2 vPos = stunt.m_vPosition;
    // A position of exactly (0, 0) is taken as not set.
    if (vPos.x == 0.0f && vPos.y == 0.0f)
        vPos = MeanPosition(stunt);
    if (stunt.m_nStuntType == SCORE_RAINY_DAY)
        vPos.y -= kRainyDayDrop;
    if (stunt.m_nStuntType != SCORE_AIR_STRIKE || !gGlobalPointerToScene)
        return vPos;
    const CGameScene& scene = *gGlobalPointerToScene;
    const CPlayerController* pController = scene.m_nControllers > 0 ? scene.m_apControllers[0] : nullptr;
    const CPowderGroup* pGroup = pController ? pController->m_pGroup : nullptr;
    if (!pGroup)
        return vPos;
    const D3DXVECTOR2& v = pGroup->m_vVelocity;
    const float fSpeed = std::sqrt(v.x * v.x + v.y * v.y);
    // A group at rest has no behind.
    if (fSpeed > 0.0f && std::isfinite(fSpeed))
        vPos -= v * (pGroup->m_fRadius / fSpeed);
    return vPos;
}

enum enIntake
{
    INTAKE_NEW,
    INTAKE_MERGE,
    INTAKE_DROP
};

// Expects an open stunt of the event's own type. INTAKE_NEW only means no match with this stunt,
// so the caller goes on to the next one. The Magnet case also changes the stunt it is given.
enIntake MatchOpenStunt(CStunt& stunt, const CStunt& event)
{
    const float fDistSq = DistanceSquared(stunt.m_vPosition, event.m_vPosition);
    switch (event.m_nStuntType)
    {
    case SCORE_SLIDE:
        return stunt.m_pSurface == event.m_pSurface && SharesActor(stunt, event) ? INTAKE_MERGE : INTAKE_NEW;
    case SCORE_RAINY_DAY:
        // Merge renews the stunt's time and position, so a chain can outlast the limit: events at
        // 10.0, 10.8 and 11.6 seconds, close together, all join one stunt.
        return fDistSq < kNearSquared && event.m_fTime - stunt.m_fTime < kRainyDayMergeSeconds ? INTAKE_MERGE
                                                                                               : INTAKE_NEW;
    case SCORE_SPLIT:
        // A twin of the same split is discarded, not merged: either an actor is shared, or both
        // began near each other within half a second.
        return SharesActor(stunt, event) ||
                       (fDistSq < kNearSquared && event.m_fFirstTime - stunt.m_fFirstTime < kSplitTwinSeconds)
                   ? INTAKE_DROP
                   : INTAKE_NEW;
    case SCORE_MAGNET:
        // The newer magnet takes its targets away from the older ones; it always stands alone.
        for (const TStuntTarget& target : event.m_Targets)
        {
            // Runs backwards because RemoveAtSwap fills the gap from the end, with an entry this
            // loop has already checked.
            for (int i = stunt.m_Targets.GetSize() - 1; i >= 0; --i)
            {
                if (stunt.m_Targets[i].pPowder == target.pPowder)
                    stunt.m_Targets.RemoveAtSwap(i);
            }
        }
        return INTAKE_NEW;
    case SCORE_BIRDY:
        return fDistSq < kBirdyNearSquared ? INTAKE_MERGE : INTAKE_NEW;
    case SCORE_HELPFUL_NUDGE:
        return SharesTarget(stunt, event) ? INTAKE_MERGE : INTAKE_NEW;
    default:
        return INTAKE_NEW;
    }
}
} // namespace

bool CScoreCombo::IsDropped(const CStunt& stunt) const
{
    if (!ProfileHasStunt(stunt.m_nStuntType))
        return true;
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return false;
    // FLT_MAX stands for a round that has not ended; with any smaller end time, new stunts are
    // refused.
    if (pScene->m_fRoundEndTime < FLT_MAX)
        return true;
    const int t = stunt.m_nStuntType;
    return pScene->m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ && t != SCORE_CLEAR_SCREEN &&
           t != SCORE_SLIDE && t != SCORE_AIR_STRIKE;
}

void CScoreCombo::AddStunt(const CStunt& event)
{
    if (IsDropped(event))
        return;
    // The event is const, so the corrected position goes into a copy, and matching compares
    // corrected positions on both sides.
    CStunt placed(event);
    placed.m_vPosition = EventPosition(event);
    m_fLatestEvent = std::max(m_fLatestEvent, placed.m_fTime);
    for (CStunt& stunt : m_Stunts)
    {
        // Finished stunts never absorb an event, so a repeat after the end starts a record of its
        // own.
        if (stunt.m_fTimeLeft < 0.0f || stunt.m_nStuntType != placed.m_nStuntType)
            continue;
        const enIntake intake = MatchOpenStunt(stunt, placed);
        if (intake == INTAKE_DROP)
            return;
        if (intake == INTAKE_MERGE)
        {
            Merge(stunt, placed);
            // The merge may have brought in new actors and targets, so the index must hear of it.
            // The subtraction turns the reference into the stunt's place in the array.
            m_OpenIndex.MarkChanged(static_cast<int>(&stunt - m_Stunts.GetData()));
            return;
        }
    }
    m_Stunts.Add(placed);
    // Perform must run on the stored record, not on the local copy that is about to vanish. An
    // event without points waits here until HitStunt gives it some.
    CStunt& stored = *m_Stunts.GetLast();
    if (stored.m_nPoints > 0)
        stored.Perform();
}

// Adds bodies and hits but no points, and does not perform the stunt again.
void CScoreCombo::Merge(CStunt& into, const CStunt& event)
{
    for (CPowderBall* pActor : event.m_Actors)
        into.AddActor(pActor);
    for (CPowderBall* pPartner : event.m_Partners)
        into.AddPartner(pPartner);
    for (const TStuntTarget& target : event.m_Targets)
    {
        // A target already present keeps its old entry, including its recorded start position.
        if (!into.HasTarget(target.pPowder))
            into.m_Targets.Add(target);
    }
    into.m_nHits = SaturatingAdd(into.m_nHits, event.m_nHits);
    into.m_fTime = SceneTimeNow();
    into.m_vPosition = event.m_vPosition;
    if (into.m_nStuntType == SCORE_MAGNET)
        into.m_fTimeLeft = event.m_fTimeLeft;
}

void CScoreCombo::AddScoreMove(CScoreMove& move)
{
    const int nType = move.m_nMoveType;
    const auto sameType = [nType](const CScoreMove& stored) { return stored.m_nMoveType == nType; };
    CScoreMove* pStored = std::find_if(m_ScoreMoves.begin(), m_ScoreMoves.end(), sameType);
    if (pStored == m_ScoreMoves.end())
        pStored = nullptr;
    // The first move of such a type stands, and later ones leave the tracker untouched.
    if ((nType < kOncePerTrackerBelow || nType == SCORE_MOVE_50) && pStored)
        return;
    m_fLatestEvent = std::max(m_fLatestEvent, move.m_fTime);
    const bool bPickup = nType >= SCORE_POD_PICKUP && nType <= kLastPodPickup;
    if (bPickup)
    {
        // The CScoreMove constructors set the count to INT_MAX, so a pickup must be set to 1
        // before it can be counted up. This changes the caller's object.
        move.m_nCount = 1;
        if (pStored)
        {
            // Pickups in quick succession add up in one move; a later one shows at its own place.
            if (move.m_fTime - pStored->m_fTime > kPickupRepeatSeconds)
                pStored->m_vPosition = move.m_vPosition;
            if (pStored->m_nCount < INT_MAX)
                ++pStored->m_nCount;
            // Keeps the record at most half a second behind the latest event: stored at 10.0, a
            // pickup at 10.2 leaves it at 10.0, while one at 12.0 moves it to 11.5.
            pStored->m_fTime = std::max(pStored->m_fTime, m_fLatestEvent - kPickupRepeatSeconds);
            // Recomputed from the count, so three pickups give 3000. The product is formed in 64
            // bits because large counts would overflow an int before SaturatingAdd could limit it.
            pStored->m_nPoints =
                SaturatingAdd(0, static_cast<std::int64_t>(pStored->m_nCount) * kPickupPoints);
            return;
        }
    }
    m_ScoreMoves.Add(move);
    m_vLastMovePosition = move.m_vPosition;
    m_nMovePoints = SaturatingAdd(m_nMovePoints, move.m_nPoints);
}
