// The bytes of "savegame.dat": the layout, the versions that are read, fields that saturate rather
// than wrap, and images too long for the padded file.

#include "ProfileFixture.h"

#include "coreengine/Checksum/Crc32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Pins down the save image byte by byte: a profile is written with ImageOf(), fields are read at
// fixed offsets, and altered bytes are loaded into a fresh profile. Numbers are stored low byte
// first. The image opens with a CRC over everything from byte 4 up to the length stored at byte 4,
// followed by the theme count at 6 and the version at 9; filler pads a short image to 1000 bytes.
// A test that alters the image and still wants it accepted must call Reseal() afterwards, or the
// CRC refuses it.
std::uint32_t U16(const std::string& bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// The low half comes first: bytes 06 10 1F 0C give 0x1006 and 0x0C1F, together 0x0C1F1006.
std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

// Overwrites four bytes in place, low byte first; the string must already reach past them.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The CRC stored again after a change, so that only the rule under test can refuse the image.
void Reseal(std::string& bytes)
{
    // The length is read from the image, which a test may have altered. At least 4 keeps length -
    // 4 from wrapping below zero, and at most the buffer's size keeps the CRC from reading past
    // its end.
    const std::size_t length = std::min<std::size_t>(std::max<std::size_t>(U16(bytes, 4), 4), bytes.size());
    Put32(bytes, 0, ComputeCRC32(bytes.data() + 4, length - 4));
}

class SaveGameBytesTest : public ProfileTest
{
};

TEST_F(SaveGameBytesTest, ThreeThemesWithoutStagesMakeA107ByteImageInA1000ByteFile)
{
    CUserInformation profile;
    // Selecting theme 2 makes themes 0 to 2 without stages, so the image is an 83-byte header and
    // three 8-byte theme records: 83 + 24 = 107.
    profile.SelectTheme(2);
    profile.MammothCount = 0x01020304;
    profile.TotalScore = 77;
    profile.StuntCount[11] = 9;
    profile.StuntCount[12] = 99;
    const std::string bytes = ImageOf(profile);
    ASSERT_EQ(1000u, bytes.size());
    EXPECT_EQ(107u, U16(bytes, 4));
    EXPECT_EQ(3, bytes[6]);
    EXPECT_EQ(0xC1F1006u, U32(bytes, 9));
    EXPECT_EQ(0x01020304u, U32(bytes, 13));
    EXPECT_EQ(9u, U32(bytes, 21 + 4 * 11)) << "twelve stunt counts are stored";
    // The twelve counts end at 21 + 4 * 12 = 69, where another field begins. It reads 0, so the 99
    // of count 12 was not written.
    EXPECT_EQ(0u, U32(bytes, 69));
    EXPECT_EQ(77u, U32(bytes, 77));
    // The rest of the file, 1000 - 107 = 893 bytes, is filler outside the CRC, which covers 107 -
    // 4 = 103 bytes.
    EXPECT_EQ(std::string(893, '\x0D'), bytes.substr(107));
    EXPECT_EQ(ComputeCRC32(bytes.data() + 4, 103), U32(bytes, 0));
    EXPECT_EQ(0xC1F1006u, profile.Version);
}

TEST_F(SaveGameBytesTest, ALevelRecordPacksItsFlagsAndSaturatesItsCounts)
{
    CUserInformation profile;
    profile.SelectTheme(0);
    profile.SelectStage(0);
    profile.SelectLevel(0);
    CUserLevelPerformance& level = *profile.CurrentLevelRecord;
    level.Star1 = level.Star3 = level.Trophy[1] = level.Complete = 1;
    level.BestComboEver = 70000;
    level.BestStunts = 65536;
    level.BestScore = 123456789;
    profile.BestAllTimeCombo = 70000;
    profile.GetThemeRecord(0)->NumLevelsWith1Star = 300;
    const std::string bytes = ImageOf(profile);
    // The first level record follows the header (83), its theme's record (8) and its stage's two
    // bytes, so it starts at 93. It takes ten bytes: flags, combo and stunts of two each, and a
    // score of four.
    const std::size_t at = 83 + 8 + 2;
    // Four flags are set and give four bits: 0x100 + 0x10 + 0x4 + 0x1 = 0x115.
    EXPECT_EQ(0x0115u, U16(bytes, at)) << "bytes 15 01";
    EXPECT_EQ(65535u, U16(bytes, at + 2)) << "a record above 16 bits saturates";
    EXPECT_EQ(65535u, U16(bytes, at + 4));
    EXPECT_EQ(123456789u, U32(bytes, at + 6));
    EXPECT_EQ(65535u, U16(bytes, 81));
    EXPECT_EQ(255, static_cast<unsigned char>(bytes[83 + 5])) << "a star count above 8 bits saturates";

    CUserInformation read;
    ASSERT_EQ(1, ReadBytes(bytes, read));
    const CUserLevelPerformance& back = *read.FindLevelRecord(0, 0, 0);
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1, 1}),
              (std::vector<int>{back.Star1, back.Star2, back.Star3, back.Trophy[0], back.Trophy[1],
                                back.Complete}));
    // Saturation is not undone by loading: 70000 comes back as 65535.
    EXPECT_EQ(65535u, back.BestComboEver);
    EXPECT_EQ(123456789u, back.BestScore);
}

TEST_F(SaveGameBytesTest, OlderVersionsLoadWithoutTheFieldsTheyLack)
{
    struct Case
    {
        std::uint32_t version;
        std::uint32_t mammoth;
        std::uint32_t score;
    };
    const Case cases[] = {{0xC1F1006, 5, 1234}, {0xC1F1005, 0, 1234}, {0xC1F1004, 0, 0}};
    CUserInformation profile;
    profile.SelectTheme(0);
    profile.MammothCount = 5;
    profile.TotalScore = 1234;
    profile.TotalStunts = 42;
    const std::string written = ImageOf(profile);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        std::string bytes = written;
        // Only the version number changes and the bytes keep the current layout. A field the
        // version lacks therefore loads as 0 although its bytes are there, and TotalStunts still
        // reads 42 from its place.
        Put32(bytes, 9, c.version);
        Reseal(bytes);
        CUserInformation read;
        ASSERT_EQ(1, ReadBytes(bytes, read));
        EXPECT_EQ(c.mammoth, read.MammothCount);
        EXPECT_EQ(c.score, read.TotalScore);
        EXPECT_EQ(42u, read.TotalStunts);
        EXPECT_EQ(0xC1F1006u, read.Version) << "read as the current version";
    }
}

TEST_F(SaveGameBytesTest, AFlippedBitIsRefusedInTheImageButNotInTheFiller)
{
    CUserInformation profile;
    profile.SelectTheme(2);
    const std::string bytes = ImageOf(profile);
    // Byte 4 belongs to the stored length, 50 lies among the stunt counts, and 106 is the last
    // byte of the image.
    for (std::size_t at : {std::size_t(4), std::size_t(50), std::size_t(106)})
    {
        std::string flipped = bytes;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
        CUserInformation read;
        read.TotalScore = 3;
        EXPECT_EQ(0, ReadBytes(flipped, read)) << at;
        EXPECT_EQ(3u, read.TotalScore) << "a refused file leaves the profile alone";
    }
    std::string filler = bytes;
    filler[107] = 'x';
    CUserInformation read;
    EXPECT_EQ(1, ReadBytes(filler, read));
}

// More content than the padded file holds: the same records as version 7, the file exactly as long
// as the image; what still fits stays version 6.
TEST_F(SaveGameBytesTest, ACatalogueOf120EventsSavesAsVersion7AndLoadsBack)
{
    for (int s = 1; s <= 6; ++s)
        for (int e = 1; e <= 20; ++e)
            Event(1, s, e);
    Load();
    Profile().FindLevelRecord(0, 5, 19)->BestScore = 999;
    Profile().TotalScore = 31;
    ASSERT_EQ(1, Profile().Save());
    const std::string bytes = CloudFiles()["savegame.dat"];
    // One theme with six stages of twenty ten-byte level records: 83 + 8 + 6 * 202 = 1303 bytes,
    // more than the 1000 of the padded file.
    const std::size_t length = 83 + 8 + 6 * (2 + 20 * 10);
    ASSERT_EQ(length, bytes.size());
    EXPECT_EQ(length, U16(bytes, 4));
    EXPECT_EQ(0xC1F1007u, U32(bytes, 9));

    // The total is changed in memory so that the 31 below can only come from the file.
    Profile().TotalScore = 0;
    Profile().Load();
    EXPECT_EQ(31u, Profile().TotalScore);
    EXPECT_EQ(999u, Profile().FindLevelRecord(0, 5, 19)->BestScore);
    EXPECT_EQ(0xC1F1007u, Profile().Version);

    CUserInformation huge;
    // Each theme takes 8 + 2 + 26 * 10 = 270 bytes, as selecting level 25 makes 26 records. With
    // 255 themes that is 83 + 68850 = 68933 bytes, more than the 16-bit length field can hold.
    for (int t = 0; t < 255; ++t)
    {
        huge.SelectTheme(t);
        huge.SelectStage(0);
        huge.SelectLevel(25);
    }
    CMemoryStream image;
    EXPECT_EQ(0, huge.WriteSaveGame(image)) << "beyond 65,535 bytes nothing is written";
    EXPECT_EQ(0u, image.GetSize());
}

} // namespace
