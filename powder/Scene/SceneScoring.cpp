/*
 * Adds points to the scene's score and settles the groups still controllable when a round is over.
 * Each update polls AwardLeftoverGroups, which pops the pickups at the front of
 * m_ControllableGroups and then settles the other groups one after another by the
 * kTimerControllableRebuild timer. SettleLeftoverGroup decides by colour and game mode whether a
 * group is paid, only counted or passed over. Paid groups go through AddScore like other points,
 * so the combo multiplier raises them too.
 */
#include "powder/App/GameTimer.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/ScoringRules.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace
{
constexpr float kPaidScale = 0.00002f;
constexpr float kPaidScaleBase = 1.5f;
constexpr std::uint32_t kPaidColor = 0xFFFFFFFFu;
constexpr int kLeftoverBonusPerPowder = 2000;
constexpr int kLeftoverDoublings = 2;
constexpr int kLeftoverSound = 82;
constexpr int kCheerSounds[] = {67, 66, 18};
constexpr float kPickupDelay = 1.0f;
constexpr float kFirstPayout = 1.0f;
constexpr float kPayoutInterval = 0.5f;
} // namespace

int CGameScene::GetScoreMultiplier() const
{
    return m_pStuntTracker ? m_pStuntTracker->GetMultiplier() : 1;
}

void CGameScene::AddScore(int nPoints, bool bShow, const D3DXVECTOR2* pPosition, float fScale,
                          std::uint32_t dwColor)
{
    // Multiplied in 64 bits because multiplier times points can exceed an int. The score gets the
    // full product; only the number shown is clamped to the int range.
    const std::int64_t nAdded = static_cast<std::int64_t>(GetScoreMultiplier()) * nPoints;
    m_nScore = SaturatingAdd(m_nScore, nAdded);
    // A shown score needs a place to show it; without one only the points count.
    if (bShow && pPosition)
        ShowFloatingScore(static_cast<int>(std::clamp<std::int64_t>(nAdded, INT_MIN, INT_MAX)), *pPosition,
                          fScale, dwColor);
}

void CGameScene::ShowFloatingScore(int nAmount, const D3DXVECTOR2& vPosition, float fScale,
                                   std::uint32_t dwColor)
{
    String text;
    // Widened before the sign is dropped, since negating INT_MIN as an int would overflow. The
    // minus sign is put back as text.
    const std::int64_t nValue = nAmount;
    text.SetNumberWithCommas(static_cast<std::uint64_t>(nValue < 0 ? -nValue : nValue));
    if (nValue < 0)
        text = String("-") + text;
    DrawFloatingDigits(text, vPosition, fScale, dwColor);
}

// With bNow false, slot i waits until the timer has passed 1.0 + 0.5 * (i + 1): 1.5 for the first
// group, 2.0 for the second, 2.5 for the third. With bNow true all waits are skipped and the
// remaining groups are settled in this one call.
int CGameScene::AwardLeftoverGroups(bool bNow)
{
    CGameTimer& timer = gGameTimers[kTimerControllableRebuild];
    if (timer.HasPassed(kPickupDelay) || bNow)
        PopLeadingPickups();
    const float fElapsed = timer.GetElapsedTime();
    if (fElapsed <= kFirstPayout && !bNow)
        return timer.UpdateElapsed();
    // Recorded attempts pay no leftover bonus.
    if (!bNow && (m_bRecording || m_bPlaying) && !m_bSharedClip)
        m_ControllableGroups.Resize(0);
    for (int i = 0; i < m_ControllableGroups.GetSize(); ++i)
    {
        CPowderGroup* pGroup = m_ControllableGroups[i];
        if (!pGroup || pGroup->m_dwNumPowders == 0)
            continue;
        if (!bNow && !timer.HasPassed(kFirstPayout + kPayoutInterval * static_cast<float>(i + 1)))
            continue;
        SettleLeftoverGroup(*pGroup, i, bNow);
        // The slot is nulled, not removed, so the groups behind it keep their index, which sets
        // their waiting time, bonus doubling and pitch. The list is emptied once its last slot is
        // settled.
        m_ControllableGroups[i] = nullptr;
        if (i == m_ControllableGroups.GetSize() - 1)
        {
            m_ControllableGroups.Resize(0);
            break;
        }
    }
    return timer.UpdateElapsed();
}

void CGameScene::PopLeadingPickups()
{
    // Stops at the first null slot or group that is no coin, so pickups further back stay in the
    // list.
    while (!m_ControllableGroups.IsEmpty())
    {
        CPowderGroup* pGroup = m_ControllableGroups[0];
        if (!pGroup || pGroup->m_nJellyType != JELLY_COIN)
            return;
        pGroup->Pop();
        // The pop may already have taken the group out of the list.
        if (!m_ControllableGroups.IsEmpty() && m_ControllableGroups[0] == pGroup)
            m_ControllableGroups.RemoveAt(0);
    }
}

void CGameScene::SettleLeftoverGroup(CPowderGroup& group, int nIndex, bool bNow)
{
    if (group.HasOverrideColor())
    {
        // Groups with an override colour earn nothing and burst only while another round follows:
        // of three rounds, in rounds 0 and 1 but not in round 2.
        if (m_nCurrentRound < m_Rounds.GetSize() - 1)
        {
            PlaySceneSound(kLeftoverSound, 1.0f, 1.0f);
            group.Burst(1, 0, 0, 0);
        }
        return;
    }
    switch (m_nGameMode)
    {
    case GAME_MODE_TRAINING:
    case GAME_MODE_MASTER_SHOTS:
    case GAME_MODE_FREESTYLE:
        PayLeftoverGroup(group, nIndex, bNow);
        break;
    case GAME_MODE_COMBO_RUSH:
        if (m_pCurrentRound)
            ++m_pCurrentRound->m_nLeftoverCount;
        break;
    default:
        break;
    }
}

void CGameScene::PayLeftoverGroup(CPowderGroup& group, int nIndex, bool bNow)
{
    // x1, x2, then x4 for every further group.
    const int nBonus = (kLeftoverBonusPerPowder * static_cast<int>(group.m_dwNumPowders))
                       << std::min(nIndex, kLeftoverDoublings);
    // For 3 powders the bonus is 6000 at index 0, 12000 at index 1 and 24000 from index 2 on; 6000
    // gives a text scale of 0.12 + 1.5 = 1.62. The combo multiplier changes the number shown but
    // not this scale.
    const float fScale = static_cast<float>(nBonus) * kPaidScale + kPaidScaleBase;
    AddScore(nBonus, true, &group.m_vCentre, fScale, kPaidColor);
    PlaySceneSound(kLeftoverSound, 1.0f, 1.0f);
    group.Burst(1, 0, 0, 0);
    ++m_nLeftoverCount;
    if (m_pCurrentRound)
        ++m_pCurrentRound->m_nLeftoverCount;
    if (bNow || m_bLastRound)
        return;
    // The pitch climbs with the slot and stays below 2: a list of four gives 1.0, 1.2, 1.4 and
    // 1.6.
    const float fPitch =
        1.0f + static_cast<float>(nIndex) / static_cast<float>(m_ControllableGroups.GetSize() + 1);
    for (int nSound : kCheerSounds)
        PlaySceneSound(nSound, 1.0f, fPitch);
}
