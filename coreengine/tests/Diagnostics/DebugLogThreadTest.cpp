/*
 * Four threads log through both printers at once, then the log is parsed line by line to show that
 * nothing was torn, lost or emptied. Each line carries its thread's number, which lets the check
 * count lines per thread without relying on their order.
 */
#include "coreengine/Diagnostics/DebugLog.h"

#include "DiagnosticsTestSupport.h"

#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace
{

using DebugLogThreads = diagnostics_test::LogInTempDir;

TEST_F(DebugLogThreads, FourThreadsLoggingAtOnceKeepEveryLineWholeAndTheFirstLine)
{
    // Written before any thread starts, so a second emptying of the file would lose it.
    DebugLog("run start\n");
    constexpr int kThreads = 4;
    constexpr int kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < kLines; ++i)
                {
                    // Odd lines are tagged and even ones plain, which mixes both write paths.
                    if (i % 2)
                        DebugLogAt("Worker", "thread.cpp", t, "thread %d line %d of a longer message %s", t,
                                   i, "with some padding to make interleaving likely");
                    else
                        DebugLog("plain %d %d\n", t, i);
                }
            });
    }
    for (auto& thread : threads)
        thread.join();

    std::istringstream lines(LogText());
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ("run start", line) << "a concurrent first open must not empty the log again";
    // The back reference \1 demands the same thread number in tag and message, so a line spliced
    // from two threads fails to match.
    const std::regex tagged(
        R"(thread\.cpp\((\d)\): Worker: thread \1 line (\d+) of a longer message with some padding to make interleaving likely)");
    const std::regex plain(R"(plain (\d) (\d+))");
    std::map<int, int> perThread;
    int broken = 0;
    while (std::getline(lines, line))
    {
        std::smatch match;
        if (std::regex_match(line, match, tagged) || std::regex_match(line, match, plain))
            ++perThread[std::stoi(match[1])];
        else
            ++broken;
    }
    EXPECT_EQ(0, broken);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(kLines, perThread[t]) << "thread " << t;
}

} // namespace
