#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/math/Random.h"
#include "powder/scenes/ClipScenario.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr char kMap[] = RE_CONTENT_SOURCE_DIR "/Data/Maps/TestMap.XML";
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

std::vector<std::uint8_t> BytesOf(CEventRecorder& clip)
{
    CMemoryStream stream;
    clip.Serialize(stream);
    return std::vector<std::uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// The first update whose hashes differ, or -1.
int FirstDifference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b)
{
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (a[i] != b[i])
            return static_cast<int>(i);
    }
    return -1;
}

// The effects' generator runs on from play to play (particles, sounds, faces), by however much the
// frames before happened to draw. The same inputs on the same world must take the same course whatever
// it drew, a bomb chain's detonation included: which bombs pop when is simulation.
TEST(ClipBombChainReplay, TheSameInputsPlayTheSameChainWhateverTheEffectsDrewBeforeThem)
{
    std::string error;
    TClipPlayResult first;
    ASSERT_TRUE(PlayScriptedLive(BombOptions(), first, error)) << error;
    ASSERT_EQ(0, first.nBombsLeft) << "every lit bomb popped within the play";
    for (int nExtraDraws : {1, 7, 1000})
    {
        SCOPED_TRACE(testing::Message() << nExtraDraws << " extra effect draws before the play");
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
