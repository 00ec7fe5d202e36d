#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/ClipClock.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

namespace
{

constexpr int kSkipSound = 192;
constexpr int kSkipWhooshSound = 45;

// The balls go back only when the player acts before the next snapshot; otherwise the skipped
// stretch held nothing but aims and popups, and the bodies stay where they are.
bool PlayerActsBeforeNextSnapshot(const DynArray<CRecorderEvent>& events, std::uint32_t nSnapshot)
{
    for (int i = static_cast<int>(nSnapshot) + 1; i < events.GetSize(); ++i)
    {
        const std::uint32_t dwType = events[i].GetType();
        if (IsClipActionEventType(dwType))
            return true;
        if (dwType == CLIP_EVENT_SNAPSHOT)
            return false;
    }
    return false;
}

// Binds the ball as the snapshot recorded it. A line the scene does not have (or one without
// segments) leaves the ball free; a line index beyond the list means the clip does not fit the scene.
void RebindBall(CGameScene& scene, CBasicBall& ball, const TRecorderSnapshot& snapshot, int j,
                std::uint32_t& bDesync)
{
    const std::uint32_t dwLine = snapshot.m_StickyLines[j];
    if (dwLine == kClipNoLine)
        return;
    if (dwLine >= static_cast<std::uint32_t>(scene.m_LineObjects.GetSize()))
    {
        bDesync = 1;
        return;
    }
    CLineObject* pLine = scene.m_LineObjects[static_cast<int>(dwLine)];
    if (pLine->m_dwNumLines == 0)
        return;
    ball.m_pStickyLine = pLine;
    ball.m_dwStickyIndex = std::min(snapshot.m_StickySegments[j], pLine->m_dwNumLines - 1);
    ball.m_fStickyK = snapshot.m_StickyK[j];
    ball.m_fStickyParam = snapshot.m_StickyParams[j];
    ball.m_fStickyTime = scene.m_fSceneTime;
    if (ball.m_pPowder)
        ++ball.m_pPowder->m_dwNumStuck;
}

void RestoreBalls(CGameScene& scene, const TRecorderSnapshot& snapshot, std::uint32_t& bDesync)
{
    for (int j = 0; j < snapshot.GetBallCount(); ++j)
    {
        CBasicBall& ball = *scene.m_Balls[j];
        ball.m_vPos = snapshot.m_Positions[j];
        ball.m_vPrevPos = snapshot.m_Positions[j];
        ball.m_vVel = snapshot.m_Velocities[j];
        ball.Unstick(scene.m_PhysicsHost);
        RebindBall(scene, ball, snapshot, j, bDesync);
    }
}

void EndEveryAction(CGameScene& scene)
{
    for (CPowderGroup* pGroup : scene.m_Groups)
    {
        pGroup->m_nActionMode = ACTION_MODE_NONE;
        pGroup->m_fActionTime = 0.0f;
    }
}

} // namespace

void CEventRecorder::SkipToSnapshot()
{
    const std::uint32_t k = m_nPlayLimit;
    m_nPlayLimit = kClipNoLimit;
    CGameScene* pScene = gGlobalPointerToScene;
    if (k >= static_cast<std::uint32_t>(m_Events.GetSize()) || !pScene)
        return;
    const CRecorderEvent& event = m_Events[static_cast<int>(k)];
    const TRecorderSnapshot* pSnapshot = GetSnapshot(event);
    if (!pSnapshot || pSnapshot->GetBallCount() != pScene->m_Balls.GetSize())
        return;

    if (PlayerActsBeforeNextSnapshot(m_Events, k))
        RestoreBalls(*pScene, *pSnapshot, m_bDesync);
    m_nCursor = k;
    pScene->m_dwStepCounter = pScene->m_dwClipBase + event.GetFrame();
    if (event.GetCheck() != CurrentDrawCount())
        m_bDesync = 1;
    EndEveryAction(*pScene);
    PlaySceneSound(kSkipSound, 1.0f, 1.0f);
    PlaySceneSound(kSkipWhooshSound, 1.0f, 1.0f);
}
