// The round's flow: its start and reset, the timed entries from outside the play area, the slot
// entries of the endless modes, the respawn points, the announcement and the scene's clip ends.

#include "powder/tests/RoundSpawnFixture.h"

#include "coreengine/math/Random.h"
#include "powder/App/GameTimer.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/RoundEntryTiming.h"
#include "powder/Scene/GameMode.h"
#include "testkit/game/RecordingCamera.h"
#include "testkit/game/RecordingOverlays.h"
#include "testkit/game/RecordingRoundServices.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace round_spawn_test
{
namespace
{

// Bounds of the play area that the entry tests measure against. Their centre, 960 by 540, is also
// where the try-again clip is expected.
constexpr float kLeft = 0.0f;
constexpr float kRight = 1920.0f;
constexpr float kBottom = 0.0f;
constexpr float kTop = 1080.0f;

// Runs a round inside a real scene whose camera, sprites, level intro and services are recorders.
// Tests build a round from XML text, make it current, drive it by Start and Update, and then read
// both the round's state and the recorded calls.
class RoundFlowTest : public RoundSpawnTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, and its scene then receives the recorders.
        RoundSpawnTest::SetUp();
        DCR_ResetAlternateSeeds();
        camera = new CRecordingCamera();
        Scene().m_pCamera = camera;
        sprites = new CRecordingSpriteList();
        Scene().m_pSprites = sprites;
        intro = new CRecordingLevelIntro();
        Scene().m_pLevelIntro = intro;
    }
    void TearDown() override
    {
        // Tests install their billboard manager through a shared hook, so it is taken out here
        // before the base fixture tears down and does not stay for the next test.
        InstallBillboardManager(nullptr);
        RoundSpawnTest::TearDown();
    }

    // The round becomes the scene's current one (the scene owns it), at the end of nRounds rounds.
    CGameRound& MakeCurrent(std::unique_ptr<CGameRound> round, int nNumber = 0, int nRounds = 1)
    {
        // Default rounds fill every other position, so nNumber must be below nRounds or the given
        // round never enters the list. A call with 1 and 3 yields an empty round, the given one
        // and another empty one.
        for (int i = 0; i < nRounds; ++i)
            Scene().m_Rounds.Add(i == nNumber ? round.get() : new CGameRound());
        round->m_nRoundNumber = nNumber;
        Scene().m_pCurrentRound = round.get();
        Scene().m_nCurrentRound = nNumber;
        // The scene's list already holds the raw pointer, so the unique_ptr lets go of it here.
        // Keeping it would delete the round twice.
        return *round.release();
    }
    // Drobbles standing on the floor, one group each, numbered from 0.
    static std::string Drobbles(int n, const std::string& attributes = "")
    {
        std::string text;
        // Each powder takes three balls, so the first ball numbers run 0, 3, 6 and the positions
        // 60, 100, 140. The powders are all written before the groups that refer to them.
        for (int i = 0; i < n; ++i)
            text += RowPowderText(3, 3 * i, 60.0f + 40.0f * static_cast<float>(i), attributes);
        for (int i = 0; i < n; ++i)
            text += "<Group Index=\"" + std::to_string(i) + "\" JellyType=\"1\"><Powder Index=\"" +
                    std::to_string(i) + "\"/></Group>";
        return text;
    }
    // Fills the next free controller slot and raises the count, so the first call in a test lands
    // in slot 0. The returned reference stays usable while the scene keeps the controller.
    CPlayerController& AddController()
    {
        auto* pController = new CPlayerController(0, -1);
        Scene().m_apControllers[Scene().m_nControllers++] = pController;
        return *pController;
    }
    // One game update as the scene runs it: the round's tick, then the frame of physics.
    void RunFrame(CGameRound& round)
    {
        // The frame counter goes up before the tick, so waits that are measured in game frames can
        // run out while a test loops over this method.
        ++manager->m_nFrameCount;
        round.Update();
        world->RunFrame();
    }

    // Keeps the calls as text in the order they came, which lets tests compare whole sequences.
    // Tests clear the list when only the calls after a certain point matter.
    CRecordingRoundServices services;
    // Owned by the scene.
    CRecordingCamera* camera = nullptr;
    CRecordingSpriteList* sprites = nullptr;
    CRecordingLevelIntro* intro = nullptr;
};

// --- Entry delays

TEST_F(RoundFlowTest, EntryDelaysFallInTheirRangesAndDrawTheCountedGenerator)
{
    // One scene setting and the half-open range, from fLow up to but not including fHigh, that its
    // delays must fall in.
    struct TCase
    {
        int nGameMode;
        int nAttempts;
        int bRecording;
        float fLow;
        float fHigh;
    };
    // The rows show which setting wins. The mode picks the ordinary range, an earlier attempt
    // shortens it to 0.01 to 0.03 in both modes tried, and recording brings Freestyle back to 0.05
    // to 0.25 even after two attempts.
    const TCase cases[] = {{GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, 0, 0, 0.025f, 0.075f},
                           {GAME_MODE_FREESTYLE, 0, 0, 0.05f, 0.25f},
                           {GAME_MODE_COMBO_RUSH, 0, 0, 0.05f, 0.25f},
                           {GAME_MODE_FREESTYLE, 2, 0, 0.01f, 0.03f},
                           {GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, 1, 0, 0.01f, 0.03f},
                           {GAME_MODE_FREESTYLE, 2, 1, 0.05f, 0.25f}};
    for (const TCase& c : cases)
    {
        Scene().m_nGameMode = c.nGameMode;
        Scene().m_anAttemptCounters[0] = c.nAttempts;
        Scene().m_bRecording = c.bRecording;
        // The extremes start inverted, so the first draw replaces both.
        float fLow = FLT_MAX;
        float fHigh = -FLT_MAX;
        // Taken before the loop to show that a delay costs exactly one draw: a thousand calls must
        // raise the count by a thousand. An extra draw would shift every later value taken from
        // the same generator.
        const std::uint32_t nDraws = DCR_GetCountedGenerator().GetDrawCount();
        for (int i = 0; i < 1000; ++i)
        {
            const float fDelay = NextEntryDelay(Scene());
            fLow = std::fmin(fLow, fDelay);
            fHigh = std::fmax(fHigh, fDelay);
        }
        EXPECT_GE(fLow, c.fLow) << c.nGameMode << " " << c.nAttempts;
        EXPECT_LT(fHigh, c.fHigh) << c.nGameMode << " " << c.nAttempts;
        // The extremes must come within a twentieth of the range of each end. For 0.05 to 0.25
        // that means a lowest delay under 0.06 and a highest over 0.24, which a thousand evenly
        // spread draws miss with negligible probability.
        EXPECT_LT(fLow, c.fLow + 0.05f * (c.fHigh - c.fLow)) << "the whole range is used";
        EXPECT_GT(fHigh, c.fHigh - 0.05f * (c.fHigh - c.fLow));
        EXPECT_EQ(nDraws + 1000, DCR_GetCountedGenerator().GetDrawCount());
    }
    // The last row leaves recording switched on.
    Scene().m_bRecording = 0;
}

// --- Start

TEST_F(RoundFlowTest, AStartLetsTheGroupsEnterLaterAndResetsTheRunState)
{
    CGameRound& round =
        MakeCurrent(Read(RoundText("<RoundTargets><Slide Count=\"2\"/></RoundTargets>" + Drobbles(3))));
    CPlayerController& controller = AddController();
    // Everything from here to the attempt counter is set to a value other than the one expected
    // after Start, so each check below proves that Start wrote it.
    controller.m_nLastColorID = 2;
    controller.m_nRoundMoves = 5;
    round.m_nSpawnIndex = 2;
    round.m_anSpawnSlots[1] = 1;
    round.m_bComboPending = 1;
    round.m_nStuntCount = 4;
    round.m_Targets[0].m_nProgress = 1;
    // The three respawn lists are parallel: entry i of each describes the same point, so they have
    // to grow and shrink together.
    round.m_RespawnPoints.Add(D3DXVECTOR2(1, 1));
    round.m_RespawnDistances.Add(0.0f);
    round.m_RespawnGroups.Add(0);
    // A non-zero scene time, so that the target show time can be seen to be copied from it rather
    // than cleared.
    Scene().m_fSceneTime = 7.0f;
    Scene().m_anAttemptCounters[0] = 3;
    auto* pBillboards = new CRecordingBillboardManager();
    // An arbitrary result that lets the test see Start return what the billboard queue's step gave
    // it.
    pBillboards->m_nQueueResult = 42;
    InstallBillboardManager(pBillboards);

    EXPECT_EQ(42, round.Start());

    EXPECT_TRUE(Scene().m_Groups.IsEmpty()) << "the groups enter in the round's updates";
    EXPECT_EQ(0, round.m_nSpawnIndex);
    EXPECT_EQ(1, Scene().m_bGroupsPending);
    EXPECT_EQ(0.0f, round.m_fEntryDelay);
    EXPECT_EQ(0.0f, round.m_fLastEntryTime);
    // An unused slot holds -1, because 0 is a valid record index.
    EXPECT_EQ(-1, round.m_anSpawnSlots[1]);
    EXPECT_EQ(0, round.m_bComboPending);
    EXPECT_EQ(0, round.m_nStuntCount);
    EXPECT_EQ(0, round.m_Targets[0].m_nProgress);
    EXPECT_TRUE(round.m_RespawnPoints.IsEmpty());
    // The lists are sized from the file at the start, here three powders of three balls and one
    // group for each. The first group entry is still null, so readers must expect empty entries
    // until the group has entered.
    EXPECT_EQ(9, round.m_SpawnedBalls.GetSize());
    EXPECT_EQ(3, round.m_SpawnedPowders.GetSize());
    EXPECT_EQ(3, round.m_SpawnedGroups.GetSize());
    EXPECT_EQ(nullptr, round.m_SpawnedGroups[0]);
    EXPECT_EQ(-1, controller.m_nLastColorID);
    EXPECT_EQ(0, controller.m_nRoundMoves);
    EXPECT_EQ(7.0f, Scene().m_fTargetShowTime);
    // Without the round-over flag the start counts as a new round, so the earlier three attempts
    // are forgotten.
    EXPECT_EQ(0, Scene().m_anAttemptCounters[0]) << "a new round, not a retry";
    EXPECT_EQ(1, camera->CountOf("round reset"));
    EXPECT_EQ(1, manager->crowd.m_nFadeOuts);
    EXPECT_EQ(1, pBillboards->m_nQueueSteps);
    EXPECT_EQ(1, services.CountOf("hint flag 0"));
    EXPECT_EQ(1, services.CountOf("progress 1")) << "the ordinary run begins";
    EXPECT_EQ(1, services.CountOf("switch 0"));
    EXPECT_EQ(1, round.m_bManualEntry);
}

TEST_F(RoundFlowTest, TheEditorSpawnsEverythingAtOnce)
{
    CGameRound& round = MakeCurrent(Read(RoundText(Drobbles(3))));
    // Held back beforehand to show that the start in the editor clears the colour flags.
    round.m_anColorFlags[1] = 1;
    Scene().m_bEditMode = 1;
    round.Start();
    EXPECT_EQ(3, Scene().m_Groups.GetSize());
    // The index stands one past the last record, which is also why no groups are pending any more.
    EXPECT_EQ(3, round.m_nSpawnIndex);
    EXPECT_EQ(0, Scene().m_bGroupsPending);
    EXPECT_EQ(0, round.m_anColorFlags[1]);
    EXPECT_TRUE(services.m_Clips.empty()) << "no announcement in the editor";
}

TEST_F(RoundFlowTest, RoundEndFlagsBecomeStartConditions)
{
    // One ending of a round and the start conditions that the next Start must derive from it.
    struct TCase
    {
        int bRoundOver;
        // Index 0 here is called flag 2 in the messages, so index i stands for round-end flag i +
        // 2.
        int abEnd[4];
        int nGameMode;
        // Conditions 1 to 3 repeat the end flags of the same index. Condition 4 is expected only
        // when the round was over with no end flag set. End flag 0 has no condition of its own, so
        // in the second row it merely keeps condition 4 off.
        int abStart[5];
    };
    // The last row expects condition 0 although the round was not over. It is the one row in that
    // game mode, and its end flag 2 still carries over as condition 2.
    const TCase cases[] = {{1, {0, 0, 0, 0}, GAME_MODE_FREESTYLE, {1, 0, 0, 0, 1}},
                           {1, {1, 0, 0, 0}, GAME_MODE_FREESTYLE, {1, 0, 0, 0, 0}},
                           {1, {0, 1, 1, 1}, GAME_MODE_FREESTYLE, {1, 1, 1, 1, 0}},
                           {0, {0, 0, 0, 0}, GAME_MODE_FREESTYLE, {0, 0, 0, 0, 0}},
                           {0, {0, 0, 1, 0}, GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, {1, 0, 1, 0, 0}}};
    // The same round serves all rows, so conditions left from the row before would show. The
    // fourth row expects all zeros right after a row that set four of them.
    CGameRound& round = MakeCurrent(Read(RoundText(Drobbles(1))));
    for (const TCase& c : cases)
    {
        Scene().m_bRoundOver = c.bRoundOver;
        for (int i = 0; i < 4; ++i)
            Scene().m_RoundState.m_abEndFlags[i] = c.abEnd[i];
        Scene().m_nGameMode = c.nGameMode;
        round.Start();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(c.abStart[i], round.m_abStartConditions[i]) << "condition " << i;
        // Start uses up the flags it reads. If they stayed set, the next start would be taken for
        // another retry.
        EXPECT_EQ(0, Scene().m_bRoundOver);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(0, Scene().m_RoundState.m_abEndFlags[i]) << "flag " << i + 2;
    }
}

TEST_F(RoundFlowTest, ARetryCountsTheAttemptAndSaysSo)
{
    // Round 1 of three, so an ordinary start here would have rounds left to announce.
    CGameRound& round = MakeCurrent(Read(RoundText(Drobbles(1))), 1, 3);
    Scene().m_bRoundOver = 1;
    // Index 1 is round-end flag 3, the one that also raises the how-to counter checked below.
    Scene().m_RoundState.m_abEndFlags[1] = 1;
    Scene().m_anAttemptCounters[0] = 2;
    round.Start();
    // The counter goes from 2 to 3 instead of back to 0, since the round-over flag marks this
    // start as a retry.
    EXPECT_EQ(3, Scene().m_anAttemptCounters[0]);
    EXPECT_EQ(1, Scene().m_anAttemptCounters[2]) << "round-end flag 3 counts a how-to attempt";
    EXPECT_EQ(1, services.CountOf("music 1 5 1 1"));
    EXPECT_EQ(std::vector<int>{1}, sprites->m_Killed);
    // The try-again clip is the only one, so a retry does not also announce the rounds left.
    ASSERT_EQ(1u, services.m_Clips.size());
    EXPECT_EQ(ROUND_CLIP_TRY_AGAIN, services.m_Clips[0].eClip);
    EXPECT_EQ(D3DXVECTOR2(960.0f, 540.0f), services.m_Clips[0].vPos);
    EXPECT_EQ(std::vector<int>{31}, intro->m_Cues);
}

TEST_F(RoundFlowTest, TheAnnouncementCountsTheRoundsLeft)
{
    // A round's position among fifteen, with the clips and the sounds its start must produce, both
    // in order.
    struct TCase
    {
        int nNumber;
        std::vector<std::string> clips;
        std::vector<int> sounds;
    };
    // Clip numbers: 0 rounds left, 1 final round, 3 combo digit, 4 stunt digit; English offset 160.
    const TCase cases[] = {
        {0, {}, {102}},
        {3, {"clip 0 0 1120 540 0.3", "clip 3 1 705 535 0.2", "clip 4 2 740 535 0.2"}, {102, 129}},
        {12, {"clip 0 0 1120 540 0.3", "clip 3 3 740 531 0.2"}, {102, 129}},
        {14, {"clip 1 0 960 540 0.3"}, {103, 128}}};
    services.m_bAnnouncer = true;
    for (const TCase& c : cases)
    {
        std::unique_ptr<CGameRound> pRound = Read(RoundText(Drobbles(1)));
        CGameRound& round = MakeCurrent(std::move(pRound), c.nNumber, 15);
        // Both recorders are emptied for each row, after the round is in place, so that only the
        // calls of this Start are compared.
        services.m_Calls.clear();
        sounds.Clear();
        round.Start();
        std::vector<std::string> clips;
        // Start also records hint, progress and switch calls, so only entries that begin with
        // "clip" are kept. Searching backwards from position 0 can match nowhere but at the
        // beginning.
        for (const std::string& call : services.m_Calls)
        {
            if (call.rfind("clip", 0) == 0)
                clips.push_back(call);
        }
        EXPECT_EQ(c.clips, clips) << "round " << c.nNumber;
        std::vector<int> played;
        for (const CRecordingSoundPlayer::TVoice& voice : sounds.Played())
            played.push_back(voice.nSoundId);
        EXPECT_EQ(c.sounds, played) << "round " << c.nNumber;
        // The current pointer is dropped before the list deletes the rounds, or it would dangle.
        // The next row then fills an empty list, which keeps index and round number equal.
        Scene().m_pCurrentRound = nullptr;
        Scene().m_Rounds.DeleteAll();
    }
    // The cues are not cleared between the rows, so a single entry also shows that the three
    // earlier rounds gave none.
    EXPECT_EQ((std::vector<int>{34}), intro->m_Cues) << "the final round in Freestyle";
}

// --- Timed entries

TEST_F(RoundFlowTest, GroupsEnterFromOutsideLeftOrRightAndLandWhereFiled)
{
    CGameRound& round = MakeCurrent(Read(RoundText(Drobbles(6))));
    round.Start();
    int nLanded = 0;
    int nSeen = 0;
    // State of each group after the latest step, at the same index as the scene's list. This
    // relies on new groups being appended and none being removed during the test.
    std::vector<int> lastState;
    // The frame limit only keeps the loop from running forever if a group never lands; the count
    // after the loop then fails.
    for (int nFrame = 0; nFrame < 600 && nLanded < 6; ++nFrame)
    {
        round.Update();
        // A group that has just entered stands outside the play area, left or right of it.
        for (int i = nSeen; i < Scene().m_Groups.GetSize(); ++i)
        {
            const CPowderGroup& group = *Scene().m_Groups[i];
            EXPECT_EQ(GROUP_STATE_ENTRY_FLIGHT, group.m_nState);
            // The centre is worked out from the balls themselves, before any physics step of this
            // frame has moved the new group.
            D3DXVECTOR2 vMean(0, 0);
            for (const CBasicBall* pBall : group.m_Balls)
                vMean += pBall->m_vPos;
            vMean /= static_cast<float>(group.m_Balls.GetSize());
            // The group must be wholly sideways out by its centre while its height stays inside
            // the area, so an entry from above or below fails here.
            EXPECT_TRUE(vMean.x < kLeft || vMean.x > kRight) << vMean.x;
            EXPECT_GE(vMean.y, kBottom);
            EXPECT_LE(vMean.y, kTop);
            lastState.push_back(GROUP_STATE_ENTRY_FLIGHT);
        }
        nSeen = Scene().m_Groups.GetSize();
        for (int s = 0; s < 8; ++s)
        {
            // Single steps instead of a whole frame, so that a landing is noticed in the very step
            // in which it happens. A later look would find the balls moved further from their
            // places.
            world->Step();
            for (int i = 0; i < Scene().m_Groups.GetSize(); ++i)
            {
                const CPowderGroup& group = *Scene().m_Groups[i];
                // Counts the change of state, not the state, so a group that has landed is not
                // counted again in later steps.
                if (lastState[i] == GROUP_STATE_ENTRY_FLIGHT && group.m_nState == GROUP_STATE_NORMAL)
                {
                    ++nLanded;
                    // The powder keeps the index of its record, so the filed positions are found
                    // whatever the order of entry.
                    const PowderLoadInfo& record = round.m_Powders[group.m_Powders[0]->m_nRoundIndex];
                    // The landing step put every ball home; the integration of that step moved it on.
                    for (int b = 0; b < record.m_nBallCount; ++b)
                    {
                        const CBasicBall& ball = *group.m_Powders[0]->m_Balls[b];
                        // Takes back the one integration that followed the landing: position minus
                        // velocity times step length is where the step had put the ball.
                        const D3DXVECTOR2 vLanded = ball.m_vPos - ball.m_vVel * Scene().m_fStepTime;
                        EXPECT_NEAR(record.m_Positions[b].x, vLanded.x, 1e-3f);
                        EXPECT_NEAR(record.m_Positions[b].y, vLanded.y, 1e-3f);
                    }
                }
                lastState[i] = group.m_nState;
            }
        }
    }
    EXPECT_EQ(6, nLanded);
    EXPECT_EQ(6, round.m_nSpawnIndex);
    EXPECT_EQ(0, round.m_bSpawning);
}

TEST_F(RoundFlowTest, AnOpenPopupHoldsTheEntriesBack)
{
    CGameRound& round = MakeCurrent(Read(RoundText(Drobbles(2))));
    round.Start();
    auto* pBillboards = new CRecordingBillboardManager();
    // The address of a plain int serves as a non-null popup pointer. It is no sprite, so the code
    // may only test it for null.
    int nPopup = 0;
    pBillboards->m_pPopupSprite = reinterpret_cast<CTempSprite*>(&nPopup);
    InstallBillboardManager(pBillboards);
    // One second is longer than the longest delay in the range test, 0.25, so nothing but the
    // popup can be holding the entries.
    Scene().m_fSceneTime += 1.0f;
    EXPECT_EQ(1, round.Update()) << "the timed-entry path was reached";
    EXPECT_TRUE(Scene().m_Groups.IsEmpty());
    pBillboards->m_pPopupSprite = nullptr;
    // The scene time has not moved since the refused update, so the waiting entry comes through as
    // soon as the popup is gone.
    round.Update();
    EXPECT_EQ(1, Scene().m_Groups.GetSize());
}

TEST_F(RoundFlowTest, HeldBackColoursAndACoinSkipAreSkipped)
{
    CGameRound& round = MakeCurrent(Read(
        RoundText(RowPowderText(3, 0, 60.0f, "ColorID=\"1\"") +
                  RowPowderText(3, 3, 60.0f, "JellyType=\"7\" ColorID=\"1\"") +
                  RowPowderText(3, 6, 60.0f, "ColorID=\"1\"") + RowPowderText(3, 9, 60.0f, "ColorID=\"2\"") +
                  "<Group JellyType=\"1\"><Powder Index=\"0\"/></Group><Group JellyType=\"7\"><Powder "
                  "Index=\"1\"/></Group>"
                  "<Group JellyType=\"1\"><Powder Index=\"2\"/></Group><Group JellyType=\"1\"><Powder "
                  "Index=\"3\"/></Group>")));
    round.Start();
    // Three of the four records have colour 1, the coin among them. The first call passes record 0
    // and lets the coin in, and the second passes record 2 and lets record 3 in, which gives the
    // indices 2 and 4.
    round.m_anColorFlags[1] = 1;
    round.SpawnFromOutside();
    EXPECT_EQ(2, round.m_nSpawnIndex) << "a held-back colour is passed over up to the coin, which enters";
    round.SpawnFromOutside();
    EXPECT_EQ(4, round.m_nSpawnIndex) << "then colour 2 after the held-back one";
    ASSERT_EQ(2, Scene().m_Groups.GetSize());
    EXPECT_EQ(3, Scene().m_Groups[1]->m_Powders[0]->m_nRoundIndex);

    round.m_nSpawnIndex = 0;
    // The second half turns the rule round: no colour is held back, but coins are. Starting at the
    // coin's index 1, the call takes record 2 and leaves the index at 3.
    round.m_bEntrySkipsCoins = 1;
    round.m_anColorFlags[1] = 0;
    round.m_nSpawnIndex = 1;
    round.SpawnFromOutside();
    EXPECT_EQ(3, round.m_nSpawnIndex) << "the coin is skipped";
    // Index 4 is one past the last record, so this call has nothing to spawn and only clears the
    // skip.
    round.m_nSpawnIndex = 4;
    round.SpawnFromOutside();
    EXPECT_EQ(0, round.m_bEntrySkipsCoins) << "cleared once the records are exhausted";
}

TEST_F(RoundFlowTest, ARecordWithoutAColourIsNeverHeldBack)
{
    // A colour id of -1 (the file's default) indexes no colour flag.
    CGameRound& round = MakeCurrent(Read(RoundText(RowPowderText(3, 0, 60.0f, "ColorID=\"-1\"") +
                                                   "<Group JellyType=\"1\"><Powder Index=\"0\"/></Group>")));
    round.Start();
    // With all colours held back, the record can enter only if its -1 is recognised before it is
    // used as an index.
    for (int& bFlag : round.m_anColorFlags)
        bFlag = 1;
    round.SpawnFromOutside();
    EXPECT_EQ(1, Scene().m_Groups.GetSize());
}

// --- Slot entries

TEST_F(RoundFlowTest, ASlotEntryRisesFromFiftyBelowThePlayArea)
{
    Scene().m_nGameMode = GAME_MODE_PRO_QUALIFICATION;
    CGameRound& round = MakeCurrent(Read(RoundText(
        RowPowderText(3, 0, 300.0f, "ColorID=\"0\"") + RowPowderText(3, 3, 300.0f, "JellyType=\"6\"") +
        RowPowderText(3, 6, 400.0f, "ColorID=\"1\"") + RowPowderText(3, 9, 500.0f, "ColorID=\"0\"") +
        "<Group JellyType=\"1\"><Powder Index=\"0\"/></Group><Group JellyType=\"6\"><Powder "
        "Index=\"1\"/></Group>"
        "<Group JellyType=\"1\"><Powder Index=\"2\"/></Group><Group JellyType=\"1\"><Powder "
        "Index=\"3\"/></Group>")));
    round.Start();
    // Only colour 0 is requested, so of the four records just 0 and 3 qualify.
    Scene().m_RoundState.m_abColorRequests[0] = 1;

    // The slot still holds -1, so the search begins at record 0.
    CPowderGroup* pFirst = round.SpawnInSlot(0);
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(0, round.m_anSpawnSlots[0]);
    EXPECT_EQ(GROUP_STATE_ENTRY_FLIGHT, pFirst->m_nState);
    // The entry starts below the play area and, as the x check shows, straight under its target,
    // so the flight is vertical.
    EXPECT_NEAR(kBottom - 50.0f, pFirst->m_vEntryStart.y, 1e-3f);
    EXPECT_NEAR(pFirst->m_vEntryTarget.x, pFirst->m_vEntryStart.x, 1e-3f);
    EXPECT_NEAR(302.6667f, pFirst->m_vEntryTarget.y, 1e-3f) << "flies to its place";
    // A slot remembers its own last record, which leaves the spawn index to the timed entries.
    EXPECT_EQ(0, round.m_nSpawnIndex) << "the spawn index is kept";
    EXPECT_EQ(1, sounds.CountOf(4));

    // The search goes on after the slot's last record: 1 and 2 do not qualify, so 3 is taken. The
    // call after this one starts behind 3 and comes round to 0.
    CPowderGroup* pNext = round.SpawnInSlot(0);
    ASSERT_NE(nullptr, pNext);
    EXPECT_EQ(3, round.m_anSpawnSlots[0]) << "the bomb and the unrequested colour are passed over";
    ASSERT_NE(nullptr, round.SpawnInSlot(0));
    EXPECT_EQ(0, round.m_anSpawnSlots[0]) << "and the search wraps";

    // With the request withdrawn no record qualifies. The call then returns null and leaves the
    // slot at -1, so callers have to be ready for a null group.
    Scene().m_RoundState.m_abColorRequests[0] = 0;
    EXPECT_EQ(nullptr, round.SpawnInSlot(1)) << "no requested colour";
    EXPECT_EQ(-1, round.m_anSpawnSlots[1]);
}

TEST_F(RoundFlowTest, TheEndlessModesBringADrobbleThroughSlotZeroWhenNoneIsLeft)
{
    Scene().m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    // Record 0 is a Drobble and record 1 a coin, which shows that the two kinds take different
    // ways into the round.
    CGameRound& round =
        MakeCurrent(Read(RoundText(Drobbles(1) + RowPowderText(3, 3, 500.0f, "JellyType=\"7\"") +
                                   "<Group JellyType=\"7\"><Powder Index=\"1\"/></Group>")));
    round.Start();
    // A single frame takes the spawn index past both records, yet only the coin has entered.
    RunFrame(round);
    EXPECT_EQ(2, round.m_nSpawnIndex) << "the Drobble record waits for the slots";
    ASSERT_EQ(1, Scene().m_Groups.GetSize());
    EXPECT_EQ(JELLY_COIN, Scene().m_Groups[0]->m_nJellyType);
    int nFrames = 0;
    // Runs until a second group appears. The limit of 300 frames is well above the expected 120
    // and only stops a wait that never ends.
    while (nFrames < 300 && Scene().m_Groups.GetSize() == 1)
    {
        RunFrame(round);
        ++nFrames;
    }
    EXPECT_NEAR(120, nFrames, 2) << "two seconds of game frames pass first";
    ASSERT_EQ(2, Scene().m_Groups.GetSize());
    EXPECT_TRUE(Scene().m_Groups[1]->IsDrobble());
    EXPECT_EQ(0, round.m_anSpawnSlots[0]);
    // 200 frames is longer than the wait of about 120 just measured, so a second Drobble would
    // have come if the first one did not prevent it.
    for (int i = 0; i < 200; ++i)
        RunFrame(round);
    EXPECT_EQ(2, Scene().m_Groups.GetSize()) << "none more while a Drobble is in play";
}

// --- Respawn points

TEST_F(RoundFlowTest, ARespawnPointTriggersWithinFiftyWhenTheMarkedGroupMovesAway)
{
    CGameRound& round = MakeCurrent(Read(RoundText(Drobbles(2))));
    round.Start();
    CPlayerController& controller = AddController();
    CPowderGroup* pMarked = round.SpawnNextGroup();
    ASSERT_NE(nullptr, pMarked);
    // Past both records, so no timed entry can add a group and blur the counts below.
    round.m_nSpawnIndex = 2;
    controller.m_pGroup = pMarked;
    round.m_RespawnPoints.Add(D3DXVECTOR2(0.0f, 0.0f));
    // The lowest float stands for having no earlier distance, since any real distance is greater
    // than it.
    round.m_RespawnDistances.Add(-FLT_MAX);
    round.m_RespawnGroups.Add(1);

    // One position of the marked group, measured from the point at the origin, and whether the
    // update there must trigger it.
    struct TStep
    {
        float fDistance;
        bool bMarked;
        bool bTriggers;
    };
    // Far off; approaching; still approaching inside 50; the flag off; inside 50 again after the flag
    // was off, when the last distance is the lowest float.
    const TStep steps[] = {
        {80, true, false}, {45, true, false}, {30, true, false}, {35, false, false}, {30, true, true}};
    // Distances are compared squared, against 2500. The steps give 6400, which is too far, then
    // 2025 and 900, each less than the one before. With the flag off the stored distance drops to
    // the lowest float, so the following 900 counts as moving away and triggers.
    for (const TStep& step : steps)
    {
        // The centre is set by hand and no physics runs in between, so the distance is exact at
        // each update.
        pMarked->m_vCentre = D3DXVECTOR2(step.fDistance, 0.0f);
        pMarked->m_dwFlags = step.bMarked ? GROUP_FLAG_OVERRIDE_COLOR : 0u;
        const int nGroups = Scene().m_Groups.GetSize();
        round.Update();
        EXPECT_EQ(step.bTriggers ? nGroups + 1 : nGroups, Scene().m_Groups.GetSize()) << step.fDistance;
        EXPECT_EQ(step.bTriggers ? 0 : 1, round.m_RespawnPoints.GetSize()) << step.fDistance;
        // The respawned group comes from record 1 although the index stood at 2, so the index must
        // be put back or later timed entries would repeat records.
        EXPECT_EQ(2, round.m_nSpawnIndex) << "the spawn index is restored";
    }
    EXPECT_EQ(1, sounds.CountOf(2));
    // New groups are appended, so the last one is the group that has just come back.
    const CPowderGroup& respawned = *Scene().m_Groups[Scene().m_Groups.GetSize() - 1];
    ASSERT_FALSE(respawned.m_Powders.IsEmpty());
    EXPECT_EQ(1, respawned.m_Powders[0]->m_nRoundIndex) << "the point's group record came back";
}

TEST_F(RoundFlowTest, MovingAwayInsideFiftyTriggersAPoint)
{
    CGameRound& round = MakeCurrent(Read(RoundText(Drobbles(2))));
    round.Start();
    CPlayerController& controller = AddController();
    CPowderGroup* pMarked = round.SpawnNextGroup();
    round.m_nSpawnIndex = 2;
    pMarked->SetOverrideColor(true);
    controller.m_pGroup = pMarked;
    round.m_RespawnPoints.Add(D3DXVECTOR2(0.0f, 0.0f));
    // A stored distance of 0 puts the group at the point itself, so the first update already
    // counts as moving away and no approach has to be played first.
    round.m_RespawnDistances.Add(0.0f);
    round.m_RespawnGroups.Add(1);
    pMarked->m_vCentre = D3DXVECTOR2(20.0f, 0.0f);
    round.Update();
    EXPECT_EQ(0, round.m_RespawnPoints.GetSize()) << "400 is farther than 0 and inside 2500";
}

// --- Linked bubbles and clip ends

class CRecordingTip final : public CTipTalkBubble
{
public:
    // Counts the call without running the base class's start, so a test sees that the tip was
    // opened while nothing else of it begins.
    void Start() override { ++m_nStarts; }
    int m_nStarts = 0;
};

TEST_F(RoundFlowTest, LinkedTipBubblesOpenWithTheirPopupForTheTeachingEnforcers)
{
    CGameRound& round = MakeCurrent(Read(RoundText(Drobbles(1))));
    // The linked tips of kinds 3, 6 and 8 must open, while kind 5 lies between them and must be
    // left alone.
    const int anKinds[] = {3, 5, 6, 8};
    std::vector<CRecordingTip*> tips;
    std::vector<CTutorialEnforcer*> enforcers;
    for (int nKind : anKinds)
    {
        auto* pEnforcer = new CTutorialEnforcer();
        pEnforcer->m_nEnforceKind = nKind;
        auto* pTip = new CRecordingTip();
        // The kind is used as the x position, so each recorded billboard call shows which pair it
        // belongs to: "3 1" comes from kind 3.
        pTip->m_vPos = D3DXVECTOR2(static_cast<float>(nKind), 1.0f);
        pTip->LinkTo(pEnforcer);
        round.m_TutorialElements.Add(pEnforcer);
        round.m_TutorialElements.Add(pTip);
        // Both lists follow the order of anKinds, which lets the expectations below be read by the
        // same index.
        tips.push_back(pTip);
        enforcers.push_back(pEnforcer);
    }
    auto* pBillboards = new CRecordingBillboardManager();
    InstallBillboardManager(pBillboards);

    round.StartLinkedBubbles();

    const std::vector<std::string> expected = {"billboard 14 '' 3 1", "billboard 14 '' 6 1",
                                               "billboard 14 '' 8 1"};
    EXPECT_EQ(expected, pBillboards->m_Calls);
    // One value serves for the tip's start and both enforcer flags, because they must change
    // together: a skipped pair keeps all three at zero.
    const int anStarts[] = {1, 0, 1, 1};
    for (std::size_t i = 0; i < tips.size(); ++i)
    {
        EXPECT_EQ(anStarts[i], tips[i]->m_nStarts) << anKinds[i];
        EXPECT_EQ(anStarts[i], enforcers[i]->m_bTriggered) << anKinds[i];
        EXPECT_EQ(anStarts[i], enforcers[i]->m_bActive) << anKinds[i];
    }
}

TEST_F(RoundFlowTest, AStuckPlayerWithTheMarkedGroupIsOfferedHintsAndTheTipBubbles)
{
    CGameRound& round = MakeCurrent(Read(
        RoundText(RowPowderText(3, 0, 100.0f) + "<Group JellyType=\"8\"><Powder Index=\"0\"/></Group>")));
    auto* pShown = new CRecordingTip();
    // Already shown, so it must be passed over although it comes first in the list.
    pShown->m_bShownOnce = 1;
    auto* pWaiting = new CRecordingTip();
    auto* pDummy = new CRecordingTip();
    pDummy->m_nAppearKind = kAppearDummy;
    auto* pOnBarrier = new CRecordingTip();
    pOnBarrier->m_nAppearKind = kAppearOnBarrier;
    round.m_TutorialElements.Add(pShown);
    round.m_TutorialElements.Add(pDummy);
    // Added behind the shown tip and the dummy one, so the search has to go past both to reach the
    // only tip that may start.
    round.m_TutorialElements.Add(pWaiting);
    round.m_TutorialElements.Add(pOnBarrier);
    AddController();
    // The group is put into the normal state by hand, because no physics runs here to finish an
    // entry flight.
    round.SpawnNextGroup()->m_nState = GROUP_STATE_NORMAL;
    Scene().m_bGroupsPending = 0;
    Scene().m_anAttemptCounters[0] = 3;
    // The conditions are written directly instead of through Start, which would derive them afresh
    // from the scene's flags.
    round.m_abStartConditions[kStartRoundOver] = 1;
    round.m_abStartConditions[kStartFlag3] = 1;

    round.UpdateSequencedBubbles();
    EXPECT_EQ((std::vector<std::string>{"tutorial hint 4"}), services.m_Calls) << "after round-end flag 3";
    EXPECT_EQ(0, pWaiting->m_nStarts)
        << "tip bubbles start by themselves only in training or when switched on";

    services.m_Calls.clear();
    // The condition for flag 3 is still set, so both apply now and exactly one hint, the one for
    // flag 4, may be offered.
    round.m_abStartConditions[kStartFlag4] = 1;
    Scene().m_nGameMode = GAME_MODE_TRAINING;
    round.UpdateSequencedBubbles();
    EXPECT_EQ((std::vector<std::string>{"tutorial hint 3"}), services.m_Calls) << "flag 4 comes first";
    EXPECT_EQ(0, pShown->m_nStarts);
    EXPECT_EQ(1, pWaiting->m_nStarts);
    EXPECT_EQ(0, pDummy->m_nStarts) << "only the round's opening bubbles start here";
    EXPECT_EQ(0, pOnBarrier->m_nStarts);

    services.m_Calls.clear();
    // Both conditions and the training mode stay as they were, so the pending groups alone explain
    // the silence.
    Scene().m_bGroupsPending = 1;
    round.UpdateSequencedBubbles();
    EXPECT_TRUE(services.m_Calls.empty()) << "nothing while groups are still to come";
}

TEST_F(RoundFlowTest, EndingAClipLeavesTheClipStateAndResetsTheRound)
{
    CGameRound& round = MakeCurrent(Read(RoundText(Drobbles(2))));
    round.Start();
    // The entry delay is 0 right after a start, so this first update already brings one group in
    // and moves the index to 1.
    round.Update();
    ASSERT_EQ(1, round.m_nSpawnIndex);
    // Each of these is set so that the end of the clip has something to clear; the shared flag is
    // the one that later decides what a new run does.
    Scene().m_bPlaying = 1;
    Scene().m_bRecording = 1;
    Scene().m_nClipKind = 1;
    Scene().m_bHowToClip = 1;
    Scene().m_bSharedClip = 1;
    Scene().m_bGroupsPending = 1;
    services.m_Calls.clear();

    Scene().EndClip();

    EXPECT_EQ(0, Scene().m_bPlaying);
    EXPECT_EQ(0, Scene().m_bRecording);
    EXPECT_EQ(0, Scene().m_nClipKind);
    EXPECT_EQ(0, Scene().m_bHowToClip) << "a how-to clip played to its end is over";
    // The order is compared as well: progress first, then the switch, then the hint flag.
    EXPECT_EQ((std::vector<std::string>{"progress 1", "switch 0", "hint flag 0"}), services.m_Calls);
    EXPECT_TRUE(gGameTimers[kTimerRoundClipRun].IsStarted());
    EXPECT_FALSE(gGameTimers[kTimerRoundClipRecord].IsStarted());
    EXPECT_EQ(0, Scene().m_bGroupsPending);
    EXPECT_EQ(1, round.m_nSpawnIndex) << "a reset keeps the spawn index";
    EXPECT_EQ(nullptr, round.m_SpawnedGroups[0]) << "the spawned lists start again";

    // The shared flag is still 1 from above. Ending a clip stops playback in spite of it, but
    // beginning a run must leave playback on and record no switch call.
    Scene().m_bPlaying = 1;
    services.m_Calls.clear();
    Scene().BeginRoundRun();
    EXPECT_EQ(1, Scene().m_bPlaying) << "a shared clip keeps its state when a round begins its run";
    EXPECT_EQ((std::vector<std::string>{"progress 1"}), services.m_Calls);
    // With the shared flag gone, the same call does leave the playing state.
    Scene().m_bSharedClip = 0;
    Scene().BeginRoundRun();
    EXPECT_EQ(0, Scene().m_bPlaying);
}

} // namespace
} // namespace round_spawn_test
