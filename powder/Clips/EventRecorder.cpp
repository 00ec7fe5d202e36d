#include "powder/Clips/EventRecorder.h"

#include "powder/NotBuiltYet.h"

namespace
{
constexpr std::uint32_t kSnapshotEventType = 31;
}

CEventRecorder::CEventRecorder(int bLevelClip, int bCinematic)
    : m_bLevelClip(static_cast<std::uint32_t>(bLevelClip)),
      m_bCinematic(static_cast<std::uint32_t>(bCinematic))
{
}

CEventRecorder::~CEventRecorder()
{
    m_Snapshots.DeleteAll();
}

TRecorderSnapshot* CEventRecorder::GetSnapshot(const CRecorderEvent& event) const
{
    if (event.GetType() != kSnapshotEventType)
        return nullptr;
    const std::uint32_t dwIndex = event.GetWord(CRecorderEvent::kWordExtra0);
    return dwIndex < static_cast<std::uint32_t>(m_Snapshots.GetSize())
               ? m_Snapshots[static_cast<int>(dwIndex)]
               : nullptr;
}

void CEventRecorder::StartRecording()
{
    NOT_BUILT_YET("CEventRecorder::StartRecording");
}

void CEventRecorder::RecordEvent(CRecorderEvent&)
{
    NOT_BUILT_YET("CEventRecorder::RecordEvent");
}

void CEventRecorder::RecordSnapshot()
{
    NOT_BUILT_YET("CEventRecorder::RecordSnapshot");
}

void CEventRecorder::StartPlayback()
{
    NOT_BUILT_YET("CEventRecorder::StartPlayback");
}

CRecorderEvent* CEventRecorder::PlayNextEvent(std::uint32_t)
{
    NOT_BUILT_YET("CEventRecorder::PlayNextEvent");
    return nullptr;
}

CRecorderEvent* CEventRecorder::FindEventNow(std::uint32_t, std::uint32_t)
{
    NOT_BUILT_YET("CEventRecorder::FindEventNow");
    return nullptr;
}

CRecorderEvent* CEventRecorder::FindMatchingEvent(std::uint32_t, std::uint32_t, const std::uint32_t*)
{
    NOT_BUILT_YET("CEventRecorder::FindMatchingEvent");
    return nullptr;
}

CRecorderEvent* CEventRecorder::NextStuntEventNow()
{
    NOT_BUILT_YET("CEventRecorder::NextStuntEventNow");
    return nullptr;
}

int CEventRecorder::HasPendingLaunch() const
{
    NOT_BUILT_YET("CEventRecorder::HasPendingLaunch");
    return 0;
}

int CEventRecorder::IsLastActionPending()
{
    NOT_BUILT_YET("CEventRecorder::IsLastActionPending");
    return 0;
}

void CEventRecorder::LimitToSnapshot()
{
    NOT_BUILT_YET("CEventRecorder::LimitToSnapshot");
}

void CEventRecorder::SkipToSnapshot()
{
    NOT_BUILT_YET("CEventRecorder::SkipToSnapshot");
}

int CEventRecorder::CheckValues(float, float)
{
    return 1;
}

String CEventRecorder::BuildClipName(int) const
{
    NOT_BUILT_YET("CEventRecorder::BuildClipName");
    return String();
}

void CEventRecorder::Save()
{
    NOT_BUILT_YET("CEventRecorder::Save");
}

void CEventRecorder::Load(int)
{
    NOT_BUILT_YET("CEventRecorder::Load");
}

void CEventRecorder::LoadForRound(int)
{
    NOT_BUILT_YET("CEventRecorder::LoadForRound");
}

void CEventRecorder::Serialize(CMemoryStream&) const
{
    NOT_BUILT_YET("CEventRecorder::Serialize");
}

void CEventRecorder::Parse(CMemoryStream&)
{
    NOT_BUILT_YET("CEventRecorder::Parse");
}

int CEventRecorder::IsVersionAbove0D() const
{
    NOT_BUILT_YET("CEventRecorder::IsVersionAbove0D");
    return 0;
}

int CEventRecorder::IsVersionAbove0E() const
{
    NOT_BUILT_YET("CEventRecorder::IsVersionAbove0E");
    return 0;
}
