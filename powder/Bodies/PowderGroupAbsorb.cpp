#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"

#include <algorithm>
#include <cfloat>

namespace
{
constexpr int kAbsorbVoice = 24;
constexpr std::uint32_t kMergeClipEvent = 6;

template <typename T> void AppendAll(DynArray<T>& to, const DynArray<T>& from)
{
    for (const T& value : from)
        to.Add(value);
}

void RecordMerge(CGameScene& scene, const CPowderGroup& group, const CPowderGroup& other)
{
    if (!scene.m_bRecording || !scene.m_pRecorder)
        return;
    const D3DXVECTOR2 vMid = (group.m_vCentre + other.m_vCentre) * 0.5f;
    CRecorderEvent event(kMergeClipEvent, vMid.x, vMid.y);
    scene.m_pRecorder->RecordEvent(event);
}

// A running slide stunt forgets the merged bodies: the slide they were part of has ended for them.
void ForgetInRunningSlides(CScoreCombo* pTracker, const DynArray<CPowderBall*>& powders)
{
    if (!pTracker)
        return;
    for (CStunt& stunt : pTracker->m_Stunts)
    {
        if (stunt.m_nStuntType != SCORE_SLIDE || stunt.m_fTimeLeft < 0.0f)
            continue;
        for (CPowderBall* pPowder : powders)
            stunt.m_Actors.RemoveAt(stunt.m_Actors.Find(pPowder));
    }
}
} // namespace

void CPowderGroup::Absorb(CPowderGroup* pOther)
{
    if (!pOther || pOther == this)
        return;
    CGameScene* pScene = gGlobalPointerToScene;
    PlayVoice(kAbsorbVoice, FLT_MAX);
    ReportSlideStunt();
    pOther->ReportSlideStunt();
    if (pScene)
        RecordMerge(*pScene, *this, *pOther);

    for (CPowderBall* pPowder : pOther->m_Powders)
    {
        for (const CBasicBall* pBall : pPowder->m_Balls)
            m_fMass += pBall->m_fMass;
        pPowder->m_pGroup = this;
        pPowder->m_pHomeGroup = this;
    }
    AppendAll(m_Powders, pOther->m_Powders);
    AppendAll(m_Balls, pOther->m_Balls);
    AppendAll(m_Springs, pOther->m_Springs);
    AppendAll(m_AttachSprings, pOther->m_AttachSprings);
    AppendAll(m_Elements, pOther->m_Elements);
    AppendAll(m_AttachElements, pOther->m_AttachElements);
    AppendAll(m_Attachments, pOther->m_Attachments);
    PadBallList();
    if (pScene)
        ForgetInRunningSlides(pScene->m_pStuntTracker, m_Powders);

    RestartNudgeWatch();
    m_dwNumPowders = static_cast<std::uint32_t>(m_Powders.GetSize());
    m_dwNumBalls = static_cast<std::uint32_t>(m_Balls.GetSize());
    m_dwNumSprings = static_cast<std::uint32_t>(m_Springs.GetSize());
    m_dwNumElements = static_cast<std::uint32_t>(m_Elements.GetSize());
    CountPowderKinds();

    const int bOtherReady = pOther->m_bReady;
    const float fOtherRestTime = pOther->m_fRestTime;
    pOther->ForgetMembers();
    if (!bOtherReady)
        m_bReady = 0;
    m_fRestTime = std::min(m_fRestTime, fOtherRestTime);
    if (!pScene)
        return;
    if (CPlayerController* pController = pScene->FindControllerOfGroup(pOther))
        pController->SelectGroup(this, 1);
    pScene->RemovePowderGroup(pOther);
}
