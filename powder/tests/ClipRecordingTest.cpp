/*
 * Checks what CEventRecorder stores, drops and refuses, how it stamps events, and what a snapshot
 * captures. Each test makes its own recorder inside the ClipTest fixture, whose helpers set the
 * step and put lines, balls and groups into a scene. Events go in through RecordEvent or
 * RecordSnapshot and are read back from m_Events or, for snapshots, through GetSnapshot. The
 * counted random generator lives outside the recorder, so a test that checks draw counts first
 * zeroes it with StartRecording or ClearDrawCount.
 */
#include "coreengine/math/Random.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/tests/ClipFixture.h"
#include "testkit/game/RecordingSoundPlayer.h"

namespace
{

using ClipRecordingTest = ClipTest;

// The event is taken by value, so a temporary can be completed inside an array initialiser. The
// values go into consecutive words from kWordExtra0 upward, so their order in the list decides
// which word they reach.
CRecorderEvent WithWords(CRecorderEvent event, std::initializer_list<std::uint32_t> extraAndKey)
{
    int i = CRecorderEvent::kWordExtra0;
    for (std::uint32_t dw : extraAndKey)
        event.SetWord(i++, dw);
    return event;
}

TEST_F(ClipRecordingTest, RecordedEventsKeepTheirWordsStampedWithStepAndDrawCount)
{
    const std::uint32_t dwSpeed = FloatWord(500.0f);
    // The controller's decisions: charge begin, cancel and quick launch, launch, switch, aim.
    const CRecorderEvent made[] = {
        WithWords(CRecorderEvent(CLIP_EVENT_CHARGE, 300.0f, -400.0f),
                  {dwSpeed, dwSpeed, dwSpeed, dwSpeed, 0}),
        WithWords(CRecorderEvent(CLIP_EVENT_CHARGE, 0.0f, 0.0f), {0, 0, 0, 0, 1}),
        WithWords(CRecorderEvent(CLIP_EVENT_CHARGE, 1.5f, 2.5f), {dwSpeed, dwSpeed, dwSpeed, dwSpeed, 2}),
        WithWords(CRecorderEvent(CLIP_EVENT_LAUNCH, -1200.0f, 0.5f), {dwSpeed, dwSpeed, dwSpeed, dwSpeed, 0}),
        CRecorderEvent(CLIP_EVENT_SWITCH, 0.6f, 0.8f),
        CRecorderEvent(CLIP_EVENT_AIM, 0.0f, -1.0f),
    };
    CEventRecorder recorder(0, 0);
    recorder.StartRecording();
    std::uint32_t dwStep = 3;
    // The loop works on a copy because RecordEvent stamps its argument in place. The array keeps
    // the unstamped events for the comparison below.
    for (CRecorderEvent event : made)
    {
        AtStep(dwStep);
        // One counted draw before each event makes the check value climb with the frame: the event
        // at index 2 is recorded at step 5 after three draws, so it must carry frame 5 and check
        // 3.
        DCR_GetCountedRandom32();
        recorder.RecordEvent(event);
        EXPECT_EQ(dwStep, event.GetFrame()) << "stamped in place";
        ++dwStep;
    }

    ASSERT_EQ(6, recorder.GetEventCount());
    for (int i = 0; i < 6; ++i)
    {
        const CRecorderEvent& stored = recorder.m_Events[i];
        EXPECT_EQ(static_cast<std::uint32_t>(3 + i), stored.GetFrame());
        EXPECT_EQ(static_cast<std::uint32_t>(i + 1), stored.GetCheck())
            << "draws since the recording started";
        // Words 1 and 2 are left out of this comparison. The stamped frame and check are tested
        // above through their getters.
        for (int w : {0, 3, 4, 5, 6, 7, 8, 9})
            EXPECT_EQ(made[i].GetWord(w), stored.GetWord(w)) << "event " << i << " word " << w;
    }
}

TEST_F(ClipRecordingTest, StartRecordingClearsTheDrawCountOverflowAndPlayLimit)
{
    // Without this draw the count could already be zero, and the check below would pass even if
    // StartRecording left it alone.
    DCR_GetCountedRandom32();
    CEventRecorder recorder(0, 0);
    recorder.m_bOverflow = 1;
    recorder.m_nPlayLimit = 4;
    recorder.StartRecording();
    EXPECT_EQ(0u, DCR_GetCountedGenerator().GetDrawCount());
    EXPECT_EQ(0u, recorder.m_bOverflow);
    EXPECT_EQ(kClipNoLimit, recorder.m_nPlayLimit);
}

TEST_F(ClipRecordingTest, AnUnchangedAimIsStoredAtMostTwiceInARow)
{
    CEventRecorder recorder(0, 0);
    recorder.StartRecording();
    // The flip brings the clip to three events by the time the third aim arrives: flip, aim, aim.
    // The drop rule does not act on a clip of two events or fewer, so without the flip the third
    // aim would be stored.
    CRecorderEvent flip(CLIP_EVENT_FLIP, 0u, 0u);
    recorder.RecordEvent(flip);
    for (int i = 0; i < 3; ++i)
    {
        CRecorderEvent aim(CLIP_EVENT_AIM, 0.6f, 0.8f);
        recorder.RecordEvent(aim);
    }
    EXPECT_EQ(3, recorder.GetEventCount()) << "the third equal aim is dropped";
    // Swapping the components keeps the vector's length and changes only its direction, which must
    // be enough to count as a new aim.
    CRecorderEvent turned(CLIP_EVENT_AIM, 0.8f, 0.6f);
    recorder.RecordEvent(turned);
    EXPECT_EQ(4, recorder.GetEventCount()) << "a changed aim is kept";
}

TEST_F(ClipRecordingTest, NothingIsDroppedWhileTheClipHoldsTwoEventsOrFewer)
{
    CEventRecorder recorder(0, 0);
    // The third aim arrives while the clip holds two events and is kept although it equals both.
    // The fourth finds three events and is dropped, which pins the threshold from both sides.
    for (int i = 0; i < 3; ++i)
    {
        CRecorderEvent aim(CLIP_EVENT_AIM, 1.0f, 0.0f);
        recorder.RecordEvent(aim);
    }
    EXPECT_EQ(3, recorder.GetEventCount());
    CRecorderEvent again(CLIP_EVENT_AIM, 1.0f, 0.0f);
    recorder.RecordEvent(again);
    EXPECT_EQ(3, recorder.GetEventCount());
}

TEST_F(ClipRecordingTest, AFullClipRefusesEventsButStillTakesSnapshots)
{
    CEventRecorder recorder(0, 0);
    recorder.StartRecording();
    // Resizing to one event below the limit puts the next RecordEvent exactly on the boundary
    // without recording hundreds of thousands of events.
    recorder.m_Events.Resize(static_cast<int>(kClipMaxEvents) - 1);
    CRecorderEvent last(CLIP_EVENT_ENTRY, 0u, 0u);
    recorder.RecordEvent(last);
    EXPECT_EQ(static_cast<int>(kClipMaxEvents), recorder.GetEventCount()) << "the 327,680th event is kept";
    EXPECT_EQ(0u, recorder.m_bOverflow);

    CRecorderEvent refused(CLIP_EVENT_ENTRY, 0u, 0u);
    recorder.RecordEvent(refused);
    EXPECT_EQ(static_cast<int>(kClipMaxEvents), recorder.GetEventCount());
    EXPECT_EQ(1u, recorder.m_bOverflow);

    // Snapshots are exempt from the limit, so a clip can hold more than kClipMaxEvents events.
    // Code that sizes a buffer or checks a count by that constant must allow for this.
    recorder.RecordSnapshot();
    EXPECT_EQ(static_cast<int>(kClipMaxEvents) + 1, recorder.GetEventCount());
    EXPECT_EQ(static_cast<std::uint32_t>(CLIP_EVENT_SNAPSHOT), recorder.m_Events.GetLast()->GetType());
}

TEST_F(ClipRecordingTest, ASnapshotHoldsEveryBallInTheRecordersTable)
{
    CRecordingSoundPlayer sounds;
    // This line takes index 0, so the wall gets index 1. An index left at zero by mistake then
    // cannot pass for the right answer.
    AddLine({D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(100.0f, 0.0f)});
    CLineObject* pWall =
        AddLine({D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(0.0f, 50.0f), D3DXVECTOR2(0.0f, 90.0f)});
    // This line object is never added to the scene, so a ball stuck to it has no index to store
    // and must come out as kClipNoLine.
    CLineObject outside;
    CBasicBall* pFree = AddBall(10.0f, 20.0f);
    pFree->m_vVel = D3DXVECTOR2(3.0f, -4.0f);
    // The values describe a consistent place: segment 1 of the wall runs from y 50 to y 90, and
    // 0.25 of the way along it is 50 + 0.25 x 40 = 60, the ball's own height.
    CBasicBall* pBound = AddBall(1.0f, 60.0f);
    pBound->m_pStickyLine = pWall;
    pBound->m_dwStickyIndex = 1;
    pBound->m_fStickyParam = 0.25f;
    pBound->m_fStickyK = 900.0f;
    CBasicBall* pElsewhere = AddBall(5.0f, 5.0f);
    pElsewhere->m_pStickyLine = &outside;
    CPowderGroup& group = *AddGroup();
    // The group starts with an action under way so that the last two checks can see it ended.
    // Taking a snapshot changes the live scene as well as reading it.
    group.m_nActionMode = ACTION_MODE_TALKING;
    group.m_fActionTime = 1.0f;

    CEventRecorder recorder(0, 0);
    AtStep(12);
    // StartRecording is not called here, so the count is cleared by hand. The single draw that
    // follows gives the expected check of 1.
    DCR_GetCountedGenerator().ClearDrawCount();
    DCR_GetCountedRandom32();
    recorder.RecordSnapshot();
    recorder.RecordSnapshot();

    ASSERT_EQ(2, recorder.GetEventCount());
    const CRecorderEvent& event = recorder.m_Events[0];
    EXPECT_EQ(12u, event.GetFrame());
    EXPECT_EQ(1u, event.GetCheck());
    // In a snapshot event this word is the index of its snapshot in the recorder's table: 0 for
    // the first, 1 for the second.
    EXPECT_EQ(0u, event.GetWord(CRecorderEvent::kWordExtra0));
    EXPECT_EQ(1u, recorder.m_Events[1].GetWord(CRecorderEvent::kWordExtra0)) << "the second snapshot's index";
    const TRecorderSnapshot* pSnapshot = recorder.GetSnapshot(event);
    ASSERT_NE(nullptr, pSnapshot);
    ASSERT_EQ(3, pSnapshot->GetBallCount());
    EXPECT_EQ(D3DXVECTOR2(10.0f, 20.0f), pSnapshot->m_Positions[0]);
    EXPECT_EQ(D3DXVECTOR2(3.0f, -4.0f), pSnapshot->m_Velocities[0]);
    EXPECT_EQ(kClipNoLine, pSnapshot->m_StickyLines[0]);
    EXPECT_EQ(1u, pSnapshot->m_StickyLines[1]);
    EXPECT_EQ(1u, pSnapshot->m_StickySegments[1]);
    EXPECT_EQ(0.25f, pSnapshot->m_StickyParams[1]);
    EXPECT_EQ(900.0f, pSnapshot->m_StickyK[1]);
    EXPECT_EQ(kClipNoLine, pSnapshot->m_StickyLines[2]) << "a line the scene does not list";
    EXPECT_EQ(ACTION_MODE_NONE, group.m_nActionMode);
    EXPECT_EQ(0.0f, group.m_fActionTime);
}

TEST_F(ClipRecordingTest, CopiesOfSnapshotEventsShareTheTablesSnapshot)
{
    AddBall(1.0f, 2.0f);
    CEventRecorder recorder(0, 0);
    recorder.RecordSnapshot();
    {
        // Events are plain words: copies neither own nor free the snapshot.
        const DynArray<CRecorderEvent> copy = recorder.m_Events;
        EXPECT_EQ(recorder.GetSnapshot(recorder.m_Events[0]), recorder.GetSnapshot(copy[0]));
    }
    // The copied array has been destroyed by now, so reading the position through this duplicate
    // also shows that the table's snapshot outlived it.
    recorder.m_Events.Add(recorder.m_Events[0]);
    const TRecorderSnapshot* pSnapshot = recorder.GetSnapshot(recorder.m_Events[1]);
    ASSERT_NE(nullptr, pSnapshot);
    EXPECT_EQ(D3DXVECTOR2(1.0f, 2.0f), pSnapshot->m_Positions[0]);
}

} // namespace
