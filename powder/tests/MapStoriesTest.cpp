#include "coreengine/math/Random.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"
#include "powder/scenes/MapStory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr char kSampleMap[] = RE_CONTENT_SOURCE_DIR "/Data/Maps/TestMap.XML";

std::vector<std::string> PlayToTheEnd(const char* pszName)
{
    std::unique_ptr<CMapStory> pStory = MakeMapStory(pszName, kSampleMap);
    EXPECT_NE(nullptr, pStory);
    if (!pStory)
        return {};
    EXPECT_TRUE(pStory->Problems().empty());
    while (pStory->Step())
    {
    }
    return pStory->TakeNotes();
}

// The ball positions after every step of the story. With bFreshCopies the world is told of a change
// before every step (a spring given the rest length it has), so the step solves from copies of the
// records made afresh.
std::vector<std::uint64_t> PositionsOfEveryStep(std::string_view name, bool bFreshCopies)
{
    std::unique_ptr<CMapStory> pStory = MakeMapStory(name, kSampleMap);
    std::vector<std::uint64_t> hashes;
    if (!pStory)
        return hashes;
    CPowderPhysics& physics = *pStory->Scene().m_pPhysics;
    bool bStepped = true;
    while (bStepped)
    {
        if (bFreshCopies && !physics.m_Springs.IsEmpty())
            physics.SetSpringRestLength(*physics.m_Springs[0], physics.m_Springs[0]->m_fRestLength);
        bStepped = pStory->Step();
        hashes.push_back(pStory->PositionHash());
    }
    return hashes;
}

int CountNotesWith(const std::vector<std::string>& notes, const std::string& text)
{
    int n = 0;
    for (const std::string& note : notes)
        n += note.find(text) != std::string::npos ? 1 : 0;
    return n;
}

TEST(MapStories, TwoDrobblesJoinAndASpikedOneBurstsLeavingThePoolsAsBefore)
{
    const std::vector<std::string> notes = PlayToTheEnd("MergePair");
    EXPECT_EQ(1, CountNotesWith(notes, "merge pass: 1 group, 1 joint, join sound 9"));
    EXPECT_EQ(1, CountNotesWith(notes, "the spike strikes the Drobble"));
    EXPECT_EQ(1, CountNotesWith(notes, "the struck Drobble burst; pools back where they were before it"));
}

TEST(MapStories, TwelveLitBombsMakeOneBigChainAndGiveEveryRecordBack)
{
    const std::vector<std::string> notes = PlayToTheEnd("BombChain");
    EXPECT_EQ(12, CountNotesWith(notes, "joins the chain, sound 68"));
    EXPECT_EQ(1, CountNotesWith(notes, "the chain detonates: tier \"Combos/Big\", score 10000"));
    EXPECT_EQ(12, CountNotesWith(notes, "pops at t="));
    EXPECT_EQ(12, CountNotesWith(notes, "a bomb popped"));
    EXPECT_EQ(1, CountNotesWith(
                     notes, "pools back at their start: balls 0 springs 0 elements 0 powders 0 groups 0"));
}

// The step solves the springs from copies it makes only when the world is told of a change: a spring's
// constants, rest length or balls written straight into its record while it is registered would reach
// the solver late or never. Whatever the game does to its bodies in the stories (entries, joins, the
// spin after an action, bursts, chains of bombs) goes through the world, so the copies never lag.
TEST(MapStories, EveryStoryMovesAsWhenTheSolverCopiesAreMadeAfreshEachStep)
{
    for (const std::string_view name : MapStoryNames())
    {
        SCOPED_TRACE(name);
        const std::vector<std::uint64_t> kept = PositionsOfEveryStep(name, false);
        ASSERT_GT(kept.size(), 1u);
        EXPECT_EQ(kept, PositionsOfEveryStep(name, true));
    }
}

// The effects' generator runs on from story to story, by however much the ones before drew. What a
// story's bodies do must not follow it: whether a bomb chain pops all at once or one bomb after another
// is drawn from the counted generator, which every story starts from its start words.
TEST(MapStories, EveryStoryPlaysTheSameWhateverWasDrawnBeforeIt)
{
    for (const std::string_view name : MapStoryNames())
    {
        SCOPED_TRACE(name);
        const std::vector<std::uint64_t> first = PositionsOfEveryStep(name, false);
        for (const std::uint32_t nDraws : {1u, 13u, 100000u})
        {
            DCR_SkipRandom(MakeRandomSkip(nDraws));
            EXPECT_EQ(first, PositionsOfEveryStep(name, false)) << nDraws << " draws";
        }
    }
}

TEST(MapStories, OnlyTheKnownStoriesAreMade)
{
    for (const auto name : MapStoryNames())
        EXPECT_NE(nullptr, MakeMapStory(name, kSampleMap)) << name;
    EXPECT_EQ(nullptr, MakeMapStory("NoSuchStory", kSampleMap));
}

TEST(MapStories, AMapThatDoesNotLoadIsReportedAndEndsTheStory)
{
    std::unique_ptr<CMapStory> pStory = MakeMapStory("BombChain", "/nonexistent/Map.XML");
    ASSERT_NE(nullptr, pStory);
    EXPECT_EQ(0, pStory->GetLineCount());
    EXPECT_FALSE(pStory->Step() && pStory->Step());
}

} // namespace
