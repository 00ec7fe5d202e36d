/*
 * Writes lines through the tagged printer, the plain printer and the raw text writer, then reads
 * "debug.txt" back and compares it byte for byte. The fixture restarts the log around each test,
 * so the first line written in a test is the first line of a run and empties the file.
 */
#include "coreengine/Diagnostics/DebugLog.h"

#include "DiagnosticsTestSupport.h"

#include <filesystem>
#include <string>

namespace
{

using diagnostics_test::LogInTempDir;

using DebugLogTest = LogInTempDir;

TEST_F(DebugLogTest, TaggedLineIsFileLineFunctionMessage)
{
    EXPECT_EQ(0, DebugLogAt("QuitToDashboard", "Utility.cpp", 901, "Quitting to dashboard!"));
    EXPECT_EQ("Utility.cpp(901): QuitToDashboard: Quitting to dashboard!\n", LogText());
}

TEST_F(DebugLogTest, MacroTagsWithTheCallersPosition)
{
    // The macro must stay directly below this line, or the expected number is off.
    const int line = __LINE__ + 1;
    DEBUG_LOG_AT("%d balls", 12);
    const std::string expected =
        std::string(__FILE__) + "(" + std::to_string(line) + "): TestBody: 12 balls\n";
    EXPECT_EQ(expected, LogText());
}

TEST_F(DebugLogTest, FirstLineOfARunEmptiesThePreviousLogLaterLinesAppend)
{
    // Written after the fixture's restart, so the next line still counts as the run's first.
    m_Dir.WriteFile("debug.txt", "line from the previous run\n");
    DebugLog("first\n");
    DebugLogAt("Fn", "a.cpp", 1, "second");
    WriteDebugText("third\n");
    EXPECT_EQ("first\na.cpp(1): Fn: second\nthird\n", LogText());
}

TEST_F(DebugLogTest, PercentSignsInMessagesAreWrittenAsTheyAre)
{
    DebugLogAt("Fn", "a.cpp", 2, "%s", "100%d %s %n");
    DebugLog("%s", "plain %d\n");
    WriteDebugText("raw %d %s\n");
    EXPECT_EQ("a.cpp(2): Fn: 100%d %s %n\nplain %d\nraw %d %s\n", LogText());
}

TEST_F(DebugLogTest, LongMessagesAreCutButStillEndTheirLine)
{
    const std::string huge(20000, 'x');
    DebugLogAt("Fn", "a.cpp", 3, "%s", huge.c_str());
    DebugLogAt("Fn", "a.cpp", 4, "next");
    const std::string text = LogText();
    const std::size_t firstEnd = text.find('\n');
    ASSERT_NE(std::string::npos, firstEnd);
    // Newline index 16382 plus one is 16383, which leaves one byte for the terminating zero.
    EXPECT_EQ(16383u, firstEnd + 1) << "the tagged line fills its 16,384-byte buffer";
    EXPECT_EQ("a.cpp(4): Fn: next\n", text.substr(firstEnd + 1));

    RestartDebugLogFile();
    // The plain printer cuts at 299 characters, returns the cut length and adds no newline.
    EXPECT_EQ(299, DebugLog("%s", huge.c_str()));
    EXPECT_EQ(std::string(299, 'x'), LogText());
}

TEST_F(DebugLogTest, PlainPrinterCopiesIntoTheSecondLogFile)
{
    DebugLog("before\n");
    OpenLogFile(nullptr); // does nothing
    OpenLogFile("second.txt");
    EXPECT_EQ(6, DebugLog("%s\n", "frame"));
    DebugLogAt("Fn", "a.cpp", 5, "tagged lines stay out");
    OpenLogFile("third.txt"); // replaces the second file
    DebugLog("later\n");
    EXPECT_EQ("frame\n", testkit::ReadWholeFile(m_Dir.Path() / "second.txt"));
    EXPECT_EQ("later\n", testkit::ReadWholeFile(m_Dir.Path() / "third.txt"));
    EXPECT_EQ("before\nframe\na.cpp(5): Fn: tagged lines stay out\nlater\n", LogText());
}

TEST_F(DebugLogTest, AnUnopenableLogIsSkippedAndRetriedOnTheNextLine)
{
    // A folder of that name makes opening the file fail.
    std::filesystem::create_directory(m_Dir.Path() / "debug.txt");
    EXPECT_EQ(0, DebugLogAt("Fn", "a.cpp", 6, "lost"));
    EXPECT_EQ(0, WriteDebugText("lost\n"));
    EXPECT_EQ(5, DebugLog("lost\n")) << "the plain printer still reports what it formatted";
    std::filesystem::remove(m_Dir.Path() / "debug.txt");
    // With the folder gone, the next write opens the log without any restart.
    EXPECT_EQ(1, WriteDebugText("kept\n"));
    EXPECT_EQ("kept\n", LogText());
}

} // namespace
