#include "powder/scenes/MapStory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
