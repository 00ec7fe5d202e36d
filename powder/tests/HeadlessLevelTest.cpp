// The sample rounds event loaded by the headless level: what the game's level load builds, the
// presentation left out, and an event the catalogue does not hold. The long-slide event on the slope
// map: a Drobble let go at the top of the bowl scores a slide; on the sample map a full charge down its
// long slide meets the first event's Slide target, and the first round passes played for its targets.

#include "powder/scenes/HeadlessLevel.h"
#include "coreengine/math/FreeRandomRestart.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameLevelData.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreMove.h"
#include "powder/scenes/RoundsEventPlay.h"
#include "powder/scenes/RoundsEventPlayer.h"
#include "powder/scenes/TargetRoundPlayer.h"
#include "testkit/TempDir.h"
#include "testkit/game/ScriptedInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

class HeadlessLevelTest : public ::testing::Test
{
protected:
    // The effects' generator is never reseeded by the game, and what it draws (a bomb's shade, a
    // smile on landing) changes when the scripted player sees a round at rest: each test starts
    // from the words a fresh process has, as when CTest runs it alone.
    void SetUp() override { DCR_RestartFreeGenerator(); }
    testkit::ScopedWorkingDir workingDir{std::filesystem::path(RE_BUILT_DATA_DIR).parent_path()};
};

TEST_F(HeadlessLevelTest, TheEventLoadsAsTheGameLoadsItWithoutItsPresentation)
{
    CHeadlessLevel level(THeadlessLevelOptions{});
    std::string error;
    ASSERT_TRUE(level.Load(error)) << error;
    CGameScene& scene = level.Scene();
    EXPECT_EQ(GAME_MODE_FREESTYLE, scene.m_nGameMode);
    ASSERT_NE(nullptr, scene.m_pLevelData);
    EXPECT_STREQ("TestMap.XML", scene.m_pLevelData->m_strMapName.c_str());
    EXPECT_EQ(3, scene.m_Rounds.GetSize());
    EXPECT_FALSE(scene.m_LineObjects.IsEmpty()) << "the map's lines";
    EXPECT_EQ(1u, scene.m_nControllers);
    EXPECT_NE(nullptr, scene.m_apControllers[0]);
    EXPECT_NE(nullptr, scene.m_pStuntTracker);
    EXPECT_NE(nullptr, scene.m_pScoreBoard);
    EXPECT_EQ(2, level.Manager().trophies.GetCount()) << "the level description's two trophies";
    EXPECT_EQ(nullptr, scene.m_pLevelIntro);
    EXPECT_EQ(nullptr, scene.m_pHUD);
    EXPECT_NE(nullptr, scene.m_pSprites) << "a tutorial's popup is a sprite and holds the game";
    EXPECT_NE(nullptr, scene.m_pCamera);
}

TEST_F(HeadlessLevelTest, AnAttemptIsRecordedAsAWholeLevelClipFromItsFirstUpdate)
{
    CHeadlessLevel level(THeadlessLevelOptions{});
    std::string error;
    ASSERT_TRUE(level.Load(error)) << error;
    level.StartAttempt();
    CGameScene& scene = level.Scene();
    EXPECT_EQ(1, scene.m_bRecording);
    EXPECT_EQ(1, scene.m_bSharedClip);
    ASSERT_NE(nullptr, scene.m_pRecorder);
    EXPECT_EQ(0, scene.m_nCurrentRound);
    const std::unique_ptr<CEventRecorder> pClip = level.TakeRecording();
    EXPECT_NE(nullptr, pClip);
    EXPECT_EQ(nullptr, scene.m_pRecorder);
    EXPECT_EQ(0, scene.m_bRecording);
}

// A level load records the attempt it begins, with no restart from the front end before it: the
// scripted player's event, played to its end, replays from that recording as re-playevent checks a
// replay, every update to the same state. (The recording is taken at the event's end: a gesture under
// way is written when it ends, so a clip cut in the middle of one does not hold it.)
class WiringFirstAttempt : public HeadlessLevelTest
{
protected:
    // The recording replayed in a fresh level gives the played updates' hashes, every one.
    static void ExpectReplayUpdateForUpdate(const THeadlessLevelOptions& options,
                                            std::unique_ptr<CEventRecorder> pClip,
                                            const std::vector<std::uint64_t>& played)
    {
        TRoundsEventReplay replay;
        std::string error;
        ASSERT_TRUE(
            ReplayRoundsEvent(options, std::move(pClip), static_cast<int>(played.size()), replay, error))
            << error;
        EXPECT_EQ(0u, replay.bDesync);
        ASSERT_EQ(played.size(), replay.hashes.size());
        for (std::size_t n = 0; n < played.size(); ++n)
            ASSERT_EQ(played[n], replay.hashes[n]) << "first difference at update " << n;
    }
};

TEST_F(WiringFirstAttempt, ALevelLoadRecordsItsFirstAttemptAndTheRecordingReplays)
{
    constexpr int kLongestUpdates = 2400;
    const THeadlessLevelOptions options;
    std::vector<std::uint64_t> played;
    std::unique_ptr<CEventRecorder> pClip;
    {
        CHeadlessLevel level(options);
        std::string error;
        ASSERT_TRUE(level.Load(error)) << error;
        ASSERT_EQ(1, level.Scene().m_bRecording) << "recording from the load on";
        ASSERT_EQ(1, level.Scene().m_bSharedClip);
        CScriptedInput input;
        input.Start(level.Manager());
        CRoundsEventPlayer player(level.Scene(), input);
        for (int n = 0; n < kLongestUpdates && level.Scene().m_fEventEndTime == FLT_MAX; ++n)
        {
            player.Act(n);
            played.push_back(level.Update(input, n));
        }
        ASSERT_LT(level.Scene().m_fEventEndTime, FLT_MAX) << "the event ended";
        EXPECT_GT(level.Scene().m_nScore, 0) << "the attempt scored: the replay has something to show";
        pClip = level.TakeRecording();
        ASSERT_NE(nullptr, pClip);
    }
    ExpectReplayUpdateForUpdate(options, std::move(pClip), played);
}

// The first event offers its first round's how-to clip to a player new to it: that attempt is played
// round by round and is not recorded whole (the round clip's recorder left in the scene is not the
// attempt's recording). Once the event is completed an attempt is recorded whole, and its recording
// replays update for update in a level whose player has not completed it: the replay does not take up
// the how-to clip the level's restart offers.
TEST_F(WiringFirstAttempt, AnEventOfferingItsHowToClipIsRecordedWholeOnceCompletedAndTheRecordingReplays)
{
    constexpr int kLongestUpdates = 1500;
    THeadlessLevelOptions options;
    options.eventPath = "W01_Sample/S01_Basics/E01_Freestyle";
    std::vector<std::uint64_t> played;
    std::unique_ptr<CEventRecorder> pClip;
    {
        CHeadlessLevel level(options);
        std::string error;
        ASSERT_TRUE(level.Load(error)) << error;
        CGameScene& scene = level.Scene();
        level.StartAttempt();
        EXPECT_EQ(1, scene.m_bHowToClip) << "a newcomer is offered the how-to clip";
        EXPECT_FALSE(level.IsRecordingWholeLevel());
        EXPECT_EQ(nullptr, level.TakeRecording());
        level.MarkEventCompleted();
        level.StartAttempt();
        EXPECT_EQ(0, scene.m_bHowToClip);
        ASSERT_TRUE(level.IsRecordingWholeLevel());
        CScriptedInput input;
        input.Start(level.Manager());
        CRoundsEventPlayer player(scene, input);
        for (int n = 0; n < kLongestUpdates && scene.m_nCurrentRound == 0; ++n)
        {
            player.Act(n);
            played.push_back(level.Update(input, n));
        }
        ASSERT_EQ(1, scene.m_nCurrentRound) << "the first round passed";
        pClip = level.TakeRecording();
        ASSERT_NE(nullptr, pClip);
    }
    ExpectReplayUpdateForUpdate(options, std::move(pClip), played);
}

// The slide level rises only while a body moves along a slide line faster than about 600 units a
// second, by at most 0.0015 a unit, and a slide is scored only above a level of 1.5 when the body
// leaves the line: well over 1,000 units of fast sliding. The slope map's bowl gives a body let go at
// the top of its drop about 2,400 units before its lip, so the event's slide target is met without
// any input.
TEST_F(HeadlessLevelTest, ADrobbleLetGoAtTheTopOfTheBowlScoresASlide)
{
    constexpr int kUpdates = 1800;
    THeadlessLevelOptions options;
    options.eventPath = "W02_More/S01_Advanced/E04_LongSlide";
    CHeadlessLevel level(options);
    std::string error;
    ASSERT_TRUE(level.Load(error)) << error;
    ASSERT_NE(nullptr, level.Scene().m_pLevelData);
    EXPECT_STREQ("Slope.XML", level.Scene().m_pLevelData->m_strMapName.c_str());
    CScriptedInput input;
    input.Start(level.Manager());
    int nUpdate = 0;
    for (; nUpdate < kUpdates && level.Scene().CountStunts(SCORE_SLIDE) == 0; ++nUpdate)
        level.Update(input, nUpdate);
    EXPECT_EQ(1u, level.Scene().CountStunts(SCORE_SLIDE)) << "after " << nUpdate << " updates";
}

// The sample map's long slide: the first event's first round asks for a slide. Its player watches the
// round's how-to clip, takes the round back, launches the Drobble at the top of the ramp down it with a
// full charge, and the slide it scores meets the round's Slide target in live play.
TEST_F(HeadlessLevelTest, AFullChargeDownTheSampleMapsLongSlideMeetsTheFirstRoundsSlideTarget)
{
    constexpr int kUpdates = 1200;
    THeadlessLevelOptions options;
    options.eventPath = "W01_Sample/S01_Basics/E01_Freestyle";
    CHeadlessLevel level(options);
    std::string error;
    ASSERT_TRUE(level.Load(error)) << error;
    CGameScene& scene = level.Scene();
    ASSERT_NE(nullptr, scene.m_pLevelData);
    EXPECT_STREQ("Sample.XML", scene.m_pLevelData->m_strMapName.c_str());
    CScriptedInput input;
    input.Start(level.Manager());
    CRoundsEventPlayer player(scene, input);
    const auto SlideTargetMet = [&scene]
    {
        if (!scene.m_pCurrentRound || scene.IsClipPlayback())
            return false;
        for (const CRoundTarget& target : scene.m_pCurrentRound->m_Targets)
            if (std::string(gRoundTargetNames[target.m_nType]) == "Slide")
                return target.HasReachedCount();
        return false;
    };
    bool bClipSeen = false;
    int nUpdate = 0;
    for (; nUpdate < kUpdates && !SlideTargetMet(); ++nUpdate)
    {
        player.Act(nUpdate);
        level.Update(input, nUpdate);
        bClipSeen = bClipSeen || scene.IsClipPlayback() != 0;
    }
    EXPECT_TRUE(bClipSeen) << "the round's how-to clip played first";
    EXPECT_TRUE(SlideTargetMet()) << "after " << nUpdate << " updates";
    EXPECT_EQ(0, scene.m_nCurrentRound);
    EXPECT_EQ(0, scene.m_nRetryCount) << "met in the first live try";
}

// The first event's rounds ask for more than stunts: its player plays them for their targets. The first
// round's Slide target is met by the Drobble launched down the long slide, its stunt count by the air
// strikes, and both bombs (one of each colour) are slammed and gone: the round passes in its first try.
TEST_F(HeadlessLevelTest, TheFirstEventsFirstRoundIsPlayedForItsTargetsAndPassesInItsFirstTry)
{
    constexpr int kUpdates = 1500;
    THeadlessLevelOptions options;
    options.eventPath = "W01_Sample/S01_Basics/E01_Freestyle";
    CHeadlessLevel level(options);
    std::string error;
    ASSERT_TRUE(level.Load(error)) << error;
    CGameScene& scene = level.Scene();
    CScriptedInput input;
    input.Start(level.Manager());
    CRoundsEventPlayer player(scene, input);
    std::set<std::string> met;
    int nBombsAtPass = -1;
    int nUpdate = 0;
    for (; nUpdate < kUpdates && scene.m_nCurrentRound == 0; ++nUpdate)
    {
        player.Act(nUpdate);
        level.Update(input, nUpdate);
        if (!scene.m_pCurrentRound || scene.m_nCurrentRound != 0 || scene.IsClipPlayback())
            continue;
        for (const CRoundTarget& target : scene.m_pCurrentRound->m_Targets)
            if (target.IsMet())
                met.insert(gRoundTargetNames[target.m_nType]);
        nBombsAtPass = scene.m_bBombsExist;
    }
    EXPECT_EQ(1, scene.m_nCurrentRound) << "after " << nUpdate << " updates";
    EXPECT_EQ(0, scene.m_nRetryCount) << "passed in its first live try";
    EXPECT_EQ((std::set<std::string>{"Slide", "StuntCount"}), met);
    EXPECT_EQ(0, nBombsAtPass) << "no bomb was left when the round passed";
}

// A body wobbling about its place rests; one drifting off, or still flying in, does not.
TEST(RestWatch, ABodyRestsWhenItHasMovedLessThanItsSizeOverASecond)
{
    struct TCase
    {
        const char* pszWhat;
        float fRadius;
        // Where the body is in update n.
        D3DXVECTOR2 (*pfnAt)(int n);
        bool bEnteringLast;
        bool bRests;
    };
    const TCase cases[] = {
        {"still", 5.0f, [](int) { return D3DXVECTOR2(100.0f, 50.0f); }, false, true},
        {"a faced disc wobbling 30 units each way", 45.0f,
         [](int n) { return D3DXVECTOR2(700.0f + 30.0f * std::sin(0.3f * static_cast<float>(n)), 84.0f); },
         false, true},
        {"a ring creeping 2 units an update", 5.0f,
         [](int n) { return D3DXVECTOR2(400.0f + 2.0f * static_cast<float>(n), 48.0f); }, false, false},
        {"a faced disc sliding off", 45.0f,
         [](int n) { return D3DXVECTOR2(700.0f + 1.0f * static_cast<float>(n), 84.0f); }, false, false},
        {"a body still flying in", 5.0f, [](int) { return D3DXVECTOR2(100.0f, 50.0f); }, true, false},
    };
    // A body at rest beside each case's.
    const int nStill = 0;
    for (const TCase& c : cases)
    {
        CRestWatch watch;
        const int nUpdates = 2 * static_cast<int>(CRestWatch::kWindow);
        for (int n = 0; n < nUpdates; ++n)
        {
            const bool bEntering = c.bEnteringLast && n >= nUpdates - 10;
            watch.Note({TRestPlace{&c, c.pfnAt(n), c.fRadius, bEntering},
                        TRestPlace{&nStill, D3DXVECTOR2(10.0f, 10.0f), 5.0f, false}});
        }
        EXPECT_EQ(c.bRests, watch.IsAtRest()) << c.pszWhat;
    }
    CRestWatch young;
    young.Note({TRestPlace{&nStill, D3DXVECTOR2(10.0f, 10.0f), 5.0f, false}});
    EXPECT_FALSE(young.IsAtRest()) << "a body seen for less than the window has not rested yet";
}

// Where every body of the scene is, by kind and colour.
struct TBodyPlace
{
    int nJellyType;
    int nColorID;
    float x;
    float y;
};

bool AnyGroupInFlight(const CGameScene& scene)
{
    for (const CPowderGroup* pGroup : scene.m_Groups)
        if (pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT)
            return true;
    return false;
}

// The sample map's first event plays its first round's how-to clip at load; it is played to its end, or
// stopped at once by the player (Escape: R would skip the round too). Then the updates run until the
// round's bodies have all come in; each one's place where it came in, or none when the clip did not
// end, played again, or a body did not come in afresh after it. The updates the clip played go to
// nClipUpdates.
std::vector<TBodyPlace> BodiesOnceInAfterTheHowToClip(bool bStopAtOnce, int& nClipUpdates)
{
    constexpr int kLongestClipUpdates = 1800;
    constexpr int kLongestEntryUpdates = 600;
    THeadlessLevelOptions options;
    options.eventPath = "W01_Sample/S01_Basics/E01_Freestyle";
    CHeadlessLevel level(options);
    std::string error;
    if (!level.Load(error))
        return {};
    CGameScene& scene = level.Scene();
    CScriptedInput input;
    input.Start(level.Manager());
    int n = 0;
    bool bSeen = false;
    for (; n < kLongestClipUpdates && !(bSeen && !scene.IsClipPlayback()); ++n)
    {
        bSeen = bSeen || scene.IsClipPlayback();
        if (bStopAtOnce && scene.IsClipPlayback() && scene.m_bHowToClip)
            input.At(n).keys.push_back(VK_ESCAPE);
        level.Update(input, n);
    }
    nClipUpdates = n;
    if (!bSeen || scene.IsClipPlayback() || scene.m_bPlaybackRequest)
        return {};
    // Each body's place where its entry flight ends.
    std::map<const CPowderGroup*, TBodyPlace> landed;
    std::set<const CPowderGroup*> flying;
    for (const int nEnd = n + kLongestEntryUpdates;
         n < nEnd && (flying.empty() || AnyGroupInFlight(scene) || scene.m_pCurrentRound->HasGroupsToSpawn());
         ++n)
    {
        level.Update(input, n);
        for (const CPowderGroup* pGroup : scene.m_Groups)
        {
            if (pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT)
                flying.insert(pGroup);
            else if (flying.count(pGroup) && !landed.count(pGroup))
                landed[pGroup] = {pGroup->m_nJellyType, pGroup->GetColorID(), pGroup->m_vCentre.x,
                                  pGroup->m_vCentre.y};
        }
    }
    std::vector<TBodyPlace> places;
    for (const CPowderGroup* pGroup : scene.m_Groups)
    {
        // A body that did not come in afresh stayed from the clip.
        if (!landed.count(pGroup))
            return {};
        places.push_back(landed[pGroup]);
    }
    return places;
}

// Played to its end, the clip hands the round back as a stop does: the round starts afresh, its bodies
// come in again to their places (each flies in from a side the random generator picks, so a body lands
// a little off its place), and the clip is not played again. Before, the bodies stayed where the clip left
// them.
TEST_F(HeadlessLevelTest, AHowToClipPlayedToItsEndLeavesTheRoundAsAFreshStartWould)
{
    constexpr float kSamePlace = 60.0f;
    int nStoppedAt = 0;
    int nEndedAt = 0;
    const std::vector<TBodyPlace> fresh = BodiesOnceInAfterTheHowToClip(true, nStoppedAt);
    const std::vector<TBodyPlace> ended = BodiesOnceInAfterTheHowToClip(false, nEndedAt);
    ASSERT_FALSE(fresh.empty()) << "stopped after " << nStoppedAt << " updates";
    ASSERT_FALSE(ended.empty()) << "ended after " << nEndedAt << " updates";
    EXPECT_GT(nEndedAt, nStoppedAt + 60) << "the clip played on to its end";
    ASSERT_EQ(fresh.size(), ended.size()) << "the same bodies";
    for (std::size_t i = 0; i < fresh.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(fresh[i].nJellyType, ended[i].nJellyType);
        EXPECT_EQ(fresh[i].nColorID, ended[i].nColorID);
        EXPECT_NEAR(fresh[i].x, ended[i].x, kSamePlace);
        EXPECT_NEAR(fresh[i].y, ended[i].y, kSamePlace);
    }
}

TEST_F(HeadlessLevelTest, AnEventOutsideTheCatalogueIsRefusedWithItsName)
{
    const char* const paths[] = {"W01_Sample/S01_Basics/E99_Missing", "W09_None/S01_Basics/E01_Freestyle",
                                 "W01_Sample/E07_Rounds"};
    for (const char* pszPath : paths)
    {
        THeadlessLevelOptions options;
        options.eventPath = pszPath;
        CHeadlessLevel level(options);
        std::string error;
        EXPECT_FALSE(level.Load(error)) << pszPath;
        EXPECT_NE(std::string::npos, error.find(pszPath)) << error;
    }
}

} // namespace
