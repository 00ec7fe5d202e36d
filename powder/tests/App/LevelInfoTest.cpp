/*
 * Loads and saves level descriptions with CGameLevelData in a temporary folder. Most tests write a
 * LevelInfo element with just the attributes they are about, load it and check the fields, which
 * shows the defaults, the accepted ranges and how loosely text is read. Others save and load again
 * to see what survives the trip. The round count comes from the Round files beside the
 * description, not from its XML, so it follows rules of its own.
 */
#include "powder/App/GameLevelData.h"
#include "powder/App/GameSettings.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

class LevelInfoTest : public ::testing::Test
{
protected:
    // The attributes go into the element as they are, so the caller has to escape them. Without a
    // name every call replaces the same E01 file, while Round files already in that folder stay
    // and are counted.
    String Write(const std::string& attributes, const std::string& name = "E01/LevelInfo.XML")
    {
        const auto path = folder.WriteFile(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LevelInfo " +
                                                     attributes + "/>\r\n");
        return String(path.generic_string().c_str());
    }
    CGameLevelData Read(const std::string& attributes)
    {
        // A new object for each read, so a field the attributes leave out shows its default and
        // not a value from an earlier case.
        CGameLevelData level;
        level.Load(Write(attributes));
        return level;
    }

    testkit::TempDir folder;
};

TEST_F(LevelInfoTest, WrittenFieldsReadBackTheSameAndTwoPlayersAreKept)
{
    CGameLevelData written;
    // The ampersand and the quotes have to be escaped in the attribute and turned back on reading.
    written.m_strDisplayName = "Slides & \"Jumps\"";
    written.m_strMapName = "Level.Map.XML";
    written.m_strBackground = "Back_Purple.dds";
    written.m_strMusic = "Loop3";
    // Scale is written with two decimals, so only a value that fits them comes back the same.
    written.m_fScale = 0.8f;
    written.m_fSpeed = 1.25f;
    written.m_strLEDScreenCMF = "Screens";
    written.m_strLEDContent = "Crowd";
    written.m_nDifficulty = 2;
    written.m_nNumPlayers = 2;
    // The top bit is set, so the signed form is negative: 0x80000001 is 2147483649, and less
    // 4294967296 that gives -2147483647.
    written.m_dwLevelCRC32 = 0x80000001u;
    written.m_nTargetType = 50;
    written.m_nASTimeLimit = 45;
    written.m_nScoreTarget[0] = 1000;
    written.m_nScoreTarget[1] = 3000;
    written.m_nScoreTarget[2] = 6000;
    // Only two of the three trophies are set; the third keeps type 0, so the count after reading
    // is 2.
    written.m_nTrophyType[0] = 16;
    written.m_nTrophyValue[0] = 3;
    written.m_nTrophyType[1] = 24;
    written.m_nTrophyValue[1] = 1;
    written.m_nRankEarned[0] = 7;
    written.m_nRankEarned[1] = 8;
    written.m_nRankEarned[2] = 9;
    written.m_nTrainingType = 4;
    written.m_nAbilityUnlock = 9;
    written.m_dwUnlockingFlags = 3;
    const String path = String(folder.Path().generic_string().c_str()) + "/LevelInfo.XML";
    ASSERT_EQ(1, written.Save(path));
    EXPECT_NE(std::string::npos,
              testkit::ReadWholeFile(folder.Path() / "LevelInfo.XML").find("LevelCRC32=\"-2147483647\""))
        << "the checksum is a signed decimal";

    CGameLevelData read;
    read.Load(path);
    EXPECT_STREQ(written.m_strDisplayName.c_str(), read.m_strDisplayName.c_str());
    EXPECT_STREQ("Level.Map.XML", read.m_strMapName.c_str());
    EXPECT_STREQ("Back_Purple.dds", read.m_strBackground.c_str());
    EXPECT_STREQ("Loop3", read.m_strMusic.c_str());
    EXPECT_FLOAT_EQ(0.8f, read.m_fScale);
    EXPECT_FLOAT_EQ(1.25f, read.m_fSpeed);
    EXPECT_STREQ("Screens", read.m_strLEDScreenCMF.c_str());
    EXPECT_STREQ("Crowd", read.m_strLEDContent.c_str());
    EXPECT_EQ(2, read.m_nDifficulty);
    EXPECT_EQ(2, read.m_nNumPlayers) << "an editor's save keeps a two-player event's count";
    EXPECT_EQ(0x80000001u, read.m_dwLevelCRC32);
    EXPECT_EQ(50, read.m_nTargetType);
    EXPECT_EQ(45, read.m_nASTimeLimit);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(written.m_nScoreTarget[k], read.m_nScoreTarget[k]);
        EXPECT_EQ(written.m_nTrophyType[k], read.m_nTrophyType[k]);
        EXPECT_EQ(written.m_nTrophyValue[k], read.m_nTrophyValue[k]);
        EXPECT_EQ(written.m_nRankEarned[k], read.m_nRankEarned[k]);
    }
    EXPECT_EQ(2, read.GetTrophyCount());
    EXPECT_EQ(4, read.m_nTrainingType);
    EXPECT_EQ(9, read.m_nAbilityUnlock);
    EXPECT_EQ(3u, read.m_dwUnlockingFlags);
}

TEST_F(LevelInfoTest, OnAProcessorWithTheFlagTheChecksumDiffersInBitZeroOnlyAndWritesTheSameFile)
{
    const String path = Write("LevelCRC32=\"1343263326\"");
    // With the flag set, Load flips bit 0 of the checksum and Save flips it back: 1343263326 is
    // held as 1343263327 and written as 1343263326. The flag must be the same for both calls, or
    // the file would change.
    gGameSettings.NonIntelProcessor = 1;
    CGameLevelData level;
    level.Load(path);
    EXPECT_EQ(1343263326u ^ 1u, level.m_dwLevelCRC32);
    const String again = String(folder.Path().generic_string().c_str()) + "/Again.XML";
    level.Save(again);
    // The settings are global, so the flag is cleared before any later test loads a level.
    gGameSettings.NonIntelProcessor = 0;
    EXPECT_NE(std::string::npos,
              testkit::ReadWholeFile(folder.Path() / "Again.XML").find("LevelCRC32=\"1343263326\""));
}

struct TReadCase
{
    // Also names the row in a failure message.
    const char* pszAttributes;
    std::function<void(const CGameLevelData&)> check;
};

TEST_F(LevelInfoTest, ReadCases)
{
    // Values out of range get a fixed fallback instead of the nearest limit: TrainingType 12 and
    // -3 both read as 11, NumPlayers 3 reads as 1, and trophy type 24 is kept while 25 and 99 read
    // as 0.
    const TReadCase cases[] = {
        {"mapname=\"A.XML\" SCALE=\"0.5\" displayNAME=\"x\"",
         [](const CGameLevelData& l)
         {
             // Attribute names match in any mix of upper and lower case.
             EXPECT_STREQ("A.XML", l.m_strMapName.c_str());
             EXPECT_FLOAT_EQ(0.5f, l.m_fScale);
             EXPECT_STREQ("x", l.m_strDisplayName.c_str());
         }},
        {"Scale=\"\" Speed=\"\" AS_TimeLimit=\"\" Background=\"\" MapName=\"\" RankEarned_2Stars=\"\"",
         [](const CGameLevelData& l)
         {
             // An attribute that is present but empty gives the default, not zero or an empty
             // text. RankEarned_2Stars is entry 1, as the entries count from 0.
             EXPECT_FLOAT_EQ(1.0f, l.m_fScale);
             EXPECT_FLOAT_EQ(1.0f, l.m_fSpeed);
             EXPECT_EQ(60, l.m_nASTimeLimit);
             EXPECT_STREQ("back.dds", l.m_strBackground.c_str());
             EXPECT_STREQ("No Map Defined", l.m_strMapName.c_str());
             EXPECT_EQ(5, l.m_nRankEarned[1]);
         }},
        {"Difficulty=\"hard\" ScoreTarget_1Stars=\" 12x\" TargetType=\"+30\"",
         [](const CGameLevelData& l)
         {
             // Text without a leading number reads as 0. Blanks and a plus sign before the digits
             // are accepted, and reading stops at the first character that is no digit, so 12x is
             // 12.
             EXPECT_EQ(0, l.m_nDifficulty);
             EXPECT_EQ(12, l.m_nScoreTarget[0]);
             EXPECT_EQ(30, l.m_nTargetType);
         }},
        {"NumPlayers=\"3\"", [](const CGameLevelData& l) { EXPECT_EQ(1, l.m_nNumPlayers); }},
        {"NumPlayers=\"2\"", [](const CGameLevelData& l) { EXPECT_EQ(2, l.m_nNumPlayers); }},
        {"TrainingType=\"12\"", [](const CGameLevelData& l) { EXPECT_EQ(11, l.m_nTrainingType); }},
        {"TrainingType=\"-3\"", [](const CGameLevelData& l) { EXPECT_EQ(11, l.m_nTrainingType); }},
        {"TrainingType=\"10\"", [](const CGameLevelData& l) { EXPECT_EQ(10, l.m_nTrainingType); }},
        {"LevelCRC32=\"-2\"", [](const CGameLevelData& l) { EXPECT_EQ(0xFFFFFFFEu, l.m_dwLevelCRC32); }},
        {"TrophyType_1=\"0\" TrophyType_2=\"7\" TrophyValue_2=\"4\"",
         [](const CGameLevelData& l)
         {
             EXPECT_EQ(0, l.m_nTrophyType[1]) << "a trophy after none is not read";
             // Its value is read all the same; only the type depends on the trophy before it.
             EXPECT_EQ(4, l.m_nTrophyValue[1]);
             EXPECT_EQ(0, l.GetTrophyCount());
         }},
        {"TrophyType_1=\"3\" TrophyType_2=\"7\" TrophyType_3=\"24\"",
         [](const CGameLevelData& l)
         {
             EXPECT_EQ(24, l.m_nTrophyType[2]);
             EXPECT_EQ(3, l.GetTrophyCount());
         }},
        {"TrophyType_1=\"-1\" TrophyType_2=\"5\"",
         [](const CGameLevelData& l)
         {
             EXPECT_EQ(0, l.m_nTrophyType[0]) << "no trophy, not some other one";
             EXPECT_EQ(0, l.GetTrophyCount());
         }},
        {"TrophyType_1=\"99\"", [](const CGameLevelData& l) { EXPECT_EQ(0, l.m_nTrophyType[0]); }},
        {"TrophyType_1=\"25\"", [](const CGameLevelData& l) { EXPECT_EQ(0, l.m_nTrophyType[0]); }},
        {"UnlockingFlags=\"2\" AbilityUnlock=\"\"",
         [](const CGameLevelData& l)
         {
             EXPECT_TRUE(l.IsKeyEvent());
             EXPECT_FALSE(l.IsCompanionEvent());
             EXPECT_EQ(12, l.m_nAbilityUnlock);
         }},
    };
    for (const TReadCase& row : cases)
    {
        // The checks sit in lambdas far from this loop, so without the trace a failure would not
        // tell which attributes were read.
        SCOPED_TRACE(row.pszAttributes);
        row.check(Read(row.pszAttributes));
    }
}

TEST_F(LevelInfoTest, AScaleWithThreeDecimalsIsWrittenWithTwo)
{
    CGameLevelData level = Read("Scale=\"0.756\"");
    // Loading keeps all three decimals; the rounding happens on saving, so a load and a save can
    // change the file.
    EXPECT_FLOAT_EQ(0.756f, level.m_fScale);
    const String path = String(folder.Path().generic_string().c_str()) + "/Written.XML";
    level.Save(path);
    EXPECT_NE(std::string::npos,
              testkit::ReadWholeFile(folder.Path() / "Written.XML").find("Scale=\"0.76\""));
    CGameLevelData back;
    back.Load(path);
    EXPECT_FLOAT_EQ(0.76f, back.m_fScale);
}

TEST_F(LevelInfoTest, RoundsAreCountedUpToTheFirstMissingNumber)
{
    const String path = Write("MapName=\"M.XML\"");
    folder.WriteFile("E01/Round1.XML", "<Round/>");
    folder.WriteFile("E01/Round2.XML", "<Round/>");
    // Number 3 is missing, so counting stops at 2 and this file is never reached.
    folder.WriteFile("E01/Round4.XML", "<Round/>");
    CGameLevelData level;
    level.Load(path);
    EXPECT_EQ(2, level.m_nRoundCount);
    // The same object is used again: its count of 2 must be replaced by the new folder's 0.
    level.Load(Write("MapName=\"M.XML\"", "E02/LevelInfo.XML"));
    EXPECT_EQ(0, level.m_nRoundCount);
}

TEST_F(LevelInfoTest, RoundFilesAreFoundWithoutRegardToTheCaseOfTheirNames)
{
    const String path = Write("MapName=\"M.XML\"", "E05/LevelInfo.XML");
    // The names differ only in case, which matters on a file system that tells upper from lower
    // case.
    folder.WriteFile("E05/round1.xml", "<Round/>");
    folder.WriteFile("E05/ROUND2.XML", "<Round/>");
    // The name goes on after the extension, so this is not round 3 and the count ends at 2.
    folder.WriteFile("E05/Round3.XML.bak", "<Round/>");
    CGameLevelData level;
    level.Load(path);
    EXPECT_EQ(2, level.m_nRoundCount);
}

TEST_F(LevelInfoTest, AFileThatIsMissingOrBreaksOffChangesNothingButTheRoundCount)
{
    CGameLevelData level = Read("MapName=\"Kept.XML\" Difficulty=\"2\"");
    folder.WriteFile("E03/Round1.XML", "<Round/>");
    // The element is complete and its values differ from the loaded ones, but the document breaks
    // off after it. Values may therefore be taken over only once the whole file has been read.
    folder.WriteFile("E03/LevelInfo.XML", "<LevelInfo MapName=\"Other.XML\" Difficulty=\"1\"/><Trailing");
    level.Load(String((folder.Path() / "E03/LevelInfo.XML").generic_string().c_str()));
    EXPECT_STREQ("Kept.XML", level.m_strMapName.c_str());
    EXPECT_EQ(2, level.m_nDifficulty);
    // The count belongs to the folder of the path given, so it changes even when the XML is
    // rejected: 1 for E03, and 0 for E04, which does not exist.
    EXPECT_EQ(1, level.m_nRoundCount);
    level.Load(String((folder.Path() / "E04/LevelInfo.XML").generic_string().c_str()));
    EXPECT_STREQ("Kept.XML", level.m_strMapName.c_str());
    EXPECT_EQ(0, level.m_nRoundCount);
}

TEST_F(LevelInfoTest, OtherElementsAndOverlongNamesAreIgnored)
{
    CGameLevelData level;
    // The name is 130 characters long, and both elements carry a MapName that would replace the
    // default if either were taken for LevelInfo.
    const std::string longName(130, 'L');
    folder.WriteFile("E05/LevelInfo.XML",
                     "<Doc><Other MapName=\"No.XML\"/><" + longName + " MapName=\"No.XML\"/></Doc>");
    level.Load(String((folder.Path() / "E05/LevelInfo.XML").generic_string().c_str()));
    EXPECT_STREQ("No Map Defined", level.m_strMapName.c_str());
}

} // namespace
