// re-playclip in round mode from the outside, run from the build folder (its Data/ tree holds the
// first event and the how-to clip the build recorded): a new recording of the first round gives the
// shipped clip's bytes, and the shipped clip replays through the game's own offer with the recording's
// state after every update and no desync.

#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const char kShippedClip[] = "Data/Clips_W32/HowTo_W0S0E0R1.BIN";

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The "update N hash H" lines, in order.
std::vector<std::string> HashLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("update ", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

TEST(RoundClipToolTest, RecordingTheFirstRoundAgainGivesTheShippedClip)
{
    testkit::TempDir temp;
    const std::filesystem::path clip = temp.Path() / "HowTo.BIN";
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_PLAYCLIP_EXE, "record", "--event", "1,1,1", "--round", "1", clip.string()});
    ASSERT_EQ(0, run.exitCode) << run.err;
    const std::string recorded = ReadBytes(clip);
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(ReadBytes(kShippedClip), recorded) << "the build's clip is made the same way every time";
    EXPECT_GT(HashLines(run.out).size(), 60u) << "the round runs at least a second before it settles";
}

TEST(RoundClipToolTest, TheShippedClipReplaysTheRecordingWithoutDesync)
{
    const testkit::ProgramRun record = []
    {
        testkit::TempDir temp;
        return testkit::RunProgram({RE_PLAYCLIP_EXE, "record", "--event", "1,1,1", "--round", "1",
                                    (temp.Path() / "clip.BIN").string()});
    }();
    ASSERT_EQ(0, record.exitCode) << record.err;
    const std::vector<std::string> recorded = HashLines(record.out);
    const testkit::ProgramRun replay =
        testkit::RunProgram({RE_PLAYCLIP_EXE, "replay", "--event", "1,1,1", "--round", "1", "--updates",
                             std::to_string(recorded.size())});
    ASSERT_EQ(0, replay.exitCode) << replay.err;
    EXPECT_NE(std::string::npos, replay.out.find("desync 0\n"))
        << replay.out.substr(replay.out.rfind("update"));
    const std::vector<std::string> replayed = HashLines(replay.out);
    ASSERT_EQ(recorded.size(), replayed.size());
    for (std::size_t i = 0; i < recorded.size(); ++i)
        ASSERT_EQ(recorded[i], replayed[i]) << "the first difference";
}

TEST(RoundClipToolTest, RoundModeRecordsTheFirstRoundOnlyAndRefusesAnUnknownEvent)
{
    testkit::TempDir temp;
    const std::string clip = (temp.Path() / "clip.BIN").string();
    EXPECT_EQ(
        1,
        testkit::RunProgram({RE_PLAYCLIP_EXE, "record", "--event", "1,1,1", "--round", "2", clip}).exitCode);
    const testkit::ProgramRun unknown =
        testkit::RunProgram({RE_PLAYCLIP_EXE, "record", "--event", "9,9,9", "--round", "1", clip});
    EXPECT_EQ(1, unknown.exitCode);
    EXPECT_NE(std::string::npos, unknown.err.find("has no event 9,9,9")) << unknown.err;
    EXPECT_FALSE(std::filesystem::exists(clip)) << "nothing is written for a refused command";
}

} // namespace
