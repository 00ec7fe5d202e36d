/*
 * Merges one powder group into another and leaves the scene with a single group. Absorb settles
 * what depends on the two bodies being separate, such as slide stunts and the recorded midpoint,
 * then moves the lists over. After that it recounts the totals, empties the other group, hands a
 * controller over and takes the emptied group out of the scene.
 */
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
    // The midpoint is taken from both centres, so this has to run while the other group still has
    // its own: centres at x 100 and 300 record the event at x 200.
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

// The group lists the other's records after its own and becomes the group and home of its bodies.
void TakeOverMembers(CPowderGroup& group, CPowderGroup& other)
{
    for (CPowderBall* pPowder : other.m_Powders)
    {
        // The mass is summed ball by ball on top of the group's present mass, so a second pass
        // over the same bodies would count them twice.
        for (const CBasicBall* pBall : pPowder->m_Balls)
            group.m_fMass += pBall->m_fMass;
        pPowder->m_pGroup = &group;
        pPowder->m_pHomeGroup = &group;
    }
    AppendAll(group.m_Powders, other.m_Powders);
    AppendAll(group.m_Balls, other.m_Balls);
    AppendAll(group.m_Springs, other.m_Springs);
    AppendAll(group.m_AttachSprings, other.m_AttachSprings);
    AppendAll(group.m_Elements, other.m_Elements);
    AppendAll(group.m_AttachElements, other.m_AttachElements);
    AppendAll(group.m_Attachments, other.m_Attachments);
    group.PadBallList();
}
} // namespace

void CPowderGroup::Absorb(CPowderGroup* pOther)
{
    if (!pOther || pOther == this)
        return;
    CGameScene* pScene = gGlobalPointerToScene;
    PlayVoice(kAbsorbVoice, FLT_MAX);
    // Both groups report their slides before the lists are joined, so each stunt holds only the
    // balls that slid together.
    ReportSlideStunt();
    pOther->ReportSlideStunt();
    if (pScene)
        RecordMerge(*pScene, *this, *pOther);

    TakeOverMembers(*this, *pOther);
    // The joined list is passed, so running slides drop the bodies of both former groups.
    if (pScene)
        ForgetInRunningSlides(pScene->m_pStuntTracker, m_Powders);

    RestartNudgeWatch();
    m_dwNumPowders = static_cast<std::uint32_t>(m_Powders.GetSize());
    m_dwNumBalls = static_cast<std::uint32_t>(m_Balls.GetSize());
    m_dwNumSprings = static_cast<std::uint32_t>(m_Springs.GetSize());
    m_dwNumElements = static_cast<std::uint32_t>(m_Elements.GetSize());
    CountPowderKinds();

    // Both values are read before ForgetMembers, and the merged group is ready only if both were.
    const int bOtherReady = pOther->m_bReady;
    const float fOtherRestTime = pOther->m_fRestTime;
    pOther->ForgetMembers();
    if (!bOtherReady)
        m_bReady = 0;
    // The shorter rest counts: 3.0 and 0.5 seconds give 0.5.
    m_fRestTime = std::min(m_fRestTime, fOtherRestTime);
    if (!pScene)
        return;
    // The controller is looked up by the old group, so it moves to this one before the old one
    // leaves the scene.
    if (CPlayerController* pController = pScene->FindControllerOfGroup(pOther))
        pController->SelectGroup(this, 1);
    pScene->RemovePowderGroup(pOther);
}
