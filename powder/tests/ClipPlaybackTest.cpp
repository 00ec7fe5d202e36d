/*
 * Drives a recorder through hand-made events and checks which event each call returns, where the
 * cursor ends up and when the desync flag is raised. Tests fill m_Events and call StartPlayback,
 * which resets the cursor, the limit, the flags and the draw count, and then set the scene's step,
 * which decides what is due. The later tests skip ahead: a snapshot is recorded at step 40, the
 * ball is moved away, and SkipToSnapshot is called from step 10 to see what is brought back.
 */
#include "coreengine/math/Random.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/tests/ClipFixture.h"
#include "testkit/game/RecordingSoundPlayer.h"

namespace
{

class ClipPlaybackTest : public ClipTest
{
protected:
    // A playing recorder holding the events, at step 0 with no draws made.
    CEventRecorder& Playing(std::initializer_list<CRecorderEvent> events)
    {
        // Events are added to those already held, so a test that calls this in a loop has to call
        // ClearEvents first.
        for (const CRecorderEvent& event : events)
            recorder.m_Events.Add(event);
        recorder.StartPlayback();
        AtStep(0);
        return recorder;
    }
    static CRecorderEvent Aim(std::uint32_t dwStep, float x, float y)
    {
        CRecorderEvent event = Event(CLIP_EVENT_AIM, dwStep);
        event.SetFloat(CRecorderEvent::kWordValue0, x);
        event.SetFloat(CRecorderEvent::kWordValue1, y);
        return event;
    }

    CEventRecorder recorder{0, 0};
};

TEST_F(ClipPlaybackTest, AimsBetweenRecordedChangesRepeatTheLastOnePlayed)
{
    Playing({Aim(2, 1.0f, 0.0f), Event(CLIP_EVENT_LAUNCH, 5), Aim(8, 0.0f, 1.0f)});
    // Step 1 is before the first aim at step 2. The caller still gets an event, one with zero
    // values, and the cursor stays at 0 so that the real aim is not lost.
    AtStep(1);
    const CRecorderEvent* pAim = recorder.PlayNextEvent(CLIP_EVENT_AIM);
    ASSERT_NE(nullptr, pAim);
    EXPECT_EQ(0.0f, pAim->GetFloat(CRecorderEvent::kWordValue0)) << "zeros before the first aim";
    EXPECT_EQ(0u, recorder.m_nCursor);

    AtStep(2);
    EXPECT_EQ(&recorder.m_Events[0], recorder.PlayNextEvent(CLIP_EVENT_AIM));
    // No aim is recorded at step 4, so the one taken at step 2 is given again.
    AtStep(4);
    pAim = recorder.PlayNextEvent(CLIP_EVENT_AIM);
    ASSERT_NE(nullptr, pAim);
    EXPECT_EQ(1.0f, pAim->GetFloat(CRecorderEvent::kWordValue0));
    // The cursor has to move over the launch of step 5 to reach the aim at index 2. A launch left
    // behind does not count as drift, so the desync flag stays clear.
    AtStep(8);
    EXPECT_EQ(&recorder.m_Events[2], recorder.PlayNextEvent(CLIP_EVENT_AIM)) << "the launch is passed over";
    EXPECT_EQ(0u, recorder.m_bDesync);
    AtStep(9);
    EXPECT_EQ(nullptr, recorder.PlayNextEvent(CLIP_EVENT_AIM)) << "after the last event";
}

TEST_F(ClipPlaybackTest, ALossEventLeftBehindMeansTheReplayDrifted)
{
    struct TCase
    {
        std::uint32_t dwPassedType;
        std::uint32_t bDesync;
    };
    // Strikes, pickup losses and ignitions raise the flag when the cursor passes them untaken;
    // entries and aims do not. The launch behind them is returned in both cases.
    for (const TCase& c :
         {TCase{CLIP_EVENT_STRIKE, 1}, TCase{CLIP_EVENT_PICKUP_LOSS, 1}, TCase{CLIP_EVENT_IGNITION, 1},
          TCase{CLIP_EVENT_ENTRY, 0}, TCase{CLIP_EVENT_AIM, 0}})
    {
        recorder.ClearEvents();
        Playing({Event(c.dwPassedType, 0), Event(CLIP_EVENT_LAUNCH, 0)});
        EXPECT_EQ(&recorder.m_Events[1], recorder.PlayNextEvent(CLIP_EVENT_LAUNCH));
        EXPECT_EQ(c.bDesync, recorder.m_bDesync) << "passed type " << c.dwPassedType;
        // Both events are used up: the one passed over and the one taken.
        EXPECT_EQ(2u, recorder.m_nCursor);
    }
}

TEST_F(ClipPlaybackTest, ATakenEventWithAnotherDrawCountMeansTheReplayDrifted)
{
    // Both entries carry a check count of 1, and starting playback sets the draw count to 0. The
    // first is taken at count 0 and does not match; one draw later the second does.
    Playing({Event(CLIP_EVENT_ENTRY, 0, 0, 1), Event(CLIP_EVENT_ENTRY, 0, 0, 1)});
    recorder.PlayNextEvent(CLIP_EVENT_ENTRY);
    EXPECT_EQ(1u, recorder.m_bDesync) << "recorded after one draw, played after none";
    // Cleared by hand, so that the second check shows only what the second event does.
    recorder.m_bDesync = 0;
    DCR_GetCountedRandom32();
    recorder.PlayNextEvent(CLIP_EVENT_ENTRY);
    EXPECT_EQ(0u, recorder.m_bDesync);
}

TEST_F(ClipPlaybackTest, PlaybackStopsAtTheLimitingSnapshot)
{
    // The snapshot is at index 1, which becomes the limit. The entry at index 2 is due at the same
    // step but lies beyond it, and its key 3 tells it from the first entry in the search below.
    Playing({Event(CLIP_EVENT_ENTRY, 0), Event(CLIP_EVENT_SNAPSHOT, 0), Event(CLIP_EVENT_ENTRY, 0, 3),
             Event(CLIP_EVENT_FLIP, 1)});
    recorder.LimitToSnapshot();
    EXPECT_EQ(1u, recorder.m_nPlayLimit);
    EXPECT_NE(nullptr, recorder.PlayNextEvent(CLIP_EVENT_ENTRY));
    EXPECT_EQ(nullptr, recorder.PlayNextEvent(CLIP_EVENT_ENTRY)) << "beyond the snapshot";
    EXPECT_NE(nullptr, recorder.FindEventNow(CLIP_EVENT_ENTRY, 3)) << "searches do not heed the limit";
    // The flip is due now, so only the limit can be holding it back.
    AtStep(1);
    EXPECT_EQ(nullptr, recorder.PlayNextEvent(CLIP_EVENT_FLIP));

    recorder.StartPlayback();
    EXPECT_EQ(kClipNoLimit, recorder.m_nPlayLimit);
}

TEST_F(ClipPlaybackTest, SearchesFindTheDueEventOfTheKeyWithoutTakingIt)
{
    CRecorderEvent ignition = Event(CLIP_EVENT_IGNITION, 1, 4);
    // Minus zero and plus zero are equal as floats but differ in their sign bit, so this word
    // shows that the match compares raw words.
    const std::uint32_t adwWords[4] = {7, FloatWord(-0.0f), 9, 10};
    for (int i = 0; i < 4; ++i)
        ignition.SetWord(CRecorderEvent::kWordExtra0 + i, adwWords[i]);
    // Around the wanted strike at index 2 stand near misses: the same key one step earlier,
    // another key at the same step, and the same key one step later.
    Playing({Event(CLIP_EVENT_STRIKE, 0, 4), Event(CLIP_EVENT_STRIKE, 1, 3), Event(CLIP_EVENT_STRIKE, 1, 4),
             ignition, Event(CLIP_EVENT_STRIKE, 2, 4)});
    AtStep(1);
    EXPECT_EQ(&recorder.m_Events[2], recorder.FindEventNow(CLIP_EVENT_STRIKE, 4));
    EXPECT_EQ(0u, recorder.m_nCursor);
    EXPECT_EQ(nullptr, recorder.FindEventNow(CLIP_EVENT_STRIKE, 5));
    EXPECT_EQ(&recorder.m_Events[3], recorder.FindMatchingEvent(CLIP_EVENT_IGNITION, 4, adwWords));
    const std::uint32_t adwPlusZero[4] = {7, FloatWord(0.0f), 9, 10};
    EXPECT_EQ(nullptr, recorder.FindMatchingEvent(CLIP_EVENT_IGNITION, 4, adwPlusZero)) << "bit for bit";
}

TEST_F(ClipPlaybackTest, StuntsAreTakenThroughTheirOwnCursor)
{
    // At step 1 the stunts at indices 2 and 3 are due, the one at index 0 is too old and the one
    // at index 4 is still to come.
    Playing({Event(CLIP_EVENT_STUNT, 0, 1), Event(CLIP_EVENT_AIM, 1), Event(CLIP_EVENT_STUNT, 1, 2),
             Event(CLIP_EVENT_STUNT, 1, 3), Event(CLIP_EVENT_STUNT, 2, 4)});
    AtStep(1);
    EXPECT_EQ(&recorder.m_Events[2], recorder.NextStuntEventNow()) << "a stunt of an earlier step is passed";
    EXPECT_EQ(&recorder.m_Events[3], recorder.NextStuntEventNow());
    EXPECT_EQ(nullptr, recorder.NextStuntEventNow());
    EXPECT_EQ(0u, recorder.m_nCursor);
    // The main cursor has not moved with the stunts. It now passes the stunt at index 0 to reach
    // the aim, and that is not taken for drift.
    EXPECT_EQ(&recorder.m_Events[1], recorder.PlayNextEvent(CLIP_EVENT_AIM));
    EXPECT_EQ(0u, recorder.m_bDesync);
}

TEST_F(ClipPlaybackTest, APendingLaunchIsOneThatNoChargeOrSwitchPrecedes)
{
    struct TCase
    {
        std::vector<std::uint32_t> types;
        int bPending;
    };
    // An aim before the launch does not matter, and a launch mark counts as a launch. A switch or
    // a charge that comes first gives 0, as does a clip with no launch at all.
    for (const TCase& c : {TCase{{CLIP_EVENT_AIM, CLIP_EVENT_LAUNCH}, 1}, TCase{{CLIP_EVENT_LAUNCH_MARK}, 1},
                           TCase{{CLIP_EVENT_SWITCH, CLIP_EVENT_LAUNCH}, 0},
                           TCase{{CLIP_EVENT_CHARGE, CLIP_EVENT_LAUNCH}, 0}, TCase{{CLIP_EVENT_AIM}, 0}})
    {
        recorder.ClearEvents();
        std::uint32_t dwStep = 0;
        for (std::uint32_t dwType : c.types)
            recorder.m_Events.Add(Event(dwType, dwStep += 5));
        EXPECT_EQ(c.bPending, recorder.HasPendingLaunch());
    }
}

TEST_F(ClipPlaybackTest, StartingPlaybackPutsTheClipsFlagsInPlaceOfThePlayers)
{
    // Talent 9 is set only for the player and talent 10 only in the clip, so the checks can tell a
    // replacement from a merge of the two sets.
    link.flags.aHasTalent[9] = 1;
    recorder.m_HasTalent[9] = 0;
    recorder.m_HasTalent[10] = 1;
    recorder.m_HasStunt[3] = 1;
    recorder.m_bDesync = 1;
    recorder.m_bOverflow = 1;
    recorder.m_nPlayLimit = 0;
    recorder.m_nCursor = 2;
    // A draw is made beforehand, so that the count of 0 checked at the end must come from
    // StartPlayback.
    DCR_GetCountedRandom32();
    recorder.StartPlayback();

    ASSERT_EQ(1u, link.keptForPlaybackEnd.size());
    // The player's flags must be kept before the clip's are written over them; in the wrong order
    // this would be 0.
    EXPECT_EQ(1u, link.keptForPlaybackEnd[0].aHasTalent[9]) << "kept for the playback's end";
    EXPECT_EQ(0u, link.flags.aHasTalent[9]);
    EXPECT_EQ(1u, link.flags.aHasTalent[10]);
    EXPECT_EQ(1u, link.flags.aHasStunt[3]);
    EXPECT_EQ(0u, recorder.m_bDesync);
    EXPECT_EQ(0u, recorder.m_bOverflow);
    EXPECT_EQ(kClipNoLimit, recorder.m_nPlayLimit);
    EXPECT_EQ(0u, recorder.m_nCursor);
    EXPECT_EQ(0u, DCR_GetCountedGenerator().GetDrawCount());
}

// --- Skipping to a snapshot

class ClipSkipTest : public ClipPlaybackTest
{
protected:
    void SetUp() override
    {
        ClipPlaybackTest::SetUp();
        // Three points make two segments, so 1 is the highest segment index the wall has.
        pWall = AddLine({D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(0.0f, 50.0f), D3DXVECTOR2(0.0f, 90.0f)});
        pBall = AddBall(10.0f, 20.0f);
        pBall->m_vVel = D3DXVECTOR2(5.0f, 6.0f);
    }

    // Records a snapshot at step 40 with the ball bound to the wall's second segment, then moves the
    // ball away and frees it.
    void RecordSnapshotAt40()
    {
        pBall->m_pStickyLine = pWall;
        pBall->m_dwStickyIndex = 1;
        pBall->m_fStickyParam = 0.5f;
        pBall->m_fStickyK = 700.0f;
        AtStep(40);
        // The snapshot stores the draw count as its check. It has to be 0 here, because
        // StartPlayback sets the count to 0 as well and a skip would otherwise report drift.
        DCR_GetCountedGenerator().ClearDrawCount();
        recorder.RecordSnapshot();
        pBall->m_pStickyLine = nullptr;
        // The ball is left in a state unlike the recorded one, so a restored ball can be told from
        // one that was not touched.
        pBall->m_vPos = D3DXVECTOR2(99.0f, 99.0f);
        pBall->m_vVel = D3DXVECTOR2();
    }
    // A playback at step 10 with its limit at the snapshot.
    void PlayUpToTheSnapshot(std::initializer_list<CRecorderEvent> after)
    {
        // This entry takes index 0, which puts the snapshot at index 1, where the tests look for
        // it.
        recorder.m_Events.Add(Event(CLIP_EVENT_ENTRY, 5));
        RecordSnapshotAt40();
        for (const CRecorderEvent& event : after)
            recorder.m_Events.Add(event);
        // Playback has to start before the limit is set, since StartPlayback clears the limit.
        recorder.StartPlayback();
        AtStep(10);
        recorder.LimitToSnapshot();
        ASSERT_EQ(1u, recorder.m_nPlayLimit);
    }

    CRecordingSoundPlayer sounds;
    CLineObject* pWall = nullptr;
    CBasicBall* pBall = nullptr;
};

TEST_F(ClipSkipTest, TheBallsGoBackOnlyWhenThePlayerActsBeforeTheNextSnapshot)
{
    struct TCase
    {
        std::vector<std::uint32_t> after;
        bool bRestored;
    };
    // A launch, charge, flip, entry or launch mark after the snapshot makes the skip restore the
    // balls. An aim with a billboard does not, and in the last case the launch comes only after a
    // further snapshot, so it does not count for this one.
    for (const TCase& c :
         {TCase{{CLIP_EVENT_AIM, CLIP_EVENT_LAUNCH}, true}, TCase{{CLIP_EVENT_CHARGE}, true},
          TCase{{CLIP_EVENT_FLIP}, true}, TCase{{CLIP_EVENT_ENTRY}, true},
          TCase{{CLIP_EVENT_LAUNCH_MARK}, true}, TCase{{CLIP_EVENT_AIM, CLIP_EVENT_BILLBOARD}, false},
          TCase{{CLIP_EVENT_SNAPSHOT, CLIP_EVENT_LAUNCH}, false}})
    {
        recorder.ClearEvents();
        pBall->m_vPos = D3DXVECTOR2(10.0f, 20.0f);
        pBall->m_vVel = D3DXVECTOR2(5.0f, 6.0f);
        std::vector<CRecorderEvent> after;
        for (std::uint32_t dwType : c.after)
            after.push_back(Event(dwType, 50));
        recorder.m_Events.Add(Event(CLIP_EVENT_ENTRY, 5));
        RecordSnapshotAt40();
        for (const CRecorderEvent& event : after)
            recorder.m_Events.Add(event);
        recorder.StartPlayback();
        AtStep(10);
        recorder.LimitToSnapshot();

        recorder.SkipToSnapshot();
        EXPECT_EQ(1u, recorder.m_nCursor) << "the cursor jumps either way";
        // The clock jumps from step 10 to the snapshot's step 40, whether or not the balls are
        // restored.
        EXPECT_EQ(40u, scene->m_dwStepCounter - scene->m_dwClipBase);
        EXPECT_EQ(kClipNoLimit, recorder.m_nPlayLimit);
        if (c.bRestored)
        {
            EXPECT_EQ(D3DXVECTOR2(10.0f, 20.0f), pBall->m_vPos);
            // The previous position is set along with the current one, so no trace of the jump
            // from (99, 99) is left between them.
            EXPECT_EQ(D3DXVECTOR2(10.0f, 20.0f), pBall->m_vPrevPos);
            EXPECT_EQ(D3DXVECTOR2(5.0f, 6.0f), pBall->m_vVel);
            EXPECT_EQ(pWall, pBall->m_pStickyLine);
        }
        else
        {
            EXPECT_EQ(D3DXVECTOR2(99.0f, 99.0f), pBall->m_vPos);
            EXPECT_EQ(nullptr, pBall->m_pStickyLine);
        }
        // The cursor stands on the snapshot and not after it, and the step is now the snapshot's
        // own, so it is the next event due.
        EXPECT_EQ(&recorder.m_Events[1], recorder.PlayNextEvent(CLIP_EVENT_SNAPSHOT))
            << "playback goes on from the snapshot";
    }
}

TEST_F(ClipSkipTest, ARestoredBindingTakesTheRecordedValuesAndCountsForItsPowder)
{
    CPowderBall powder;
    pBall->m_pPowder = &powder;
    // The binding's time is the scene's time at the skip, 12.5.
    scene->m_fSceneTime = 12.5f;
    CPowderGroup* pGroup = AddGroup();
    pGroup->m_nActionMode = ACTION_MODE_LAUNCHED;
    pGroup->m_fActionTime = 0.3f;
    PlayUpToTheSnapshot({Event(CLIP_EVENT_LAUNCH, 50)});
    sounds.Clear();
    // Set again right before the skip, so that the cleared mode and time below are the skip's
    // doing.
    pGroup->m_nActionMode = ACTION_MODE_LAUNCHED;
    pGroup->m_fActionTime = 0.3f;

    recorder.SkipToSnapshot();
    EXPECT_EQ(1u, pBall->m_dwStickyIndex);
    EXPECT_EQ(0.5f, pBall->m_fStickyParam);
    EXPECT_EQ(700.0f, pBall->m_fStickyK);
    EXPECT_EQ(12.5f, pBall->m_fStickyTime);
    // The test bound the ball by writing its fields, which counted nothing; the restored binding
    // goes through the count.
    EXPECT_EQ(1u, powder.m_dwNumStuck);
    EXPECT_EQ(ACTION_MODE_NONE, pGroup->m_nActionMode);
    EXPECT_EQ(0.0f, pGroup->m_fActionTime);
    // The order matters too: 192 is played before 45.
    EXPECT_EQ((std::vector<int>{192, 45}), sounds.PlayedIds());
    EXPECT_EQ(0u, recorder.m_bDesync);
    // The powder is a local that ends with this test, while the ball belongs to the fixture and
    // lives longer, so the pointer must not stay behind.
    pBall->m_pPowder = nullptr;
}

TEST_F(ClipSkipTest, RecordedLinesTheSceneCannotHoldLeaveTheBallFree)
{
    struct TCase
    {
        std::uint32_t dwLine;
        std::uint32_t dwSegment;
        bool bBound;
        std::uint32_t dwBoundSegment;
        std::uint32_t bDesync;
    };
    CLineObject* pEmpty = AddLine({});
    const auto nEmpty = static_cast<std::uint32_t>(scene->m_LineObjects.Find(pEmpty));
    const auto nLines = static_cast<std::uint32_t>(scene->m_LineObjects.GetSize());
    // Segment 7 is cut to the wall's last segment, 1, without reporting drift. A line index equal
    // to the number of lines is one past the end, and 0xFFFFFFF0 would be -16 if read as signed;
    // both leave the ball free and report drift. A line that exists but has no segments leaves the
    // ball free without reporting it.
    for (const TCase& c : {TCase{0, 7, true, 1, 0}, TCase{nLines, 0, false, 0, 1},
                           TCase{0xFFFFFFF0u, 0, false, 0, 1}, TCase{nEmpty, 0, false, 0, 0}})
    {
        recorder.ClearEvents();
        PlayUpToTheSnapshot({Event(CLIP_EVENT_LAUNCH, 50)});
        // The recorded snapshot is changed in place after playback has started, which lets it name
        // lines that a recording of this scene would not contain.
        TRecorderSnapshot* pSnapshot = recorder.GetSnapshot(recorder.m_Events[1]);
        pSnapshot->m_StickyLines[0] = c.dwLine;
        pSnapshot->m_StickySegments[0] = c.dwSegment;

        recorder.SkipToSnapshot();
        EXPECT_EQ(c.bBound ? pWall : nullptr, pBall->m_pStickyLine) << "line " << c.dwLine;
        if (c.bBound)
        {
            EXPECT_EQ(c.dwBoundSegment, pBall->m_dwStickyIndex) << "the last segment the line has";
        }
        EXPECT_EQ(c.bDesync, recorder.m_bDesync) << "line " << c.dwLine;
        EXPECT_EQ(D3DXVECTOR2(10.0f, 20.0f), pBall->m_vPos) << "the rest of the ball is restored";
        pBall->m_pStickyLine = nullptr;
    }
}

TEST_F(ClipSkipTest, ASnapshotOfAnotherBallCountOnlyClearsTheLimit)
{
    PlayUpToTheSnapshot({Event(CLIP_EVENT_LAUNCH, 50)});
    // The snapshot holds one ball and the scene now has two, so the stored values no longer fit.
    // The skip then gives up before it moves the cursor, the step or the balls.
    AddBall(0.0f, 0.0f);
    recorder.SkipToSnapshot();
    EXPECT_EQ(kClipNoLimit, recorder.m_nPlayLimit);
    EXPECT_EQ(0u, recorder.m_nCursor);
    EXPECT_EQ(10u, scene->m_dwStepCounter);
    EXPECT_EQ(D3DXVECTOR2(99.0f, 99.0f), pBall->m_vPos);
    EXPECT_TRUE(sounds.Played().empty());
}

TEST_F(ClipSkipTest, WithoutALimitOnlyTheLimitIsCleared)
{
    PlayUpToTheSnapshot({Event(CLIP_EVENT_LAUNCH, 50)});
    // The snapshot is still in the clip; only the limit that points to it is gone, and the skip
    // does not search for it.
    recorder.m_nPlayLimit = kClipNoLimit;
    recorder.SkipToSnapshot();
    EXPECT_EQ(0u, recorder.m_nCursor);
    EXPECT_EQ(D3DXVECTOR2(99.0f, 99.0f), pBall->m_vPos);
}

TEST_F(ClipSkipTest, ASnapshotWithAnotherDrawCountMeansTheReplayDrifted)
{
    PlayUpToTheSnapshot({Event(CLIP_EVENT_LAUNCH, 50)});
    // The snapshot was recorded with a count of 0, and playback is at 0 too; writing 5 makes the
    // two differ.
    recorder.m_Events[1].SetWord(CRecorderEvent::kWordCheck, 5);
    recorder.SkipToSnapshot();
    EXPECT_EQ(1u, recorder.m_bDesync);
}

} // namespace
