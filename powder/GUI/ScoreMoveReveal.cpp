// The score screens' move reveal: the run's moves replay one by one, each playing its flying icon in
// one of four rotating slots and, a third of a second later, flashing its stunt icon, while the two
// companion layers pulse with them and idle at random afterwards.

#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInformation.h"
#include "powder/GUI/BaseScoreMenu.h"
#include "powder/GUI/ClipPlayerPool.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/Stunt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr float kRevealStep = 4.0f / 30.0f;
constexpr float kIconDelay = 1.0f / 3.0f;
constexpr int kSoundSlot = 148;
constexpr int kSoundIcon = 149;
constexpr int kRevealIcon = 5;
constexpr int kSplitType = SCORE_SPLIT;
constexpr int kVarietyAchievement = 16;
constexpr int kVarietyTypes = 8;
constexpr int kRestMarker = 2;
constexpr D3DCOLOR kTransparentWhite = 0x00FFFFFFu;

CGameTimer& ScoreClock()
{
    return gGameTimers[kTimerScoreMenu4];
}

// False for a null layer, so a true result also tells the caller that the pointer may be used.
bool RestsAtMarker(const CGUILayer* pLayer, int nMarker)
{
    return pLayer && pLayer->m_bHalted && pLayer->m_nMarker == nMarker;
}

// The layer must not be null; callers test it directly or through RestsAtMarker.
void Pulse(CGUILayer* pLayer)
{
    pLayer->PlayVideoSegment(1, 0);
    pLayer->PlayToNextMarker(0);
}

// A companion layer after the reveal: on from its rest, then its idle segment at random intervals.
void Idle(CGUILayer* pLayer, int nTimer, float fFirstRange, float fRange, float fBase)
{
    if (RestsAtMarker(pLayer, kRestMarker))
        pLayer->PlayToNextMarker(0);
    CGameTimer& timer = gGameTimers[nTimer];
    // The first wait is random between zero and fFirstRange; later waits add fBase. With a range
    // of 4, a base of 2.5 and a random unit of 0.5, the next wait is 4.5 seconds.
    if (!timer.IsStarted())
        timer.Start(fFirstRange * DCR_GetRandomUnit(), 1);
    // An idle segment does not interrupt one still playing, nor does it start in the score clock's
    // first two seconds.
    if (pLayer && !pLayer->m_bPlaying && timer.IsExpired() && ScoreClock().GetElapsedTime() > 2.0f)
    {
        pLayer->PlayVideoSegment(0, 0);
        pLayer->PlayToNextMarker(0);
        timer.Start(fRange * DCR_GetRandomUnit() + fBase, 1);
    }
}

// Split records stand for as many stunts as they gathered pairs; other records count once when they
// scored.
void CollectTracker(CScoreCombo& tracker, DynArray<enScoreMove>& moves, DynArray<CStunt*>& stunts,
                    DynArray<unsigned long>& counts)
{
    for (CStunt& stunt : tracker.m_Stunts)
    {
        const int nType = stunt.m_nStuntType;
        int nRepeats = 0;
        // A split record with 3 hits adds three moves, and a negative hit count adds none. Another
        // record adds one move if it has points and its type is not 0.
        if (nType == kSplitType)
            nRepeats = std::max(0, stunt.m_nHits);
        else if (stunt.m_nPoints != 0 && nType != 0)
            nRepeats = 1;
        // A type outside the table has no icon and no count: it is no move.
        if (nType < 0 || nType >= kScoreMoveTypes)
            continue;
        for (int i = 0; i < nRepeats; ++i)
        {
            moves.Add(static_cast<enScoreMove>(nType));
            // Stunts and moves grow together, so one index fits both lists. The pointer refers to
            // the tracker's own record, which must outlive its use here.
            stunts.Add(&stunt);
            ++counts[nType];
        }
    }
}

// The player a slot shows the move's clip with, from its start: a pooled one that no other slot
// shows, rather than a decoder opened anew for every move. Without the clip, the slot's own instance.
CVideoWrapper* TakeSlotPlayer(GameMenu& menu, CGUILayer* const (&slots)[kRevealSlotCount], int nType,
                              int nSlot)
{
    // The slot being filled is left out of the list, so the player it already shows may be taken
    // again.
    std::vector<const CVideoWrapper*> busy;
    for (int i = 0; i < kRevealSlotCount; ++i)
        if (i != nSlot && slots[i] && slots[i]->m_pVideo)
            busy.push_back(slots[i]->m_pVideo);
    CVideoWrapper* pClip =
        nType >= 0 && nType < kFlyingIconVideoCount ? menu.m_FlyingIconVideos[nType] : nullptr;
    if (CVideoWrapper* pPlayer = FlyingIconPlayers().Take(nType, pClip, busy))
        return pPlayer;
    return menu.m_FlyingIconInstances[nSlot];
}

} // namespace

void CBaseScoreMenu::CollectScoreMoves()
{
    DynArray<CScoreCombo*> trackers;
    if (CGameScene* pScene = gGlobalGameManager ? gGlobalGameManager->GetCurrentScene() : nullptr)
    {
        // Finished combos go in before the scene's current stunt tracker, and the moves are
        // revealed in that order. Without a scene the list is empty, which still clears the
        // previous moves.
        for (CScoreCombo* pTracker : pScene->m_FinishedCombos)
            trackers.Add(pTracker);
        trackers.Add(pScene->GetStuntTracker());
    }
    CollectScoreMovesOf(trackers);
}

void CBaseScoreMenu::CollectScoreMovesOf(const DynArray<CScoreCombo*>& trackers)
{
    m_ScoreMoves.RemoveAll();
    m_Stunts.RemoveAll();
    m_MoveCounts.RemoveAll();
    // CollectTracker increments these counts by type, so an entry for each type must exist before
    // the trackers are read.
    for (int i = 0; i < kScoreMoveTypes; ++i)
        m_MoveCounts.Add(0);
    for (CScoreCombo* pTracker : trackers)
    {
        if (pTracker)
            CollectTracker(*pTracker, m_ScoreMoves, m_Stunts, m_MoveCounts);
    }
    int nDistinct = 0;
    // Types 1 to 9 are tested and eight different ones suffice: moves of types 1 to 8 earn the
    // achievement even if type 9 is absent. Repeats of one type count once.
    for (int nType = 1; nType <= 9; ++nType)
        nDistinct += m_MoveCounts[nType] > 0 ? 1 : 0;
    IUserInformation* pProfile = gGlobalGameManager ? gGlobalGameManager->GetUserInfo() : nullptr;
    if (nDistinct >= kVarietyTypes && pProfile)
        pProfile->AwardAchievementOnce(kVarietyAchievement);
    // Restarts the reveal for the new list. The counters index m_ScoreMoves, so they must not
    // survive a change of its contents.
    m_nSlotsRevealed = m_nIconsRevealed = m_nNextSlot = 0;
}

// Builds the layers that UpdateMoveReveal drives, hidden and with zero alpha. A layer that could
// not be made stays null, and the update tests for that.
void CBaseScoreMenu::CreateMoveRevealLayers()
{
    GameMenu* pMenu = GetGameMenu();
    CGUILayer* pRoot = GetRoot();
    for (int i = 0; i < kRevealSlotCount; ++i)
    {
        CGUILayer* pSlot = AddOwnedLayer(nullptr);
        m_pSlotLayers[i] = pSlot;
        if (!pSlot)
            continue;
        if (pMenu && pMenu->m_FlyingIconInstances[i])
            pSlot->SetVideoObject(pMenu->m_FlyingIconInstances[i], 1);
        if (pRoot)
            pRoot->AddChild(pSlot);
        pSlot->SetPixelCentre(640, 236, 1.0f);
        pSlot->SetColor(kTransparentWhite);
        pSlot->Hide();
    }
    m_pIconLayer = AddOwnedLayer(nullptr);
    if (!m_pIconLayer)
        return;
    // A first texture for the icon layer; the reveal replaces it with the icon of each move it
    // shows.
    if (gGlobalGameManager)
        m_pIconLayer->SetTexture(gGlobalGameManager->GetStuntIcon(kRevealIcon));
    m_pIconLayer->SetPixelCentre(940, 300, 0.6f);
    m_pIconLayer->SetColor(kTransparentWhite);
    m_pIconLayer->Hide();
    if (pRoot)
        pRoot->AddChild(m_pIconLayer);
}

// Advances the reveal by at most one slot and one icon per call, each with its own counter.
// Returns 1 while slots are outstanding. The last icon is due a third of a second after the last
// slot, so calls must go on after the first 0 to show it and to run the idle animation. With no
// moves, both companions idle at once.
int CBaseScoreMenu::UpdateMoveReveal()
{
    const int n = m_ScoreMoves.GetSize();
    CGameTimer& clock = ScoreClock();
    const float c = clock.GetElapsedTime();
    GameMenu* pMenu = GetGameMenu();
    IUserInformation* pProfile = gGlobalGameManager ? gGlobalGameManager->GetUserInfo() : nullptr;
    // When set, the milestone checks are left out, both for icons shown in turn and for those
    // skipped.
    const bool bRevisit = pMenu && pMenu->m_anScoreShared[0];
    CGUILayer* pA = m_pSlotFrameLayer;
    CGUILayer* pB = m_pIconFrameLayer;
    int bContinue = 0;

    if (m_nSlotsRevealed < n)
    {
        CGameScene* pScene = gGlobalGameManager ? gGlobalGameManager->GetCurrentScene() : nullptr;
        const CPlayerController* pController = pScene ? pScene->m_apControllers[0] : nullptr;
        // The key is read while slots are still outstanding; after the last slot the remaining
        // icons keep their own pace.
        bContinue = pController && pController->IsContinuePressed();
        for (CGUILayer* pSlot : m_pSlotLayers)
            if (pSlot)
                pSlot->BlendAlpha(c > m_fRevealStart ? 1.0f : 0.0f, 1.0f, 0);
        // The due time follows from the index and not from the previous slot, so a late frame does
        // not shift the moves after it.
        if (clock.HasPassed(m_fRevealStart + static_cast<float>(m_nSlotsRevealed) * kRevealStep))
        {
            PlaySceneSound(kSoundSlot, 1.0f, 1.0f);
            CVideoWrapper* pInstance =
                pMenu ? TakeSlotPlayer(*pMenu, m_pSlotLayers, m_ScoreMoves[m_nSlotsRevealed], m_nNextSlot)
                      : nullptr;
            if (CGUILayer* pSlot = m_pSlotLayers[m_nNextSlot])
            {
                if (pInstance)
                    pSlot->SetVideoObject(pInstance, 1);
                pSlot->Show();
                pSlot->PlayVideo(0, 0);
            }
            ++m_nSlotsRevealed;
            // Slots are reused in rotation, so a new move replaces the oldest one shown.
            m_nNextSlot = (m_nNextSlot + 1) % kRevealSlotCount;
            if (pA && !pA->m_bPlaying)
                Pulse(pA);
        }
        // A companion that has come to rest while moves are still due is pulsed again, without
        // waiting for the next slot.
        if (RestsAtMarker(pA, kRestMarker))
            Pulse(pA);
    }
    else
        Idle(pA, kTimerScoreMenuAnimation1, 2.0f, 4.0f, 0.05f);

    if (m_nIconsRevealed < n)
    {
        const float fIconTime =
            m_fRevealStart + static_cast<float>(std::min(n, m_nIconsRevealed)) * kRevealStep + kIconDelay;
        if (clock.HasPassed(fIconTime))
        {
            PlaySceneSound(kSoundIcon, 1.0f, 1.0f);
            if (m_pIconLayer && gGlobalGameManager)
                m_pIconLayer->SetTexture(gGlobalGameManager->GetStuntIcon(m_ScoreMoves[m_nIconsRevealed]));
            ++m_nIconsRevealed;
            if (!bRevisit && pProfile)
                pProfile->CheckMilestoneAchievements();
            if (pB && !pB->m_bPlaying)
                Pulse(pB);
        }
        if (RestsAtMarker(pB, kRestMarker))
            Pulse(pB);
    }
    else
        Idle(pB, kTimerScoreMenuAnimation2, 2.0f, 4.0f, 2.5f);

    if (m_pIconLayer)
    {
        float fAlpha = 0.0f;
        if (m_nIconsRevealed > 0)
        {
            // The counter has already moved on, so the icon now showing is the one before it.
            const float t = m_fRevealStart +
                            static_cast<float>(std::min(n, m_nIconsRevealed - 1)) * kRevealStep + kIconDelay;
            // Alpha peaks 1/15 of a second after the icon's time t and falls off linearly on both
            // sides. It is 0.5 at t, 1 at t + 0.067, 0.5 again at t + 0.133 when the next icon
            // takes over, and 0 from t + 0.2.
            fAlpha = std::clamp(1.0f - 7.5f * std::fabs(c - t - 1.0f / 15.0f), 0.0f, 1.0f);
            m_pIconLayer->Show();
        }
        m_pIconLayer->BlendAlpha(fAlpha, 1.0f, 0);
        CGUILayer* pParent = m_pIconLayer->GetParent();
        if (pParent && pParent->GetChild(pParent->GetChildCount() - 1) != m_pIconLayer)
        {
            // Drawn last, over the slots.
            DynArray<CGUILayer*>& siblings = pParent->m_Children;
            // Editing the child list directly changes the drawing order while the layer keeps its
            // parent.
            siblings.RemoveAt(siblings.Find(m_pIconLayer));
            siblings.Add(m_pIconLayer);
        }
    }

    // Skipping comes last, after this frame's normal step. The loop still runs the milestone check
    // once per remaining move, but plays no sounds and shows no clips.
    if (bContinue)
    {
        for (; m_nIconsRevealed < n; ++m_nIconsRevealed)
        {
            if (!bRevisit && pProfile)
                pProfile->CheckMilestoneAchievements();
        }
        // Level with the icons, the slot count is now n, so this call already returns 0.
        m_nSlotsRevealed = m_nIconsRevealed;
    }
    return m_nSlotsRevealed < n ? 1 : 0;
}
