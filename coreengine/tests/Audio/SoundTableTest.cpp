/*
 * Pins the contents of the sound table: which effect slots have a file name, which are numbered or
 * marked as not repeating, and what the music loops are called. The first test walks every slot
 * and compares its row with sets of expected slot numbers; the second compares chosen names
 * exactly. A change to the table therefore needs the matching change here.
 */
#include "coreengine/Audio/SoundTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{

// Expands spans into single slot numbers with both ends included: {19, 28} gives ten slots and {2,
// 2} gives one.
std::set<int> Range(std::initializer_list<std::pair<int, int>> spans)
{
    std::set<int> out;
    for (const auto& [first, last] : spans)
        for (int i = first; i <= last; ++i)
            out.insert(i);
    return out;
}

TEST(SoundTable, NamesNumberingAndNoRepeatAreThoseOfTheGame)
{
    const std::set<int> empty = {5, 78, 100, 183, 213, 214, 215};
    const std::set<int> numbered = Range({{2, 2},
                                          {4, 4},
                                          {7, 15},
                                          {19, 28},
                                          {30, 36},
                                          {46, 46},
                                          {54, 54},
                                          {64, 67},
                                          {75, 75},
                                          {79, 83},
                                          {87, 87},
                                          {90, 90},
                                          {92, 94},
                                          {97, 98},
                                          {121, 121},
                                          {168, 173}});
    const std::set<int> noRepeat = Range({{19, 28}, {30, 36}, {66, 67}, {121, 121}, {168, 173}});
    int named = 0;
    for (int slot = 0; slot < kEffectSlotCount; ++slot)
    {
        SCOPED_TRACE(slot);
        const TSoundTableRow& row = GetSoundTableRow(slot);
        // Comparing two truths checks both directions: a listed slot must have no name, and an
        // unlisted one must have a name.
        EXPECT_EQ(empty.count(slot) == 0, row.pszName != nullptr);
        EXPECT_EQ(numbered.count(slot) == 1, row.bNumbered != 0);
        EXPECT_EQ(noRepeat.count(slot) == 1, row.bNoRepeat != 0);
        if (!row.pszName)
            continue;
        ++named;
        // Slot 20, vfx_jump_.wav, ends in "_.wav" and is numbered; slot 29,
        // vfx_offscreen_wilhelm.wav, is not. A name needs at least five characters, or substr
        // throws.
        const std::string name = row.pszName;
        EXPECT_EQ(".wav", name.substr(name.size() - 4));
        // Every numbered file name ends its stem with '_' before the number.
        EXPECT_EQ(row.bNumbered != 0, name.substr(name.size() - 5) == "_.wav");
    }
    // Guards the loop itself: if kEffectSlotCount shrank and left out named rows, the checks on
    // each row would still pass.
    EXPECT_EQ(209, named);
    // Slots just outside the table still give a row, one with a null name, so callers can test the
    // name instead of the range.
    EXPECT_EQ(nullptr, GetSoundTableRow(-1).pszName);
    EXPECT_EQ(nullptr, GetSoundTableRow(kEffectSlotCount).pszName);
}

TEST(SoundTable, SpotChecksOfNamesAndSeparators)
{
    EXPECT_STREQ("Title_Screen.wav", GetSoundTableRow(0).pszName);
    EXPECT_STREQ("Voices\\vfx_jump_.wav", GetSoundTableRow(20).pszName);
    EXPECT_STREQ("Voices/vfx_offscreen_wilhelm.wav", GetSoundTableRow(29).pszName);
    // A folder separator and a 't', not a tab.
    EXPECT_STREQ("FinalScore\\title_creativity_expanded.wav", GetSoundTableRow(155).pszName);
    // This check does not depend on how the expected string above is escaped, so the same slip in
    // both places would still show.
    EXPECT_EQ(nullptr, std::strchr(GetSoundTableRow(155).pszName, '\t'));
    EXPECT_STREQ("Navigation/Back.wav", GetSoundTableRow(186).pszName);
    EXPECT_STREQ("ThemeUnlocked/Theme_Crowd.wav", GetSoundTableRow(212).pszName);
    EXPECT_STREQ("Pumpin'.wav", GetMusicLoopName(7));
    EXPECT_STREQ("Adventures_in_wonderland_A.wav", GetMusicLoopName(0));
    EXPECT_STREQ("Dubbulator.wav", GetMusicLoopName(12));
    // Loops run from 0 to 12, and the first index past them gives null.
    EXPECT_EQ(nullptr, GetMusicLoopName(13));
    for (int slot : kStartupSoundSlots)
    {
        EXPECT_TRUE(IsStartupSoundSlot(slot));
        EXPECT_EQ(0, GetSoundTableRow(slot).bNumbered) << slot;
    }
    EXPECT_FALSE(IsStartupSoundSlot(1));
}

} // namespace
