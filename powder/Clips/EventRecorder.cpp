/*
 * Holds a clip in memory and fills it during play. RecordEvent stamps each decision with the clip
 * step and the draw count and appends it to m_Events; RecordSnapshot copies the balls into
 * m_Snapshots and appends an event that carries only the table index. Because events refer to
 * snapshots by index, the two lists must be cleared and swapped together.
 */
#include "powder/Clips/EventRecorder.h"

#include "coreengine/math/Random.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/ClipClock.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"

#include <utility>

namespace
{

// The controller records its aim every frame; an unchanged aim is kept at most twice in a row.
bool RepeatsTheLastTwoAims(const DynArray<CRecorderEvent>& events, const CRecorderEvent& event)
{
    const int n = events.GetSize();
    if (event.GetType() != CLIP_EVENT_AIM || n <= 2)
        return false;
    // Only the last event's values are compared; the one before it merely has to be an aim too.
    // With a launch and the aims 0.2 and 0.5 held, another 0.5 is dropped. Playback fills the gap,
    // since PlayNextEvent hands out the last aim played again.
    const CRecorderEvent& last = events[n - 1];
    if (events[n - 2].GetType() != CLIP_EVENT_AIM || last.GetType() != CLIP_EVENT_AIM)
        return false;
    return last.GetFloat(CRecorderEvent::kWordValue0) == event.GetFloat(CRecorderEvent::kWordValue0) &&
           last.GetFloat(CRecorderEvent::kWordValue1) == event.GetFloat(CRecorderEvent::kWordValue1);
}

std::uint32_t LineIndexOf(const CGameScene& scene, const CLineObject* pLine)
{
    const int nIndex = pLine ? scene.m_LineObjects.Find(const_cast<CLineObject*>(pLine)) : -1;
    return nIndex >= 0 ? static_cast<std::uint32_t>(nIndex) : kClipNoLine;
}

void CaptureBall(const CGameScene& scene, const CBasicBall& ball, TRecorderSnapshot& snapshot, int j)
{
    snapshot.m_Positions[j] = ball.m_vPos;
    snapshot.m_Velocities[j] = ball.m_vVel;
    // Set before the early return so that a free ball is marked as such; its other sticky entries
    // keep the zeros from SetBallCount.
    snapshot.m_StickyLines[j] = kClipNoLine;
    if (!ball.m_pStickyLine)
        return;
    snapshot.m_StickyLines[j] = LineIndexOf(scene, ball.m_pStickyLine);
    snapshot.m_StickySegments[j] = ball.m_dwStickyIndex;
    snapshot.m_StickyParams[j] = ball.m_fStickyParam;
    snapshot.m_StickyK[j] = ball.m_fStickyK;
}

} // namespace

bool TRecorderSnapshot::SetBallCount(int nBalls)
{
    m_Positions.Resize(nBalls);
    m_Velocities.Resize(nBalls);
    m_StickyLines.Resize(nBalls);
    m_StickySegments.Resize(nBalls);
    m_StickyParams.Resize(nBalls);
    m_StickyK.Resize(nBalls);
    // A failed Resize shows only in the size. All six are checked because the ball count is read
    // from m_Positions alone, while the other arrays are indexed and written by that count.
    return m_Positions.GetSize() == nBalls && m_Velocities.GetSize() == nBalls &&
           m_StickyLines.GetSize() == nBalls && m_StickySegments.GetSize() == nBalls &&
           m_StickyParams.GetSize() == nBalls && m_StickyK.GetSize() == nBalls;
}

CEventRecorder::CEventRecorder(int bLevelClip, int bCinematic)
    : m_bLevelClip(static_cast<std::uint32_t>(bLevelClip)),
      m_bCinematic(static_cast<std::uint32_t>(bCinematic))
{
}

CEventRecorder::~CEventRecorder()
{
    ClearEvents();
}

TRecorderSnapshot* CEventRecorder::GetSnapshot(const CRecorderEvent& event) const
{
    if (event.GetType() != CLIP_EVENT_SNAPSHOT)
        return nullptr;
    const std::uint32_t dwIndex = event.GetWord(CRecorderEvent::kWordExtra0);
    // The unsigned comparison also turns away kClipNoSnapshot, which is larger than any table
    // size.
    return dwIndex < static_cast<std::uint32_t>(m_Snapshots.GetSize())
               ? m_Snapshots[static_cast<int>(dwIndex)]
               : nullptr;
}

std::uint32_t CEventRecorder::AddSnapshot(TRecorderSnapshot* pSnapshot)
{
    // Ownership passes in either case: after a failed add the snapshot is deleted, so the caller
    // must not use its pointer again.
    const int nIndex = m_Snapshots.Add(pSnapshot);
    if (nIndex >= 0)
        return static_cast<std::uint32_t>(nIndex);
    delete pSnapshot;
    return kClipNoSnapshot;
}

void CEventRecorder::ClearEvents()
{
    m_Events.RemoveAll();
    m_Snapshots.DeleteAll();
}

void CEventRecorder::SwapClip(CEventRecorder& other)
{
    // Only the clip itself changes hands. Cursors, play limit, last aim, overflow and desync stay
    // with each recorder, so a caller such as Parse has to reset those that point into the old
    // events.
    std::swap(m_bCinematic, other.m_bCinematic);
    std::swap(m_nTheme, other.m_nTheme);
    std::swap(m_nStage, other.m_nStage);
    std::swap(m_nEvent, other.m_nEvent);
    std::swap(m_dwReservedA, other.m_dwReservedA);
    std::swap(m_nScore, other.m_nScore);
    std::swap(m_HasStunt, other.m_HasStunt);
    std::swap(m_HasTalent, other.m_HasTalent);
    std::swap(m_dwFormat, other.m_dwFormat);
    std::swap(m_dwReservedB, other.m_dwReservedB);
    std::swap(m_Events, other.m_Events);
    std::swap(m_Snapshots, other.m_Snapshots);
    std::swap(m_bHasProfileFlags, other.m_bHasProfileFlags);
}

void CEventRecorder::StartRecording()
{
    TakeProfileFlags();
    // Playback also counts from 0, which makes the draw count stamped on an event comparable with
    // the count at its replay.
    DCR_GetCountedGenerator().ClearDrawCount();
    m_bOverflow = 0;
    m_nPlayLimit = kClipNoLimit;
}

void CEventRecorder::RecordEvent(CRecorderEvent& event)
{
    // Stamped before the tests, so the caller's event carries its step and draw count even when no
    // copy is kept.
    event.SetWord(CRecorderEvent::kWordFrame, CurrentClipStep());
    event.SetWord(CRecorderEvent::kWordCheck, CurrentDrawCount());
    // With 0x50000 (327,680) events held, the next is refused. This test comes before the aim
    // test, so a repeated aim at a full clip sets the flag as well.
    if (static_cast<std::uint32_t>(m_Events.GetSize()) >= kClipMaxEvents)
    {
        m_bOverflow = 1;
        return;
    }
    if (RepeatsTheLastTwoAims(m_Events, event))
        return;
    m_Events.Add(event);
}

void CEventRecorder::RecordSnapshot()
{
    CGameScene* pScene = gGlobalPointerToScene;
    auto* pSnapshot = new TRecorderSnapshot();
    const int nBalls = pScene ? pScene->m_Balls.GetSize() : 0;
    // Too little memory for all the balls leaves a snapshot of none rather than arrays of unequal
    // length. Without a scene the count is 0 too, so the loop below never touches the null scene.
    if (!pSnapshot->SetBallCount(nBalls))
        pSnapshot->SetBallCount(0);
    for (int j = 0; j < pSnapshot->GetBallCount(); ++j)
        CaptureBall(*pScene, *pScene->m_Balls[j], *pSnapshot, j);

    CRecorderEvent event(CLIP_EVENT_SNAPSHOT, 0u, 0u);
    event.SetWord(CRecorderEvent::kWordFrame, CurrentClipStep());
    event.SetWord(CRecorderEvent::kWordCheck, CurrentDrawCount());
    // If the table could not take the snapshot this is kClipNoSnapshot; the event is still
    // appended, and GetSnapshot then returns null for it.
    event.SetWord(CRecorderEvent::kWordExtra0, AddSnapshot(pSnapshot));
    m_Events.Add(event);

    if (!pScene)
        return;
    for (CPowderGroup* pGroup : pScene->m_Groups)
        pGroup->ResetActionMode();
}

int CEventRecorder::CheckValues(float, float)
{
    return 1;
}
