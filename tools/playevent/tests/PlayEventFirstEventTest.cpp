// re-playevent on the first event, whose rounds are played for their targets: a newcomer is shown the
// first round's how-to clip, which keeps in step with its recording; the attempt passes all three
// rounds but is not recorded whole. Completed, the event is played again; that attempt passes them too,
// the restart after it records anew, and its recording replays every update to the same state, the
// faces placed and given up alike.

#include "testkit/RunProgram.h"
#include "tools/playevent/tests/OutputLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(PlayEventFirstEventTest, BothAttemptsPassTheThreeRoundsAndTheRecordedOneReplaysExactly)
{
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_PLAYEVENT_EXE, "W01_Sample/S01_Basics/E01_Freestyle"});
    ASSERT_EQ(0, run.exitCode) << run.out << run.err;
    const char* const expected[] = {
        R"(round 1: how-to clip played [1-9]\d* updates, desync 0)",
        R"(round 1 passed: .*)",
        R"(round 2 passed: .*)",
        R"(round 3 passed with .*)",
        R"(event end: score [1-9]\d*, .*)",
        R"(score menu requested: .*)",
        R"(attempt 1 not recorded whole \(the event offered its how-to clip\): completed, played again)",
        R"(restart: round 0, score 0, .*, recording new)",
        R"(round 1 passed: .*)",
        R"(round 2 passed: .*)",
        R"(round 3 passed with .*)",
        R"(event end: score [1-9]\d*, .*)",
        R"(score menu requested: .*)",
        R"(restart: round 0, score 0, stunts 0, pops 0, retries 0, finished combos 0, trophies won 0, )"
        R"(attempt counters set 0, groups 0, recording new)",
        R"(attempt: (\d+) updates, [0-9.]+ s simulated)",
        R"(replay: (\d+) updates, \1 hashes equal, first difference none, desync 0)",
        R"(attempt faces: [1-9]\d* placed, \d+ refitted, \d+ given up)",
    };
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_TRUE(MatchInOrder(lines, expected)) << run.out;
    const char* const notRecorded[] = {R"(.*how-to clip played.*)", R"(restart: .*)",
                                       R"(.*how-to clip played.*)"};
    EXPECT_FALSE(MatchInOrder(lines, notRecorded)) << "a completed event offers no how-to clip\n" << run.out;
    ASSERT_GE(lines.size(), 2u);
    const std::string attemptFaces = lines[lines.size() - 2];
    EXPECT_EQ(attemptFaces.substr(attemptFaces.find(':')), lines.back().substr(lines.back().find(':')))
        << "the faces did the same in the replay";
}

} // namespace
