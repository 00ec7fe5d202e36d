/*
 * Checks how a scene begins to record or replay a clip. The fixture leaves the scene in mid
 * attempt with telling values, so that whatever a start resets, keeps or restores can be seen. A
 * recording clears the attempt's state and then writes opening events: identity, random state, two
 * clock events and a phase for each animated line. A playback takes the clip cued on the manager
 * and reads those events back into the scene and the random generator. Without a usable clip it
 * turns into a live recording, or does nothing when there is no round to record either.
 */
#include "coreengine/math/Random.h"
#include "powder/App/GameClipLink.h"
#include "powder/tests/ClipFixture.h"
#include "testkit/game/RecordingGameManager.h"

#include <memory>
#include <vector>

namespace
{

// A scene in the middle of an attempt: slowed down, flipping, with counters running and three lines of
// which the first and the last are animated.
class SceneClipStartTest : public ClipTest
{
protected:
    void SetUp() override
    {
        // Runs first because it supplies the scene that the lines below change.
        ClipTest::SetUp();
        manager = std::make_unique<CRecordingGameManager>();
        // These values differ from those of a fresh attempt, a time scale of 0.3 against 1.0 for
        // one, so a reset that leaves one out is noticed.
        scene->m_fTimeScale = 0.3f;
        scene->m_bSlowMotion = 1;
        scene->m_nSlowFrame = 12;
        scene->m_fFlipTimer = 0.7f;
        scene->m_nFlipCount = 3;
        scene->m_dwNextGroupNumber = 9;
        scene->m_anAttemptCounters[2] = 4;
        scene->m_nCollectedPickups = 2;
        scene->m_fSceneTime = 21.5f;
        scene->m_fRealTime = 23.25f;
        scene->m_nFrameCount = 1290;
        for (int i = 0; i < 3; ++i)
        {
            CLineObject* pLine = AddLine({D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(100.0f, 0.0f)});
            pLine->m_bAnimated = i != 1 ? 1 : 0;
            // Phases of 0.5, 1.5 and 2.5, so a recorded phase tells which line it came from.
            pLine->m_fAnimTime = 0.5f + static_cast<float>(i);
        }
    }
    void TearDown() override
    {
        // The manager is dropped only after the base has torn down, the reverse of the order in
        // SetUp.
        ClipTest::TearDown();
        manager.reset();
    }

    // Lists the event types in recorded order, so one comparison covers both which events were
    // written and their sequence.
    static std::vector<std::uint32_t> TypesOf(const CEventRecorder& recorder)
    {
        std::vector<std::uint32_t> types;
        for (int i = 0; i < recorder.GetEventCount(); ++i)
            types.push_back(recorder.m_Events[i].GetWord(CRecorderEvent::kWordType));
        return types;
    }

    // A whole-level clip made by hand that began mid slow motion and mid flip, with line 2's phase.
    static std::unique_ptr<CEventRecorder> RecordedMidCurve(RandomSeeds seeds)
    {
        auto pClip = std::make_unique<CEventRecorder>(1, 0);
        pClip->m_Events.Add(Event(CLIP_EVENT_IDENTITY, 0));
        CRecorderEvent random = Event(CLIP_EVENT_RANDOM_STATE, 0);
        random.SetWord(5, seeds.z);
        random.SetWord(6, seeds.w);
        pClip->m_Events.Add(random);
        // The slow motion comes first of the two clock events: time scale, slow scale, ramp in,
        // ramp out, hold and the current frame in slots 3 to 8. Both events are made with the same
        // type and step, so keep them in the order in which a recording writes them.
        CRecorderEvent slow = Event(CLIP_EVENT_CLOCK, 0);
        slow.SetFloat(3, 0.4f);
        slow.SetFloat(4, 0.25f);
        slow.SetWord(5, 10);
        slow.SetWord(6, 20);
        slow.SetWord(7, 30);
        slow.SetWord(8, 7);
        pClip->m_Events.Add(slow);
        // The second clock event carries the flip timer, then scene time 40, real time 41, the
        // frame count 2400 in slot 8 and the flip count 5 in slot 9.
        CRecorderEvent clock = Event(CLIP_EVENT_CLOCK, 0);
        clock.SetFloat(3, 0.125f);
        clock.SetFloat(4, 0.125f);
        clock.SetFloat(5, 40.0f);
        clock.SetFloat(6, 41.0f);
        clock.SetFloat(7, 1.0f / 60.0f);
        clock.SetWord(8, 2400);
        clock.SetWord(9, 5);
        pClip->m_Events.Add(clock);
        // The last argument is the key, here the index of the line the phase belongs to.
        CRecorderEvent phase = Event(CLIP_EVENT_LINE_PHASE, 0, 2);
        phase.SetFloat(5, 7.75f);
        pClip->m_Events.Add(phase);
        // Lies at step 30, past the opening, so starting a playback must leave it unread.
        pClip->m_Events.Add(Event(CLIP_EVENT_AIM, 30));
        return pClip;
    }

    std::unique_ptr<CRecordingGameManager> manager;
};

TEST_F(SceneClipStartTest, AFullRecordingStartsTheAttemptOverAndOpensWithTheStateToReplay)
{
    // Saved before the start, as the clip has to open with the generator's state at that moment.
    const RandomSeeds seeds = DCR_GetCountedGenerator().SaveState();
    scene->StartFullRecording();

    ASSERT_NE(nullptr, scene->m_pRecorder);
    const CEventRecorder& clip = *scene->m_pRecorder;
    // Two phases for three lines: the one in the middle isn't animated.
    EXPECT_EQ((std::vector<std::uint32_t>{CLIP_EVENT_IDENTITY, CLIP_EVENT_RANDOM_STATE, CLIP_EVENT_CLOCK,
                                          CLIP_EVENT_CLOCK, CLIP_EVENT_LINE_PHASE, CLIP_EVENT_LINE_PHASE}),
              TypesOf(clip));
    EXPECT_EQ(1, scene->m_bRecording);
    EXPECT_EQ(0, scene->m_bPlaying);
    EXPECT_EQ(1, scene->m_bSharedClip);
    EXPECT_EQ(1.0f, scene->m_fTimeScale);
    EXPECT_EQ(0, scene->m_bSlowMotion);
    EXPECT_EQ(0, scene->m_nFlipCount);
    EXPECT_EQ(0.0f, scene->m_fFlipTimer);
    EXPECT_EQ(0u, scene->m_dwNextGroupNumber);
    EXPECT_EQ(0, scene->m_anAttemptCounters[2]);
    EXPECT_EQ(0, scene->m_nCollectedPickups);

    EXPECT_EQ(seeds.z, clip.m_Events[1].GetWord(5));
    EXPECT_EQ(seeds.w, clip.m_Events[1].GetWord(6));
    // A scale of 1.0 and not the 0.3 from SetUp shows that the attempt is reset before the opening
    // is written.
    EXPECT_EQ(1.0f, clip.m_Events[2].GetFloat(3)) << "the slow motion as the attempt starts: none";
    EXPECT_EQ(0u, clip.m_Events[2].GetWord(8));
    // The scene and real times and the frame count are not part of the reset; they go into the
    // clip as they stood.
    EXPECT_EQ(21.5f, clip.m_Events[3].GetFloat(5));
    EXPECT_EQ(23.25f, clip.m_Events[3].GetFloat(6));
    EXPECT_EQ(1290u, clip.m_Events[3].GetWord(8));
    EXPECT_EQ(0u, clip.m_Events[4].GetWord(CRecorderEvent::kWordKey));
    EXPECT_EQ(0.5f, clip.m_Events[4].GetFloat(5));
    EXPECT_EQ(2u, clip.m_Events[5].GetWord(CRecorderEvent::kWordKey)) << "the still line has no phase";
    EXPECT_EQ(2.5f, clip.m_Events[5].GetFloat(5));
}

TEST_F(SceneClipStartTest, ARoundRecordingNamesTheRoundItBelongsTo)
{
    scene->m_bSharedClip = 0;
    scene->StartRoundRecording();
    ASSERT_NE(nullptr, scene->m_pRecorder);
    EXPECT_EQ(CLIP_EVENT_IDENTITY, scene->m_pRecorder->m_Events[0].GetWord(CRecorderEvent::kWordType));
    // The key of the identity event is the CRC of the round, which ties the clip to it.
    EXPECT_EQ(round->CalculateCRC(), scene->m_pRecorder->m_Events[0].GetWord(CRecorderEvent::kWordKey));
    EXPECT_EQ(0, scene->m_bSharedClip);
}

TEST_F(SceneClipStartTest, APlaybackResumesTheSlowMotionFlipClocksAndLinesItsRecordingBeganWith)
{
    const RandomSeeds recorded{0x1234567u, 0x89ABCDEu};
    // release() gives the clip to the manager's raw pointer, from which the playback then takes
    // it.
    manager->m_pEventRecorder = RecordedMidCurve(recorded).release();
    // Moves the generator on by one draw, so the seeds and the draw count of zero checked below
    // must come from the playback.
    DCR_GetCountedGenerator().Next32();

    scene->StartFullPlayback();

    ASSERT_TRUE(scene->IsClipPlayback());
    EXPECT_EQ(nullptr, manager->m_pEventRecorder) << "the cued clip is handed over";
    EXPECT_EQ(0, scene->m_bRecording);
    EXPECT_EQ(recorded, DCR_GetCountedGenerator().SaveState());
    EXPECT_EQ(0u, DCR_GetCountedGenerator().GetDrawCount());
    EXPECT_EQ(0.4f, scene->m_fTimeScale);
    EXPECT_EQ(0.25f, scene->m_fSlowScale);
    EXPECT_EQ(10u, scene->m_nSlowRampIn);
    EXPECT_EQ(20u, scene->m_nSlowRampOut);
    EXPECT_EQ(30u, scene->m_nSlowHold);
    EXPECT_EQ(7u, scene->m_nSlowFrame);
    // The clip stores no such flag; it follows from the curve, as frame 7 lies within the ramp in
    // of 10.
    EXPECT_EQ(1, scene->m_bSlowMotion) << "mid curve";
    EXPECT_EQ(0.125f, scene->m_fFlipTimer);
    EXPECT_EQ(5, scene->m_nFlipCount);
    EXPECT_EQ(40.0f, scene->m_fSceneTime);
    EXPECT_EQ(41.0f, scene->m_fRealTime);
    EXPECT_EQ(2400u, scene->m_nFrameCount);
    EXPECT_EQ(0.5f, scene->m_LineObjects[0]->m_fAnimTime) << "no phase recorded for it";
    EXPECT_EQ(7.75f, scene->m_LineObjects[2]->m_fAnimTime);
    // Identity, random state, two clocks and one phase make five events read, which leaves the
    // cursor on the aim at index 5.
    EXPECT_EQ(5u, scene->m_pRecorder->m_nCursor) << "the opening is read; the aim waits for its step";
}

TEST_F(SceneClipStartTest, WithoutACuedClipTheAttemptIsRecordedLive)
{
    scene->StartFullPlayback();
    EXPECT_EQ(0, scene->m_bPlaying);
    EXPECT_EQ(1, scene->m_bRecording);
    ASSERT_NE(nullptr, scene->m_pRecorder);
    EXPECT_EQ(CLIP_EVENT_IDENTITY, scene->m_pRecorder->m_Events[0].GetWord(CRecorderEvent::kWordType));

    // The second start finds a clip, but an empty one. It is still taken from the manager, and the
    // scene records as before.
    manager->m_pEventRecorder = new CEventRecorder(1, 0);
    scene->StartFullPlayback();
    EXPECT_EQ(1, scene->m_bRecording) << "a cued clip without events is no clip either";
    EXPECT_EQ(nullptr, manager->m_pEventRecorder);
}

// A round whose clip cannot be found: the offer of a how-to clip ends, the kind of clip the round
// records (a cinematic one here) stays.
TEST_F(SceneClipStartTest, ARoundWithoutItsClipEndsTheHowToOfferAndKeepsTheClipKind)
{
    // Not a shared clip, so the playback looks for the clip of the current round.
    scene->m_bSharedClip = 0;
    scene->m_bHowToClip = 1;
    scene->m_nClipKind = 1;
    scene->StartClipPlayback();
    EXPECT_EQ(0, scene->m_bPlaying);
    EXPECT_EQ(1, scene->m_bRecording);
    EXPECT_EQ(0, scene->m_bHowToClip);
    EXPECT_EQ(1, scene->m_nClipKind);
}

TEST_F(SceneClipStartTest, WithoutARoundOutsideFullLevelModeAPlaybackDoesNothing)
{
    // Both conditions matter: a shared clip needs no round, and with a round the scene would fall
    // back to recording, as in the test above.
    scene->m_bSharedClip = 0;
    scene->m_pCurrentRound = nullptr;
    auto* pRecorder = new CEventRecorder(0, 0);
    scene->m_pRecorder = pRecorder;
    scene->m_bRecording = 1;

    scene->StartClipPlayback();

    // The same pointer shows that the running recording was neither replaced nor started over.
    EXPECT_EQ(pRecorder, scene->m_pRecorder);
    EXPECT_EQ(1, scene->m_bRecording);
    EXPECT_EQ(0, scene->m_bPlaying);
    // Still the values from SetUp, so the attempt's reset didn't run either.
    EXPECT_EQ(0.3f, scene->m_fTimeScale);
    EXPECT_EQ(3, scene->m_nFlipCount);
    // Puts the fixture's round back before TearDown runs.
    scene->m_pCurrentRound = round;
}

} // namespace
