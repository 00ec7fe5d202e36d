/*
 * Holds the small calculations that the stunts, the displayers and the performing code share:
 * scene time, the stunt multiplier, limited addition, squared distance, colour lightening and the
 * per-frame end test. The first two go through the global scene pointer and fall back to neutral
 * values. The end test only reads the stunt and reports two flags, so closing the stunt or holding
 * its countdown is left to the caller.
 */
#include "powder/Scoring/ScoringRules.h"

#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/Stunt.h"

#include <algorithm>
#include <climits>

float SceneTimeNow()
{
    return gGlobalPointerToScene ? gGlobalPointerToScene->m_fSceneTime : 0.0f;
}

int StuntMultiplier()
{
    // Both links may be absent, and the fallback of 1 leaves a product such as base points x
    // multiplier unchanged.
    const CScoreCombo* pTracker = gGlobalPointerToScene ? gGlobalPointerToScene->GetStuntTracker() : nullptr;
    return pTracker ? pTracker->GetMultiplier() : 1;
}

int SaturatingAdd(int a, std::int64_t b)
{
    // The int is widened to 64 bits before the addition, so INT_MAX + 1 is formed as 2147483648
    // and then limited to 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(a + b, INT_MIN, INT_MAX));
}

float DistanceSquared(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

std::uint32_t LightenHalfway(std::uint32_t dwColor)
{
    std::uint32_t dwResult = 0;
    for (int nShift = 0; nShift < 32; nShift += 8)
    {
        const float b = static_cast<float>((dwColor >> nShift) & 0xFFu);
        // The fraction is cut off: 155 becomes 205 and 0 becomes 127, while 255 stays 255, so an
        // opaque alpha byte stays opaque.
        const auto nLight = static_cast<std::uint32_t>((255.0f - b) * 0.5f + b);
        dwResult |= (nLight & 0xFFu) << nShift;
    }
    return dwResult;
}

namespace
{
TStuntEndTest TestActors(const CStunt& stunt)
{
    TStuntEndTest test;
    bool bAllRemoved = true;
    bool bKeptOpen = false;
    for (const CPowderBall* pActor : stunt.m_Actors)
    {
        if (!pActor)
            continue;
        // Read before the removed check, so a ball that has already been removed can still hold
        // the stunt open.
        if (pActor->m_bKeepOpen)
            bKeptOpen = true;
        if (pActor->m_bRemoved)
            continue;
        // Reached only for a present ball. Null entries are skipped, so a list of nothing but
        // nulls counts as all removed.
        bAllRemoved = false;
        if (pActor->m_pGroup && pActor->m_pGroup->m_nState == GROUP_STATE_AFTER_ACTION)
            test.bPaused = true;
    }
    test.bPaused = test.bPaused || bKeptOpen;
    test.bFinished = bAllRemoved && !bKeptOpen;
    return test;
}

TStuntEndTest TestTargets(const CStunt& stunt)
{
    TStuntEndTest test;
    // With no actors a Birdy gets both flags false, so this test does not end it even when its
    // targets are gone.
    if (stunt.m_nStuntType == SCORE_BIRDY)
        return test;
    test.bFinished =
        std::all_of(stunt.m_Targets.begin(), stunt.m_Targets.end(),
                    [](const TStuntTarget& target) { return !target.pPowder || target.pPowder->m_bRemoved; });
    return test;
}
} // namespace

TStuntEndTest TestStuntEnd(const CStunt& stunt)
{
    // The actors alone decide as soon as one is listed; targets are looked at only for an empty
    // actor list.
    return stunt.m_Actors.IsEmpty() ? TestTargets(stunt) : TestActors(stunt);
}
