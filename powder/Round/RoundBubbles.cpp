// The round's talk bubbles: the sequenced bubbles a clip author opens and closes (recorded and played
// back with the clip), the hints offered outside clips, and the tip bubbles linked to enforcers.

#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TutorialQueries.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundServices.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr int kRecorderBubble = 29;
constexpr int kRecorderSmile = 30;
constexpr int kWordBubbleClosed = 5;
constexpr int kWordBubbleGroup = 8;
// Keys of the clip author: S or A makes the subject smile, Q or W opens or closes a bubble (W holds
// the game while it shows), Ctrl (kKeyControl) with them picks another subject.
constexpr int kKeySmile = 'S';
constexpr int kKeySmileToo = 'A';
constexpr int kKeyBubble = 'Q';
constexpr int kKeyPausingBubble = 'W';
constexpr int kHintAfterFlag4 = 3;
constexpr int kHintAfterFlag3 = 4;
constexpr int kHintShowMeHow = 5;
constexpr int kOfferShowMeHow = 11;
// Enforcers whose linked tip bubble opens with a popup when the scoring code asks.
constexpr int kLinkedEnforceKinds[] = {3, 6, 8};
constexpr int kLinkedBubblePopup = 14;

CPowderGroup* GroupWithSceneIndex(const CGameScene& scene, std::uint32_t dwIndex)
{
    for (CPowderGroup* pGroup : scene.m_Groups)
    {
        if (static_cast<std::uint32_t>(pGroup->m_nSceneIndex) == dwIndex)
            return pGroup;
    }
    return nullptr;
}

// The round's sequenced bubble (kind 4) that is open with the id, or closed with it.
CSequencedTalkBubble* FindSequencedBubble(const CGameRound& round, bool bOpen, int nSequenceId)
{
    for (CTutorialElement* pElement : round.m_TutorialElements)
    {
        if (pElement->m_nKind != kTutorialSequencedTalkBubble)
            continue;
        auto* pBubble = static_cast<CSequencedTalkBubble*>(pElement);
        if ((pBubble->m_bStarted != 0) == bOpen && pBubble->m_nSequenceId == nSequenceId)
            return pBubble;
    }
    return nullptr;
}

CSequencedTalkBubble* FindOpenSequencedBubble(const CGameRound& round)
{
    for (CTutorialElement* pElement : round.m_TutorialElements)
    {
        if (pElement->m_nKind == kTutorialSequencedTalkBubble &&
            static_cast<CSequencedTalkBubble*>(pElement)->m_bStarted)
            return static_cast<CSequencedTalkBubble*>(pElement);
    }
    return nullptr;
}

void PlayBackBubbleEvents(CGameRound& round, CGameScene& scene)
{
    CEventRecorder& recorder = *scene.m_pRecorder;
    if (const CRecorderEvent* pSmile = recorder.PlayNextEvent(kRecorderSmile))
    {
        for (CPowderGroup* pGroup : scene.m_Groups)
        {
            if (pGroup->m_pFace && static_cast<std::uint32_t>(pGroup->m_nSceneIndex) == pSmile->GetKey())
                pGroup->m_pFace->Smile();
        }
    }
    const CRecorderEvent* pEvent = recorder.PlayNextEvent(kRecorderBubble);
    if (!pEvent)
        return;
    const bool bCinematic = scene.m_nClipKind == kClipCinematic;
    if (pEvent->GetWord(kWordBubbleClosed) == 1)
    {
        CSequencedTalkBubble* pOpen = FindSequencedBubble(round, true, round.m_nNextSequenceId - 1);
        if (pOpen && !bCinematic)
            pOpen->Close();
        return;
    }
    CSequencedTalkBubble* pClosed = FindSequencedBubble(round, false, round.m_nNextSequenceId);
    if (!pClosed)
        return;
    pClosed->m_pTarget = GroupWithSceneIndex(scene, pEvent->GetWord(kWordBubbleGroup));
    pClosed->Start();
    ++round.m_nNextSequenceId;
    if (bCinematic)
        recorder.LimitToSnapshot();
}

// The first other group in play that has a face and is a Drobble.
CPowderGroup* NextSubject(const CGameScene& scene, const CPowderGroup* pSubject)
{
    for (CPowderGroup* pGroup : scene.m_Groups)
    {
        if (pGroup != pSubject && pGroup->m_pFace && pGroup->IsDrobble())
            return pGroup;
    }
    return nullptr;
}

// Opens the next bubble of the conversation at the subject, made when the round has none for its id.
void OpenNextBubble(CGameRound& round, CPowderGroup& subject, bool bPausing)
{
    CSequencedTalkBubble* pBubble = FindSequencedBubble(round, false, round.m_nNextSequenceId);
    if (!pBubble)
    {
        pBubble = new CSequencedTalkBubble();
        pBubble->m_vPos = subject.m_pFace->m_vCenter;
        pBubble->m_pRound = &round;
        pBubble->CreateSprite();
        pBubble->m_nSequenceId = round.m_nNextSequenceId;
        round.m_TutorialElements.Add(pBubble);
    }
    pBubble->m_pTarget = &subject;
    ++round.m_nNextSequenceId;
    pBubble->m_bPauseWhile = bPausing ? 1 : 0;
    pBubble->Start();
}

void RecordBubbleEvents(CGameRound& round, CGameScene& scene, IRoundServices& services)
{
    CPowderGroup* pSubject =
        scene.m_nControllers > 0 && scene.m_apControllers[0] ? scene.m_apControllers[0]->m_pGroup : nullptr;
    const bool bPausing = RoundKeyWentDown(kKeyPausingBubble) || RoundKeyWentDown(kKeySmile);
    if (pSubject && (RoundKeyWentDown(kKeySmile) || RoundKeyWentDown(kKeySmileToo)))
    {
        if (pSubject->m_pFace)
            pSubject->m_pFace->Smile();
        CRecorderEvent smile(kRecorderSmile, 0u, 0u);
        smile.SetWord(CRecorderEvent::kWordKey, static_cast<std::uint32_t>(pSubject->m_nSceneIndex));
        scene.m_pRecorder->RecordEvent(smile);
    }
    const bool bBubbleKey = RoundKeyWentDown(kKeyBubble) || RoundKeyWentDown(kKeyPausingBubble);
    if (!bBubbleKey || !pSubject || !pSubject->m_pFace)
        return;
    if (RoundKeyHeld(kKeyControl))
        pSubject = NextSubject(scene, pSubject);
    if (!pSubject)
        return;
    CRecorderEvent event(kRecorderBubble, 0u, 0u);
    if (CSequencedTalkBubble* pOpen = FindOpenSequencedBubble(round))
    {
        pOpen->Close();
        event.SetWord(kWordBubbleClosed, 1);
    }
    else
    {
        OpenNextBubble(round, *pSubject, bPausing);
    }
    event.SetWord(kWordBubbleGroup, static_cast<std::uint32_t>(pSubject->m_nSceneIndex));
    scene.m_pRecorder->RecordEvent(event);
    services.SaveCurrentRound();
}

// Hints for a player who is stuck with the marked group, and the round's tip bubbles.
void OfferHints(CGameRound& round, CGameScene& scene)
{
    if (!scene.FindMarkedGroup() || !scene.m_pCurrentRound || !scene.IsIdle() || FindActiveTipTalkBubble())
        return;
    IRoundServices* pServices = GetRoundServices();
    const CPlayerController* pController = scene.m_nControllers > 0 ? scene.m_apControllers[0] : nullptr;
    const bool bFreeController = pController && !pController->m_pBillboard;
    const int nAttempts = scene.m_anAttemptCounters[kAttemptCounter];
    if (pServices && bFreeController && nAttempts != 0 && round.m_abStartConditions[kStartRoundOver])
    {
        if (round.m_abStartConditions[kStartFlag4])
            pServices->ShowTutorialHint(kHintAfterFlag4);
        else if (round.m_abStartConditions[kStartFlag3])
            pServices->ShowTutorialHint(kHintAfterFlag3);
    }
    if (pServices && round.m_pHowToClip && bFreeController && nAttempts > 2 &&
        scene.m_fSceneTime > scene.m_RoundState.m_fDisplayTimeBase && !FindActiveTipTalkBubble() &&
        !pServices->HasSeenOffer(kOfferShowMeHow))
    {
        pServices->SetHintFlag(1);
        pServices->ShowTutorialHint(kHintShowMeHow);
    }
    if (FindActiveTipTalkBubble() ||
        !(scene.m_nGameMode == GAME_MODE_TRAINING || scene.m_RoundState.m_bTipSwitch))
        return;
    for (CTutorialElement* pElement : round.m_TutorialElements)
    {
        if (pElement->m_nKind != kTutorialTipTalkBubble)
            continue;
        // Only the round's opening words: a dummy only places hints, a barrier's bubble waits for it,
        // and hints start themselves. Each start closes the one before, so the last of them stays.
        auto* pTip = static_cast<CTipTalkBubble*>(pElement);
        if (pTip->m_nAppearKind == kAppearAtRoundStart && !pTip->m_bShownOnce)
            pTip->Start();
    }
}
} // namespace

void CGameRound::UpdateSequencedBubbles()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    CGameScene& scene = *pScene;
    if ((scene.m_bRecording || scene.m_bPlaying) && !scene.m_bSharedClip)
    {
        IRoundServices* pServices = GetRoundServices();
        if (scene.IsClipPlayback())
            PlayBackBubbleEvents(*this, scene);
        else if (scene.m_bRecording && scene.m_pRecorder && pServices)
            RecordBubbleEvents(*this, scene, *pServices);
        return;
    }
    OfferHints(*this, scene);
}

void CGameRound::StartLinkedBubbles()
{
    for (CTutorialElement* pElement : m_TutorialElements)
    {
        if (pElement->m_nKind != kTutorialEnforcer)
            continue;
        auto* pEnforcer = static_cast<CTutorialEnforcer*>(pElement);
        bool bLinkedKind = false;
        for (int nKind : kLinkedEnforceKinds)
            bLinkedKind = bLinkedKind || pEnforcer->m_nEnforceKind == nKind;
        CTipTalkBubble* pTip = bLinkedKind ? FindTipTalkBubbleFor(pEnforcer) : nullptr;
        if (!pTip)
            continue;
        if (CBillboardManager* pBillboards = GetBillboardManagerIfExists())
            pBillboards->ShowBillboard(kLinkedBubblePopup, "", pTip->m_vPos);
        pTip->Start();
        pEnforcer->m_bActive = 1;
        pEnforcer->m_bTriggered = 1;
    }
}
