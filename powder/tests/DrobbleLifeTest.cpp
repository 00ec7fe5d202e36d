#include "powder/scenes/DrobbleLife.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

constexpr char kSampleMap[] = RE_CONTENT_SOURCE_DIR "/Data/Maps/TestMap.XML";
// The story's positions at its end. Debug and release builds compute the same bits: a change here
// means the rules or the physics changed, on purpose or not.
constexpr std::uint64_t kGoldenHash = 0xba2fd63c8b525033ull;

struct TStory
{
    std::vector<std::string> notes;
    std::uint64_t hash = 0;
    int nSteps = 0;
};

TStory PlayStory()
{
    CDrobbleLifeStory life(kSampleMap);
    EXPECT_TRUE(life.Problems().empty());
    TStory story;
    while (life.Step())
        ++story.nSteps;
    story.notes = life.TakeNotes();
    story.hash = life.PositionHash();
    return story;
}

// Voices and pitches come from the free generator, which runs on from story to story: the sound count
// is left out when two runs are compared.
std::vector<std::string> WithoutSoundCounts(std::vector<std::string> notes)
{
    for (std::string& note : notes)
    {
        const std::size_t at = note.find(" sounds=");
        if (at == std::string::npos)
            continue;
        const std::size_t end = note.find_first_not_of("0123456789", at + 8);
        note.erase(at, (end == std::string::npos ? note.size() : end) - at);
    }
    return notes;
}

bool AnyNoteHas(const std::vector<std::string>& notes, const std::string& text)
{
    for (const std::string& note : notes)
    {
        if (note.find(text) != std::string::npos)
            return true;
    }
    return false;
}

TEST(DrobbleLife, TheStoryRunsThroughEveryStateAndRepeatsBitForBit)
{
    const TStory first = PlayStory();
    EXPECT_TRUE(AnyNoteHas(first.notes, "landed 0.00000 from home")) << "every ball lands home";
    EXPECT_TRUE(AnyNoteHas(first.notes, "state=0 (free) mode=2")) << "launched from rest";
    EXPECT_TRUE(AnyNoteHas(first.notes, "state=0 (free) mode=3")) << "a plain mid-air action";
    EXPECT_TRUE(AnyNoteHas(first.notes, "state=2 (spent)")) << "the action was spent";
    EXPECT_TRUE(AnyNoteHas(first.notes, "stopped 2.5 s into the spin"));
    EXPECT_FALSE(AnyNoteHas(first.notes, "did not end"));

    const TStory second = PlayStory();
    EXPECT_EQ(first.nSteps, second.nSteps);
    EXPECT_EQ(WithoutSoundCounts(first.notes), WithoutSoundCounts(second.notes));
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(kGoldenHash, first.hash) << std::hex << "0x" << first.hash;
}

} // namespace
