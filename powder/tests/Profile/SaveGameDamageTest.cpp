// Damaged files in every way a file can be damaged are refused without reading past their end, and
// the load falls back to the newest generation that is sound; the fuzz target's seeds replay.

#include "ProfileFixture.h"

#include "coreengine/Checksum/Crc32.h"
#include "powder/fuzz/SaveGameFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace
{

// Builds a sound save image from a CUserInformation, damages copies of it and expects the reader
// to refuse them and leave the given profile's total score alone. Cuts and flipped bits go in raw,
// while false header fields are written with Put and then signed again by Reseal, so the CRC is
// not what gives them away. Refused also compares the reader's verdict with IsSoundSaveImage. The
// last two tests load folders that mix sound and cut generations, and run the stored seed files.
void Put(std::string& bytes, std::size_t at, std::uint32_t value, int size)
{
    // The lowest byte goes first: 1000 in two bytes becomes 0xE8, 0x03. Nothing is bounds-checked
    // here, so at + size must lie within bytes.
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

void Reseal(std::string& bytes, std::size_t length)
{
    // A false length is clamped so the CRC stays inside the string: 2 becomes 4, which covers no
    // bytes, and 65535 becomes the file's size.
    length = std::min(std::max<std::size_t>(length, 4), bytes.size());
    // The CRC fills the first four bytes and does not cover itself, so it has to be computed after
    // the other fields are changed.
    Put(bytes, 0, ComputeCRC32(bytes.data() + 4, length - 4), 4);
}

class SaveGameDamageTest : public ProfileTest
{
protected:
    // A sound image with a few records of every kind.
    std::string SoundImage(std::uint32_t score)
    {
        CUserInformation profile;
        profile.SelectTheme(1);
        profile.SelectStage(1);
        profile.SelectLevel(2);
        profile.CurrentLevelRecord->BestScore = score;
        profile.TotalScore = score;
        return ImageOf(profile);
    }
    bool Refused(const std::string& bytes)
    {
        // The score is a marker: it must still be 12345 after a refusal, which shows that a
        // half-read image does not leak into the profile.
        CUserInformation profile;
        profile.TotalScore = 12345;
        const bool refused = ReadBytes(bytes, profile) == 0;
        EXPECT_EQ(refused,
                  !IsSoundSaveImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        EXPECT_TRUE(!refused || profile.TotalScore == 12345u);
        return refused;
    }
};

TEST_F(SaveGameDamageTest, EveryTruncationAndEveryFlippedImageBitIsRefused)
{
    const std::string bytes = SoundImage(500);
    ASSERT_FALSE(Refused(bytes));
    // 83 + 16 + 4 + 30 = 133 bytes carry content. A flip at offset 133 or later hits padding and
    // must still load.
    const std::size_t length = 83 + 2 * 8 + 2 + 2 + 3 * 10;
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_TRUE(Refused(bytes.substr(0, size))) << "cut at " << size;
    EXPECT_TRUE(Refused(bytes + '\x0D')) << "a byte too many";
    for (std::size_t at = 0; at < bytes.size(); ++at)
    {
        std::string flipped = bytes;
        // One bit is flipped per byte, moving with the offset: bit 0 of byte 0, bit 1 of byte 9.
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
        EXPECT_EQ(at < length, Refused(flipped)) << "bit " << at % 8 << " of byte " << at;
    }
}

// Each of these carries a correct CRC over what its length field names: only the rule refuses it.
TEST_F(SaveGameDamageTest, LyingLengthsCountsAndVersionsAreRefused)
{
    const std::string bytes = SoundImage(500);
    struct Case
    {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        int size;
    };
    // Offset 4 holds the length, 6 the theme count and 9 the version; the stage and level counts
    // lie at 83 and 99. Length 82 is one short of the 83 bytes before the first theme.
    const Case cases[] = {
        {"length 2", 4, 2, 2},
        {"length 82", 4, 82, 2},
        {"length 1000", 4, 1000, 2},
        {"length 65535", 4, 65535, 2},
        {"a future version", 9, 0xC1F1008, 4},
        {"version 3", 9, 0xC1F1003, 4},
        {"version 7 in a padded file", 9, 0xC1F1007, 4},
        {"more themes than records", 6, 9, 1},
        {"more stages than bytes", 83, 200, 1},
        {"more levels than bytes", 83 + 8 + 8, 255, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string lying = bytes;
        Put(lying, c.at, c.value, c.size);
        // The length is read back after Put because some cases have just changed it. The unsigned
        // casts keep bytes such as 0xE8 from turning negative.
        Reseal(lying, static_cast<unsigned char>(lying[4]) | static_cast<unsigned char>(lying[5]) << 8);
        EXPECT_TRUE(Refused(lying));
    }
}

TEST_F(SaveGameDamageTest, TheNewestSoundGenerationLoadsAndWithoutOneTheProfileIsFresh)
{
    Event(1, 1, 1);
    Load();
    struct Case
    {
        const char* what;
        bool bNewestSound;
        bool bMiddleSound;
        bool bOldestSound;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"all sound", true, true, true, 300},
        {"the newest damaged", false, true, true, 200},
        {"the two newest damaged", false, false, true, 100},
        {"all damaged", false, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> files;
        // Index 0 is the newest generation, so the scores run from newest to oldest and the loaded
        // total tells which file was used.
        const std::uint32_t scores[] = {300, 200, 100};
        const bool sound[] = {c.bNewestSound, c.bMiddleSound, c.bOldestSound};
        for (int g = 0; g < kSaveGenerations; ++g)
        {
            CUserInformation profile;
            profile.SelectTheme(0);
            profile.SelectStage(0);
            profile.SelectLevel(0);
            profile.TotalScore = scores[g];
            std::string bytes = ImageOf(profile);
            // Losing the last byte is enough to make a generation unsound.
            if (!sound[g])
                bytes.resize(bytes.size() - 1);
            files[SaveGenerationName(g)] = bytes;
        }
        testkit::WriteFolder(CloudFolder(), files);
        // The same profile is loaded again for each case, so the expected 0 also shows that the
        // 100 of the case before is cleared.
        Profile().Load();
        EXPECT_EQ(c.expected, Profile().TotalScore);
        EXPECT_EQ(1, Profile().GetThemeCount()) << "the catalogue's shape either way";
    }
}

TEST(SaveGameFuzzCorpus, ReplaysEverySeedAndReadsOnlyTheWholeOnes)
{
    const char corpus[] = RE_SOURCE_DIR "/powder/fuzz/corpus/savegame";
    // The count guards against a missing or emptied corpus folder, over which the loop below would
    // pass without checking a thing.
    EXPECT_GT(fuzzcorpus::RunFuzzEntryOverCorpus(corpus, SaveGameFuzzOne), 10u);
    const std::set<std::string> whole = {"empty_v6.dat", "three_themes_v6.dat", "three_themes_v5.dat",
                                         "three_themes_v4.dat", "long_v7.dat"};
    for (const std::filesystem::path& file : fuzzcorpus::CorpusFiles(corpus))
    {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(whole.count(file.filename().string()) != 0,
                  IsSoundSaveImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
            << file.filename();
    }
}

} // namespace
