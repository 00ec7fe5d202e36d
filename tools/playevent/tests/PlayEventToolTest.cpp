// re-playevent from the outside: the scripted play of the sample rounds event, its restart and the
// replay of its recording, as the lines the program prints; and a refused event.

#include "testkit/RunProgram.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(PlayEventToolTest, TheEventPlaysToTheScoreMenuRestartsCleanAndItsRecordingReplaysExactly)
{
    const testkit::ProgramRun run = testkit::RunProgram({RE_PLAYEVENT_EXE});
    ASSERT_EQ(0, run.exitCode) << run.out << run.err;
    // In this order, one line each.
    const char* const expected[] = {
        R"(round 1 passed: update \d+, t=[0-9.]+ s, score [1-9]\d*)",
        R"(round 2 failed, retried from the checkpoint: update \d+, t=[0-9.]+ s, score (\d+) back to \1)",
        R"(round 2 passed: update \d+, t=[0-9.]+ s, score [1-9]\d*)",
        R"(round 3 passed with 1 leftover paid \(\+[1-9]\d*\): update \d+, t=[0-9.]+ s, score [1-9]\d*)",
        R"(event end: score [1-9]\d*, stars 2, trophies 1 of 2 \(16:won 13:open\), end time [0-9.]+ s)",
        R"(score menu requested: update \d+, real time [0-9.]+ s, [34]\.\d\d s after the event end)",
        R"(restart: round 0, score 0, stunts 0, pops 0, retries 0, finished combos 0, trophies won 0, )"
        R"(attempt counters set 0, groups 0, recording new)",
        R"(attempt: (\d+) updates, [0-9.]+ s simulated)",
        R"(replay: (\d+) updates, \1 hashes equal, first difference none, desync 0)",
        // Drops and confetti fly in both, drawn from the free generator, and change no body.
        R"(attempt particles: [1-9]\d* drops and [1-9]\d* confetti emitted, at most [1-9]\d* and [1-9]\d* alive at once)",
        R"(replay particles: [1-9]\d* drops and [1-9]\d* confetti emitted, at most [1-9]\d* and [1-9]\d* alive at once)",
        // The faces steer the sticky rule: the replay places, refits and gives them up alike. The sample
        // rounds' Drobbles are smaller than a face: every face is given up.
        R"(attempt faces: \d+ placed, \d+ refitted, [1-9]\d* given up)",
        R"(replay faces: \d+ placed, \d+ refitted, [1-9]\d* given up)",
    };
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(std::size(expected), lines.size()) << run.out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i]))) << lines[i];
    const std::string attemptFaces = lines[lines.size() - 2];
    EXPECT_EQ(attemptFaces.substr(attemptFaces.find(':')), lines.back().substr(lines.back().find(':')))
        << "the faces did the same in the replay";
}

TEST(PlayEventToolTest, AnEventOutsideTheCatalogueIsRefused)
{
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_PLAYEVENT_EXE, "W01_Sample/S01_Basics/E99_Missing"});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("has no event W01_Sample/S01_Basics/E99_Missing")) << run.err;
    EXPECT_EQ(2, testkit::RunProgram({RE_PLAYEVENT_EXE, "a", "b"}).exitCode);
}

} // namespace
