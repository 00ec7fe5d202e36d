/*
 * Checks that a recorded clip, replayed from the recorder or from its serialized bytes, takes the
 * same course as the play that made it. Plays are compared by one hash per update and by their
 * number of counted random draws. The fixture records one scripted play and shares the clip, its
 * bytes and its result through static members, which the tests must leave unchanged. The bomb
 * chain tests stand apart from the fixture and make their own plays, moving the effects' generator
 * on between them.
 */
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/math/Random.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/ClipFormat.h"
#include "powder/scenes/ClipScenario.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr char kMap[] = RE_CONTENT_SOURCE_DIR "/Data/Maps/TestMap.XML";

// A null pool stays in the options as it is, and the scenario then has no worker pool to run on.
TClipScenarioOptions Options(CThreadWorkManager* pPool = nullptr)
{
    TClipScenarioOptions options;
    options.mapPath = kMap;
    options.pPool = pPool;
    return options;
}

int CountEvents(const CEventRecorder& clip, std::uint32_t dwType)
{
    int n = 0;
    for (int i = 0; i < clip.GetEventCount(); ++i)
        n += clip.m_Events[i].GetType() == dwType ? 1 : 0;
    return n;
}

// The bytes are copied out because the stream is a local and ends with this call.
std::vector<std::uint8_t> BytesOf(CEventRecorder& clip)
{
    CMemoryStream stream;
    clip.Serialize(stream);
    return std::vector<std::uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// The first update whose hashes differ, or -1.
int FirstDifference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b)
{
    // Unequal lengths count as a difference at update 0, so 299 hashes against 300 never pass as
    // equal even when the shared ones agree. A reported 0 can therefore mean a length mismatch.
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (a[i] != b[i])
            return static_cast<int>(i);
    }
    return -1;
}

// One recording of the scripted play shared by the tests (the play takes a while under the sanitizers).
class ClipReplayTest : public ::testing::Test
{
protected:
    // A failed ASSERT returns from here at once. gClip is set last, so it stays null unless the
    // recording and its bytes are both ready, and SetUp relies on that.
    static void SetUpTestSuite()
    {
        std::string error;
        gRecorded = new TClipPlayResult();
        std::unique_ptr<CEventRecorder> pClip = RecordScriptedPlay(Options(), *gRecorded, error);
        ASSERT_NE(nullptr, pClip) << error;
        gBytes = new std::vector<std::uint8_t>(BytesOf(*pClip));
        gClip = pClip.release();
    }
    static void TearDownTestSuite()
    {
        delete gClip;
        delete gBytes;
        delete gRecorded;
        // Clearing the pointers keeps a repeated run of the suite in the same process from taking
        // a deleted clip for a fresh one.
        gClip = nullptr;
        gBytes = nullptr;
        gRecorded = nullptr;
    }
    // Fails each test of the fixture cleanly when the shared recording could not be made, before a
    // test body dereferences a null pointer.
    void SetUp() override { ASSERT_NE(nullptr, gClip); }

    // Compares a replay with the shared recording. The hashes show where the courses part, and the
    // draw count catches a play that drew a different number of random values even if its hashes
    // agree.
    static void ExpectSamePlay(const TClipPlayResult& replay, const char* pszHow)
    {
        EXPECT_EQ(-1, FirstDifference(gRecorded->hashes, replay.hashes)) << pszHow;
        EXPECT_EQ(gRecorded->nDrawCount, replay.nDrawCount) << pszHow;
        EXPECT_EQ(0u, replay.bDesync) << pszHow;
    }

    static inline CEventRecorder* gClip = nullptr;
    static inline std::vector<std::uint8_t>* gBytes = nullptr;
    static inline TClipPlayResult* gRecorded = nullptr;
};

TEST_F(ClipReplayTest, TheScriptedPlayDoesWhatItIsMeantToAndIsRecorded)
{
    // The notes of the play are joined into one text so that a failed count below prints what the
    // script did.
    std::string notes;
    for (const std::string& note : gRecorded->notes)
        notes += note + "\n";
    // Aims and shots have lower bounds only, so changes in the script's timing do not break the
    // test. The switch must occur exactly once, and the identity event must come first in the
    // clip.
    EXPECT_GE(CountEvents(*gClip, CLIP_EVENT_AIM), 10) << notes;
    EXPECT_GE(CountEvents(*gClip, CLIP_EVENT_CHARGE) + CountEvents(*gClip, CLIP_EVENT_LAUNCH), 3) << notes;
    EXPECT_EQ(CLIP_EVENT_IDENTITY, gClip->m_Events[0].GetType());
    EXPECT_EQ(1, CountEvents(*gClip, CLIP_EVENT_SWITCH)) << notes;
    EXPECT_FALSE(gRecorded->hashes.empty());
}

TEST_F(ClipReplayTest, AReplayFollowsTheRecordingAtEveryUpdate)
{
    TClipPlayResult again;
    std::string error;
    // Recording the play again shows first that the play itself is repeatable; without that, a
    // differing replay would say little about the clip. It also yields a clip this test may give
    // away.
    std::unique_ptr<CEventRecorder> pClip = RecordScriptedPlay(Options(), again, error);
    ASSERT_NE(nullptr, pClip) << error;
    EXPECT_EQ(-1, FirstDifference(gRecorded->hashes, again.hashes)) << "a second recording plays the same";

    TClipPlayResult replay;
    // ReplayClip takes ownership of the clip, so pClip is empty afterwards. The shared gClip could
    // not be passed here without robbing the other tests.
    ASSERT_TRUE(ReplayClip(Options(), std::move(pClip), replay, error)) << error;
    ExpectSamePlay(replay, "from the recorder");
}

TEST_F(ClipReplayTest, AReplayThroughTheFileOnWorkerPoolsFollowsTheRecording)
{
    // Zero workers leaves pPool null and covers the replay without a pool. The other two values
    // compare a small and a larger pool against the same recording.
    for (std::uint32_t nWorkers : {0u, 1u, 7u})
    {
        CThreadWorkManager pool;
        CThreadWorkManager* pPool = nullptr;
        if (nWorkers > 0)
        {
            // The processor count is one more than the workers wanted, 2 for one worker and 8 for
            // seven, and it is set before Initialize so that it is in place when the pool starts.
            pool.OverrideProcessorCount(nWorkers + 1);
            ASSERT_EQ(1, pool.Initialize(64));
            pPool = &pool;
        }
        TClipPlayResult replay;
        std::string error;
        ASSERT_TRUE(ReplayClipBytes(Options(pPool), *gBytes, replay, error)) << error;
        ExpectSamePlay(replay, (std::to_string(nWorkers) + " workers").c_str());
        if (pPool)
            pool.Shutdown();
    }
}

TEST_F(ClipReplayTest, APlayerLackingTheClipsTalentStillSeesTheRecordedPlay)
{
    TClipScenarioOptions options = Options();
    // The replaying player has talents 2 and 10 but not 9. The replay must still match, so the
    // course may not depend on the talents given in these options.
    options.talents = {2, 10};
    TClipPlayResult replay;
    std::string error;
    ASSERT_TRUE(ReplayClipBytes(options, *gBytes, replay, error)) << error;
    ExpectSamePlay(replay, "without talent 9");
}

TEST_F(ClipReplayTest, AClipWhoseCountLiesIsRefusedWithItsReason)
{
    // The damage is done to a copy because the other tests replay the shared bytes. Only the event
    // count is raised by one, so the header promises one event more than the clip contains.
    std::vector<std::uint8_t> bytes = *gBytes;
    std::uint32_t nEvents = 0;
    std::memcpy(&nEvents, &bytes[kClipOffsetEventCount], sizeof nEvents);
    ++nEvents;
    std::memcpy(&bytes[kClipOffsetEventCount], &nEvents, sizeof nEvents);
    TClipPlayResult replay;
    std::string error;
    EXPECT_FALSE(ReplayClipBytes(Options(), bytes, replay, error));
    EXPECT_FALSE(error.empty());
    // Empty hashes show that the clip was refused before any update was played, not partway
    // through.
    EXPECT_TRUE(replay.hashes.empty());
}

// --- A bomb chain

constexpr int kBombs = 8;
// Long enough for the chain to ignite, wait and pop bomb by bomb in either style.
constexpr int kUpdates = 300;

TClipScenarioOptions BombOptions()
{
    TClipScenarioOptions options;
    options.mapPath = kMap;
    options.nLitBombs = kBombs;
    options.nUpdates = kUpdates;
    return options;
}

// The effects' generator runs on from play to play (particles, sounds, faces), by however much the
// frames before happened to draw. The same inputs on the same world must take the same course whatever
// it drew, a bomb chain's detonation included: which bombs pop when is simulation.
TEST(ClipBombChainReplay, TheSameInputsPlayTheSameChainWhateverTheEffectsDrewBeforeThem)
{
    std::string error;
    TClipPlayResult first;
    ASSERT_TRUE(PlayScriptedLive(BombOptions(), first, error)) << error;
    // If bombs were left, the comparison would cover only part of the chain, so the test stops
    // here instead of passing on an unfinished one.
    ASSERT_EQ(0, first.nBombsLeft) << "every lit bomb popped within the play";
    for (int nExtraDraws : {1, 7, 1000})
    {
        SCOPED_TRACE(testing::Message() << nExtraDraws << " extra effect draws before the play");
        // These draws come from the effects' generator, not from the counted one, whose draw count
        // is compared below.
        for (int i = 0; i < nExtraDraws; ++i)
            DCR_GetRandom32();
        TClipPlayResult again;
        ASSERT_TRUE(PlayScriptedLive(BombOptions(), again, error)) << error;
        EXPECT_EQ(-1, FirstDifference(first.hashes, again.hashes)) << "the first update whose balls differ";
        EXPECT_EQ(first.nDrawCount, again.nDrawCount);
    }
}

// A clip of the chain, replayed after other effect draws, shows the recorded course.
TEST(ClipBombChainReplay, AClipOfAChainReplaysTheSameWhateverTheEffectsDrewBeforeIt)
{
    std::string error;
    TClipPlayResult recorded;
    std::unique_ptr<CEventRecorder> pClip = RecordScriptedPlay(BombOptions(), recorded, error);
    ASSERT_NE(nullptr, pClip) << error;
    ASSERT_EQ(0, recorded.nBombsLeft) << "every lit bomb popped within the recording";
    const std::vector<std::uint8_t> bytes = BytesOf(*pClip);
    // Even the pass with no extra draws starts from a generator that the recording may have moved
    // on. The pass with 1000 shifts it much further.
    for (int nExtraDraws : {0, 1000})
    {
        SCOPED_TRACE(testing::Message() << nExtraDraws << " extra effect draws before the replay");
        for (int i = 0; i < nExtraDraws; ++i)
            DCR_GetRandom32();
        TClipPlayResult replay;
        ASSERT_TRUE(ReplayClipBytes(BombOptions(), bytes, replay, error)) << error;
        EXPECT_EQ(-1, FirstDifference(recorded.hashes, replay.hashes))
            << "the first update whose balls differ";
        EXPECT_EQ(0u, replay.bDesync);
        EXPECT_EQ(0, replay.nBombsLeft);
    }
}

} // namespace
