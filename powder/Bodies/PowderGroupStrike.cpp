#include "coreengine/math/Random.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/Stunt.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr std::uint32_t kStrikeClipEvent = 7;
// A pop is due a little after its time, so that a pop scheduled for this very frame waits for the next.
constexpr float kPopTimeMargin = 0.01f;

constexpr float kSplitStuntTime = 1.0f;
constexpr float kRainyDayStuntTime = 5.0f;
constexpr int kStrikeSound = 83;
constexpr float kStrikePitchBase = 0.8f;
constexpr float kStrikePitchSpread = 0.4f;

constexpr int kBombPopPoints = 500;
constexpr float kBombPopScale = 1.0f;
constexpr std::uint32_t kBombPopColor = 0xFFFFFFFFu;

void RecordStrike(CGameScene& scene, const CPowderGroup& group, int nIndex)
{
    if (!scene.m_bRecording || !scene.m_pRecorder)
        return;
    CRecorderEvent event(kStrikeClipEvent, 0u, 0u);
    event.SetFloat(CRecorderEvent::kWordExtra0, static_cast<float>(nIndex));
    event.SetWord(CRecorderEvent::kWordKey, group.m_dwGroupNumber);
    scene.m_pRecorder->RecordEvent(event);
}

// The bomb that ends the event: the last bomb of the scene, struck while nothing of its group is loose.
bool EndsTheEvent(const CGameScene& scene, const CPowderBall& powder, int bAnyLoose)
{
    return powder.IsBomb() && scene.HasAtMostOneBomb() && !bAnyLoose;
}

// The running combo counts the pop; a scene whose reports go to a feed keeps its tracker out of it.
void RegisterPopWithTracker(CGameScene& scene, CPowderBall& powder)
{
    if (scene.m_pStuntFeed)
        return;
    if (CScoreCombo* pTracker = scene.GetStuntTracker())
        pTracker->RegisterPop(&powder);
}

void ScoreBombPop(CGameScene& scene, CPowderBall& bomb, const CPowderGroup& piece)
{
    if (scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ)
        return;
    // A pickup move exists only for the player colours (colour indices come from round files).
    if (IsPlayerColorIndex(bomb.m_nColorID))
    {
        CScoreMove move(SCORE_POD_PICKUP + bomb.m_nColorID, &bomb, 0);
        scene.AddScoreMove(move);
    }
    RegisterPopWithTracker(scene, bomb);
    if (scene.m_nGameMode != GAME_MODE_PRO_QUALIFICATION)
        scene.AddScore(kBombPopPoints, true, &piece.m_vCentre, kBombPopScale, kBombPopColor);
}
} // namespace

int CPowderGroup::StrikePowder(CPowderBall* pPowder)
{
    CGameScene* pScene = gGlobalPointerToScene;
    // A body broken apart has no springs left: there is nothing to strike.
    if (!pScene || !pPowder || m_Powders.Find(pPowder) < 0 || pPowder->m_Springs.IsEmpty())
        return 0;
    if (pPowder->IsCoin())
    {
        if (!m_Balls.IsEmpty())
            m_Balls[0]->m_dwBallFlags |= kBallFlagLoose;
        return 0;
    }
    if (m_nJellyType == JELLY_BIGBOOM)
    {
        EndAction(0);
        return 0;
    }
    return pPowder->IsBomb() ? StrikeBomb(*pScene, *pPowder) : StrikePiece(*pScene, *pPowder);
}

int CPowderGroup::StrikeBomb(CGameScene& scene, CPowderBall& bomb)
{
    RecordStrike(scene, *this, m_Powders.Find(&bomb));
    CPowderGroup* pPiece = TakeStruckPiece(bomb);
    if (!pPiece)
        return 0;
    pPiece->UpdateCenterAndVelocity();
    pPiece->UpdateBoundingRadius();
    pPiece->Burst(1, 0, 1, 0);
    pPiece->Pop();
    ScoreBombPop(scene, bomb, *pPiece);
    return 1;
}

int CPowderGroup::StrikePiece(CGameScene& scene, CPowderBall& powder)
{
    if (!(powder.m_dwFlags & POWDER_HIT))
        return 0;
    if (m_bTalent11Used && m_Powders.GetSize() == 1)
    {
        EndAction(0);
        return 0;
    }
    CStunt split(SCORE_SPLIT, kSplitStuntTime);
    if (m_bActed)
    {
        for (CPowderBall* pEach : m_Powders)
            split.AddPowder(pEach);
    }
    else
    {
        split.AddPowder(&powder);
    }
    scene.AddStuntEvent(split);
    CPowderGroup* pPiece = TakeStruckPiece(powder);
    if (!pPiece)
        return 0;
    pPiece->m_dwFlags |= GROUP_FLAG_STRUCK;
    if (HasOverrideColor())
        m_dwFlags |= GROUP_FLAG_STRUCK;
    CStunt rainyDay(SCORE_RAINY_DAY, kRainyDayStuntTime);
    rainyDay.AddPowder(&powder);
    scene.AddStuntEvent(rainyDay);
    PlaySceneSound(kStrikeSound, 1.0f, kStrikePitchBase + kStrikePitchSpread * DCR_GetRandomUnit());
    pPiece->Burst(0, 0, 0, 0);
    return 1;
}

CPowderGroup* CPowderGroup::TakeStruckPiece(CPowderBall& powder)
{
    if (m_Powders.GetSize() <= 1)
        return this;
    DynArray<CPowderBall*> piece;
    piece.Add(&powder);
    CPowderGroup* pPiece = SplitOff(piece);
    if (!pPiece)
        return nullptr;
    SplitIntoConnectedParts();
    if (m_pFace)
        m_pFace->InitFromGroup(this);
    return pPiece;
}

int CPowderGroup::StrikeWatched(CGameScene& scene, CPowderBall& powder, int bAnyLoose)
{
    const bool bEndsTheEvent = EndsTheEvent(scene, powder, bAnyLoose);
    const int nResult = StrikePowder(&powder);
    if (bEndsTheEvent && scene.IsLivePlay() && scene.m_pCamera)
        scene.m_pCamera->StartFinalShotCam(powder.m_pGroup);
    return nResult;
}

void CPowderGroup::StrikeRecordedPowder(float fIndex, int bAnyLoose)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    // The index comes from a clip file: anything but a powder ball of this group means the clip and
    // the scene have parted.
    if (!(std::isfinite(fIndex) && fIndex >= 0.0f && fIndex < static_cast<float>(m_Powders.GetSize())))
    {
        if (pScene->m_pRecorder)
            pScene->m_pRecorder->m_bDesync = 1;
        return;
    }
    StrikeWatched(*pScene, *m_Powders[static_cast<int>(fIndex)], bAnyLoose);
}

void CPowderGroup::StrikeDuePowders(CGameScene& scene, int bAnyLoose)
{
    if (scene.IsClipPlayback() && m_nJellyType == JELLY_BOMB)
    {
        PlayBackStrikes(scene, bAnyLoose);
        return;
    }
    int i = 0;
    while (i < m_Powders.GetSize())
    {
        CPowderBall& powder = *m_Powders[i];
        if (!(powder.m_fPopTime + kPopTimeMargin < scene.m_fSceneTime) ||
            StrikeWatched(scene, powder, bAnyLoose) != 1)
        {
            ++i;
            continue;
        }
        // The struck piece left: the list has changed, so look again from the start. A group that
        // burst whole, or a piece that could not leave, ends the walk.
        if (m_bBroken || m_Powders.Find(&powder) >= 0)
            return;
        i = 0;
    }
}

void CPowderGroup::PlayBackStrikes(CGameScene& scene, int bAnyLoose)
{
    CEventRecorder& recorder = *scene.m_pRecorder;
    while (const CRecorderEvent* pEvent = recorder.FindEventNow(kStrikeClipEvent, m_dwGroupNumber))
    {
        const float fIndex = pEvent->GetFloat(CRecorderEvent::kWordExtra0);
        const bool bConsumed = recorder.PlayNextEvent(kStrikeClipEvent) != nullptr;
        StrikeRecordedPowder(fIndex, bAnyLoose);
        // An event the recorder cannot step past would be found again and again.
        if (!bConsumed)
            return;
    }
}
