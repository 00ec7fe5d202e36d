/*
 * Runs the sound checker as a separate program and judges it by its exit code and printed text.
 * Most runs go through Check, which supplies the content folder and the null output, so no speaker
 * is needed and time does not have to pass for real. The expected strings are copied from the
 * program's messages, so a change of wording there has to be made here too.
 */
#include "testkit/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Puts the program and the common options in front, so a test passes just the mode and its values.
testkit::ProgramRun Check(std::vector<std::string> args)
{
    args.insert(args.begin(), {RE_SOUNDCHECK_EXE, "--root", RE_BUILT_ROOT, "--output", "null"});
    return testkit::RunProgram(args);
}

// Counts without overlap, so "aa" is found twice in "aaaa". The word must not be empty, because
// the search moves on by its length.
int CountOf(const std::string& text, const std::string& word)
{
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++n;
    return n;
}

TEST(SoundCheck, AllSlotsAreListedWithTheirNamesAndPlay)
{
    const testkit::ProgramRun run = Check({"--all"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    int slots = 0;
    // Each slot line has either a file name or the text for a missing name; the closing summary
    // has neither and is not counted.
    while (std::getline(lines, line))
        slots += line.find(".wav") != std::string::npos || line.find("never assigned") != std::string::npos;
    EXPECT_EQ(216, slots);
    EXPECT_NE(std::string::npos, run.out.find("186  Navigation/Back.wav"));
    EXPECT_EQ(7, CountOf(run.out, "empty"));
    EXPECT_NE(std::string::npos, run.out.find("209 of 209 named slots hold sounds"));
}

TEST(SoundCheck, OneSlotPlaysAndBadSlotsAreRefused)
{
    testkit::ProgramRun run = Check({"--slot", "20"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Voices\\vfx_jump_.wav"));
    EXPECT_NE(std::string::npos, run.out.find("playing variant"));
    // 216 is the first number past the end and gives 2, slot 5 is in range but has nothing to play
    // and gives 1, and "x" fails in the parser.
    run = Check({"--slot", "216"});
    EXPECT_EQ(2, run.exitCode);
    run = Check({"--slot", "5"});
    EXPECT_EQ(1, run.exitCode);
    run = Check({"--slot", "x"});
    EXPECT_EQ(2, run.exitCode);
}

TEST(SoundCheck, LevelMusicPrintsTheBeatAtEachClick)
{
    const testkit::ProgramRun run = Check({"--level-music", "4", "--seconds", "3"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("141 beats per minute, offset 30"));
    // Half beats from the offset: click 2 is beat 31.
    const std::size_t at = run.out.find("click   2 at");
    ASSERT_NE(std::string::npos, at);
    const std::size_t position = run.out.find("beat position", at);
    // 13 is the length of "beat position"; strtof skips the padding after it.
    const float beat = std::strtof(run.out.c_str() + position + 13, nullptr);
    EXPECT_GE(beat, 31.0f);
    // Allows one step of delay: half of 141 beats a minute is 1.175 a second, or about 0.02 per
    // step, plus 0.01 for rounding.
    EXPECT_LT(beat, 31.0f + 141.0f / 120.0f / 60.0f + 0.01f);
    // Clicks come about every 0.43 s, so 3 s have room for more than the six required.
    EXPECT_GE(CountOf(run.out, "click "), 6);
}

TEST(SoundCheck, MenuMusicCrossFadesAndTheCrowdCheers)
{
    testkit::ProgramRun run = Check({"--menu", "--seconds", "4"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("-- to the level music"));
    EXPECT_NE(std::string::npos, run.out.find("-- back to the menu music"));
    EXPECT_NE(std::string::npos, run.out.find("menu loop  0 volume 0.420"));
    run = Check({"--crowd"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_GE(CountOf(run.out, " starts; excitement"), 3);
    EXPECT_NE(std::string::npos, run.out.find("disappointed"));
}

TEST(SoundCheck, AFolderWithoutContentIsRefused)
{
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_SOUNDCHECK_EXE, "--root", "/", "--output", "null", "--all"});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("holds no Data.pak"));
    // Without arguments no mode is chosen, which is a usage error.
    EXPECT_EQ(2, testkit::RunProgram({RE_SOUNDCHECK_EXE}).exitCode);
}

} // namespace
