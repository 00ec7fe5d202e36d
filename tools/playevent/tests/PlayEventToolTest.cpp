// re-playevent from the outside: the scripted play of the sample rounds event, its restart and the
// replay of its recording, as the lines the program prints; and a refused event.

#include "testkit/RunProgram.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/TempDir.h"
#include "tools/playevent/tests/OutputLines.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

TEST(PlayEventToolTest, TheEventPlaysToTheScoreMenuRestartsCleanAndItsRecordingReplaysExactly)
{
    const testkit::ProgramRun run = testkit::RunProgram({RE_PLAYEVENT_EXE});
    ASSERT_EQ(0, run.exitCode) << run.out << run.err;
    // In this order, one line each.
    const char* const expected[] = {
        R"(round 1 passed: update \d+, t=[0-9.]+ s, score [1-9]\d*)",
        R"(round 2 failed, retried from the checkpoint: update \d+, t=[0-9.]+ s, score (\d+) back to \1)",
        // The retry's Drobble bursts beside the round's bomb, whose drops light it: the round passes only
        // once no bomb is left.
        R"(round 2: 1 bomb lit: update \d+, t=[0-9.]+ s)",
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
    std::vector<std::string> lines = Lines(run.out);
    // How many tries the second round takes before the bomb is lit follows every change of the bodies'
    // motion; one failed try is kept in the comparison, the repeats are only counted.
    const std::regex failedTry(
        R"(round 2 failed, retried from the checkpoint: update \d+, t=[0-9.]+ s, score \d+ back to \d+)");
    while (lines.size() > 2 && std::regex_match(lines[1], failedTry) && std::regex_match(lines[2], failedTry))
        lines.erase(lines.begin() + 2);
    ASSERT_EQ(std::size(expected), lines.size()) << run.out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i]))) << lines[i];
    const std::string attemptFaces = lines[lines.size() - 2];
    EXPECT_EQ(attemptFaces.substr(attemptFaces.find(':')), lines.back().substr(lines.back().find(':')))
        << "the faces did the same in the replay";
}

// The training event: the sensei's bubbles speak, the barrier's popup holds the game at its linked
// bubble until it is clicked away, the first try fails and the retry passes; the replay of the
// attempt, popups and voice lines read back from the recording, matches every update.
TEST(PlayEventToolTest, TheTrainingEventShowsItsTutorialMomentsAndReplaysExactly)
{
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_PLAYEVENT_EXE, "W01_Sample/S01_Basics/E03_FlipTraining"});
    ASSERT_EQ(0, run.exitCode) << run.out << run.err;
    // In this order, not necessarily next to each other.
    const char* const expected[] = {
        R"(update \d+: bubble starts "Welcome! .*")",
        R"(update \d+: voice line of "Welcome! .*")",
        R"(update (\d+): popup 14 opens)",
        R"(update \d+: bubble starts "Hold on! .*")",
        R"(update \d+: voice line of "Hold on! .*")",
        R"(update \d+: popup 14 closes)",
        R"(round 1 failed, retried from the checkpoint: .*)",
        R"(update \d+: popup 14 opens)",
        R"(round 1 passed with 1 leftover paid .*)",
        R"(event end: .*)",
        R"(replay: (\d+) updates, \1 hashes equal, first difference none, desync 0)",
    };
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_TRUE(MatchInOrder(lines, expected)) << run.out;
    // The failed try left something undone: the sensei's hint about it comes before the pass.
    const char* const hinted[] = {
        R"(round 1 failed, retried from the checkpoint: .*)",
        R"(update \d+: hint [34])",
        R"(round 1 passed with .*)",
    };
    EXPECT_TRUE(MatchInOrder(lines, hinted)) << run.out;
}

// The first capture of the pattern in the output; empty when no line matches.
std::string Find(const std::string& text, const char* pattern)
{
    std::smatch match;
    for (const std::string& line : Lines(text))
        if (std::regex_match(line, match, std::regex(pattern)))
            return match[1];
    return std::string();
}

// Two players, two processes, one root: Rival's committed result carries its clip; Player downloads
// the very bytes Rival's recording serialised and replays them in step; Player's own result then
// stands beside Rival's, each with its clip.
TEST(PlayEventToolTest, ACommittedClipIsWatchedByAnotherPlayerInAnotherProcess)
{
    testkit::TempDir root;
    testkit::ScopedEnvironment rootVariable("RE_ONLINE_ROOT", (root.Path() / "online").string());
    ASSERT_EQ(0, testkit::RunProgram({RE_ONLINE_EXE, "user", "add", "Player"}).exitCode);
    ASSERT_EQ(0, testkit::RunProgram({RE_ONLINE_EXE, "user", "add", "Rival", "--country", "fr"}).exitCode);
    ASSERT_EQ(0, testkit::RunProgram({RE_ONLINE_EXE, "friend", "Player", "Rival"}).exitCode);

    testkit::ProgramRun rival;
    {
        testkit::ScopedEnvironment user("RE_ONLINE_USER", "Rival");
        rival = testkit::RunProgram({RE_PLAYEVENT_EXE, "--commit"});
    }
    ASSERT_EQ(0, rival.exitCode) << rival.out << rival.err;
    const std::string clip = Find(rival.out, R"(clip shared: ([0-9A-F]{16}))");
    const std::string bytes = Find(rival.out, R"(serialized clip: (\d+ bytes, CRC-32 [0-9A-F]{8}))");
    ASSERT_FALSE(clip.empty()) << rival.out;
    EXPECT_NE(std::string::npos, rival.out.find("stats flushed")) << rival.out;
    const std::string board = testkit::RunProgram({RE_ONLINE_EXE, "board", "Part 1 - Stage 1 - Event 7"}).out;
    EXPECT_TRUE(std::regex_search(
        board, std::regex("1 Rival +[1-9][0-9]* details .* country FR crc 0x[0-9A-F]{8} clip " + clip)))
        << board;
    for (const char* global : {"Total Views", "Total Stunts", "Best Combo Ever"})
        EXPECT_NE(std::string::npos,
                  testkit::RunProgram({RE_ONLINE_EXE, "board", global}).out.find("1 Rival"))
            << global;

    testkit::ScopedEnvironment user("RE_ONLINE_USER", "Player");
    const testkit::ProgramRun watch = testkit::RunProgram({RE_PLAYEVENT_EXE, "--watch", "1"});
    ASSERT_EQ(0, watch.exitCode) << watch.out << watch.err;
    EXPECT_NE(std::string::npos, watch.out.find("clip " + clip + ", watchable")) << watch.out;
    EXPECT_EQ(bytes, Find(watch.out, R"(downloaded clip: (\d+ bytes, CRC-32 [0-9A-F]{8}))")) << watch.out;
    EXPECT_TRUE(std::regex_search(watch.out, std::regex(R"(replay: [1-9]\d* updates, desync 0)")))
        << watch.out;

    const testkit::ProgramRun player = testkit::RunProgram({RE_PLAYEVENT_EXE, "--commit"});
    ASSERT_EQ(0, player.exitCode) << player.out << player.err;
    const std::string mine = Find(player.out, R"(clip shared: ([0-9A-F]{16}))");
    ASSERT_FALSE(mine.empty()) << player.out;
    for (const char* view : {"--friends", "--around"})
    {
        const std::string rows =
            testkit::RunProgram({RE_ONLINE_EXE, "board", "Part 1 - Stage 1 - Event 7", view, "Player"}).out;
        EXPECT_NE(std::string::npos, rows.find("clip " + clip)) << view << "\n" << rows;
        EXPECT_NE(std::string::npos, rows.find("clip " + mine)) << view << "\n" << rows;
    }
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
