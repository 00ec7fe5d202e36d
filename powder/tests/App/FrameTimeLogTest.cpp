// The frame-time log the playthrough reads its percentiles from: one line a frame in milliseconds,
// in order, and a file that cannot be written reported as such.
#include "powder/App/FrameTimeLog.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace std::chrono_literals;

std::vector<std::string> Lines(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(FrameTimeLogTest, EachFrameIsALineOfMillisecondsInTheOrderDrawn)
{
    CFrameTimeLog log;
    log.Add(16667us);
    log.Add(250us);
    log.Add(1s);
    ASSERT_EQ(3u, log.GetCount());
    testkit::TempDir dir;
    const std::filesystem::path file = dir.Path() / "frames.txt";
    ASSERT_TRUE(log.WriteTo(file.string()));
    EXPECT_EQ((std::vector<std::string>{"16.667", "0.250", "1000.000"}), Lines(file));
}

TEST(FrameTimeLogTest, AFileThatCannotBeWrittenIsReported)
{
    CFrameTimeLog log;
    log.Add(1ms);
    testkit::TempDir dir;
    EXPECT_FALSE(log.WriteTo((dir.Path() / "no-such-folder" / "frames.txt").string()));
}

} // namespace
