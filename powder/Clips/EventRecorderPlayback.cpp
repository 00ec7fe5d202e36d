/*
 * Replays a clip against the scene's clip step: play asks for an event of some type and gets one
 * stamped with the current step. m_nCursor marks the first event not yet passed, and PlayNextEvent
 * moves it on; the Find methods only look ahead from it, and stunts have a second cursor. The
 * step-bound searches stop at the first event of a later step, so they depend on steps never going
 * back within a clip. StartPlayback has to come before LimitToSnapshot, because it clears the play
 * limit.
 */
#include "coreengine/math/Random.h"
#include "powder/Clips/ClipClock.h"
#include "powder/Clips/ClipGameLink.h"
#include "powder/Clips/EventRecorder.h"

#include <algorithm>
#include <cstring>

namespace
{

TClipProfileFlags FlagsOf(const CEventRecorder& recorder)
{
    TClipProfileFlags flags;
    std::memcpy(flags.aHasStunt, recorder.m_HasStunt, sizeof flags.aHasStunt);
    std::memcpy(flags.aHasTalent, recorder.m_HasTalent, sizeof flags.aHasTalent);
    return flags;
}

} // namespace

void CEventRecorder::StartPlayback()
{
    DCR_GetCountedGenerator().ClearDrawCount();
    m_bDesync = 0;
    m_bOverflow = 0;
    m_nCursor = 0;
    m_nStuntCursor = 0;
    m_LastAim = CRecorderEvent();
    GetClipGameLink().SwapInClipFlags(FlagsOf(*this));
    m_nPlayLimit = kClipNoLimit;
}

CRecorderEvent* CEventRecorder::PlayNextEvent(std::uint32_t dwType)
{
    const std::uint32_t nCount = static_cast<std::uint32_t>(m_Events.GetSize());
    if (m_nCursor >= nCount)
        return nullptr;
    const std::uint32_t dwNow = CurrentClipStep();
    // kClipNoLimit is the largest 32-bit value, so without a limit the event count wins. The event
    // at the limit itself is not played.
    const std::uint32_t nEnd = std::min(nCount, m_nPlayLimit);
    for (std::uint32_t i = m_nCursor; i < nEnd; ++i)
    {
        CRecorderEvent& event = m_Events[static_cast<int>(i)];
        if (event.GetType() == dwType && event.GetFrame() == dwNow)
        {
            // Taking an event gives up those before it. With the cursor at 4 and the match at 6,
            // events 4 and 5 are checked for loss types and the cursor becomes 7.
            for (std::uint32_t k = m_nCursor; k < i; ++k)
            {
                if (IsClipLossEventType(m_Events[static_cast<int>(k)].GetType()))
                    m_bDesync = 1;
            }
            m_nCursor = i + 1;
            // The count is compared at the moment of asking, so the caller must ask at the same
            // point between random draws at which the event was recorded.
            if (event.GetCheck() != CurrentDrawCount())
                m_bDesync = 1;
            if (dwType == CLIP_EVENT_AIM)
                m_LastAim = event;
            return &event;
        }
        // RecordEvent leaves out repeated aims, so a step without one means the aim is unchanged.
        // Before the first aim is played this is a blank event, and when the loop runs out at the
        // limit or the clip's end, aims get null like other types.
        if (event.GetFrame() > dwNow)
            return dwType == CLIP_EVENT_AIM ? &m_LastAim : nullptr;
    }
    return nullptr;
}

int CEventRecorder::HasReachedClipEnd() const
{
    const int nCount = m_Events.GetSize();
    return nCount > 0 && m_nCursor >= static_cast<std::uint32_t>(nCount) ? 1 : 0;
}

CRecorderEvent* CEventRecorder::FindEventNow(std::uint32_t dwType, std::uint32_t dwKey)
{
    return FindDueEvent(dwType, dwKey, nullptr);
}

CRecorderEvent* CEventRecorder::FindMatchingEvent(std::uint32_t dwType, std::uint32_t dwKey,
                                                  const std::uint32_t* pWords)
{
    return FindDueEvent(dwType, dwKey, pWords);
}

CRecorderEvent* CEventRecorder::FindDueEvent(std::uint32_t dwType, std::uint32_t dwKey,
                                             const std::uint32_t* pWords)
{
    const std::uint32_t dwNow = CurrentClipStep();
    const std::uint32_t nCount = static_cast<std::uint32_t>(m_Events.GetSize());
    for (std::uint32_t i = m_nCursor; i < nCount; ++i)
    {
        CRecorderEvent& event = m_Events[static_cast<int>(i)];
        // Events of earlier steps are skipped and later ones end the search; the play limit plays
        // no part here.
        if (event.GetFrame() > dwNow)
            return nullptr;
        if (event.GetFrame() != dwNow || event.GetType() != dwType || event.GetKey() != dwKey)
            continue;
        // Compared as raw bits, so 0.0 and -0.0 count as different. The caller's pointer must
        // cover four words.
        if (!pWords || std::memcmp(&event.m_dwWords[CRecorderEvent::kWordExtra0], pWords,
                                   4 * sizeof(std::uint32_t)) == 0)
            return &event;
    }
    return nullptr;
}

CRecorderEvent* CEventRecorder::NextStuntEventNow()
{
    // Stunts that PlayNextEvent has already passed are not returned: with the stunt cursor at 3
    // and the main cursor at 8, the search starts at 8.
    m_nStuntCursor = std::max(m_nStuntCursor, m_nCursor);
    const std::uint32_t dwNow = CurrentClipStep();
    const std::uint32_t nCount = static_cast<std::uint32_t>(m_Events.GetSize());
    for (std::uint32_t i = m_nStuntCursor; i < nCount; ++i)
    {
        CRecorderEvent& event = m_Events[static_cast<int>(i)];
        if (event.GetFrame() > dwNow)
            return nullptr;
        if (event.GetType() == CLIP_EVENT_STUNT && event.GetFrame() == dwNow)
        {
            m_nStuntCursor = i + 1;
            return &event;
        }
    }
    return nullptr;
}

int CEventRecorder::HasPendingLaunch() const
{
    const std::uint32_t nCount = static_cast<std::uint32_t>(m_Events.GetSize());
    // Whichever of the four types comes first decides, whatever its step and regardless of the
    // play limit.
    for (std::uint32_t i = m_nCursor; i < nCount; ++i)
    {
        const std::uint32_t dwType = m_Events[static_cast<int>(i)].GetType();
        if (dwType == CLIP_EVENT_CHARGE || dwType == CLIP_EVENT_SWITCH)
            return 0;
        if (dwType == CLIP_EVENT_LAUNCH || dwType == CLIP_EVENT_LAUNCH_MARK)
            return 1;
    }
    return 0;
}

void CEventRecorder::LimitToSnapshot()
{
    const std::uint32_t nCount = static_cast<std::uint32_t>(m_Events.GetSize());
    for (std::uint32_t i = m_nCursor; i < nCount; ++i)
    {
        if (m_Events[static_cast<int>(i)].GetType() == CLIP_EVENT_SNAPSHOT)
        {
            // A snapshot right at the cursor makes the limit equal to the cursor, and
            // PlayNextEvent then returns null at once. When no snapshot follows, the limit keeps
            // its former value.
            m_nPlayLimit = i;
            return;
        }
    }
}
