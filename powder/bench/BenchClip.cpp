/*
 * Builds a synthetic recording whose content depends only on the number of minutes, so repeated
 * runs work on equal data. FillClip adds an identity event first, then cycles through a fixed
 * table of types at an even step distance, putting a ball snapshot in place of an event at regular
 * intervals.
 */
#include "powder/bench/BenchClip.h"

namespace benchclip
{
namespace
{

// Eight physics steps per update at 60 updates a second.
constexpr std::uint32_t kStepsPerEvent = 60 * 8 * 60 / kEventsPerMinute;

// The seed shifts every position and velocity, so snapshots differ from each other. The caller
// gets a heap object and passes it on to AddSnapshot.
TRecorderSnapshot* MakeSnapshot(int nSeed)
{
    auto* pSnapshot = new TRecorderSnapshot();
    pSnapshot->SetBallCount(kSnapshotBalls);
    for (int j = 0; j < kSnapshotBalls; ++j)
    {
        const auto f = static_cast<float>(j + nSeed);
        pSnapshot->m_Positions[j] = D3DXVECTOR2(f, -f);
        pSnapshot->m_Velocities[j] = D3DXVECTOR2(0.5f * f, 2.0f);
        // Every seventh ball gets a line from 0 to 4: ball 7 gets 2, ball 8 none.
        pSnapshot->m_StickyLines[j] = j % 7 == 0 ? static_cast<std::uint32_t>(j % 5) : kClipNoLine;
    }
    return pSnapshot;
}

} // namespace

void FillClip(CEventRecorder& recorder, int nMinutes)
{
    static const std::uint32_t kTypes[] = {CLIP_EVENT_AIM,     CLIP_EVENT_AIM,   CLIP_EVENT_LOGIC_A,
                                           CLIP_EVENT_LOGIC_B, CLIP_EVENT_AIM,   CLIP_EVENT_CHARGE,
                                           CLIP_EVENT_LAUNCH,  CLIP_EVENT_STUNT, CLIP_EVENT_STRIKE,
                                           CLIP_EVENT_ENTRY,   CLIP_EVENT_AIM,   CLIP_EVENT_BILLBOARD};
    CRecorderEvent identity(CLIP_EVENT_IDENTITY, 0u, 0u);
    identity.SetWord(CRecorderEvent::kWordKey, kLevelCRC);
    recorder.m_Events.Add(identity);
    const int nEvents = kEventsPerMinute * nMinutes;
    const int nEventsPerSnapshot = kEventsPerMinute / kSnapshotsPerMinute;
    // Starts at 1 because the identity event counts as event 0.
    for (int i = 1; i < nEvents; ++i)
    {
        const auto dwStep = static_cast<std::uint32_t>(i) * kStepsPerEvent;
        CRecorderEvent event(kTypes[i % 12], 0.6f, -0.8f);
        if (i % nEventsPerSnapshot == 0)
        {
            // Replaces the event before the frame and check words are set, so that the snapshot
            // carries them too.
            event = CRecorderEvent(CLIP_EVENT_SNAPSHOT, 0u, 0u);
            event.SetWord(CRecorderEvent::kWordExtra0, recorder.AddSnapshot(MakeSnapshot(i)));
        }
        event.SetWord(CRecorderEvent::kWordFrame, dwStep);
        event.SetWord(CRecorderEvent::kWordCheck, static_cast<std::uint32_t>(i / 3));
        recorder.m_Events.Add(event);
    }
}

} // namespace benchclip
