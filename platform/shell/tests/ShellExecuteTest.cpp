/*
 * Runs the open call against a PATH that each test points at its own temporary folder, so no real
 * opener starts. One test uses the recording mode, one has no opener to find, and one supplies a
 * small script that writes down the address it was given.
 */
#include "platform/shell/ShellExecute.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace
{

// Undoes the cast of the number into a handle, so it can be compared with the error codes and with
// 32.
int Code(HINSTANCE result)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
}

TEST(ShellExecute, InLogModeTheAddressIsRecordedAndNothingStarts)
{
    testkit::TempDir folder;
    testkit::ScopedEnvironment mode{"RE_SHELL_EXECUTE", "log"};
    testkit::ScopedEnvironment path{"PATH", folder.Path().string()};
    // The records are shared by the whole process, so they are cleared before and after.
    ClearShellExecuteRecords();
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "https://example.org/", nullptr, nullptr, SW_SHOWNORMAL)),
              32);
    // Fatal, because the next line reads the first record.
    ASSERT_EQ(1u, ShellExecuteRecords().size());
    EXPECT_EQ("https://example.org/", ShellExecuteRecords()[0]);
    ClearShellExecuteRecords();
}

TEST(ShellExecute, AMissingOpenerIsAnErrorAndAnUnknownVerbIsRefused)
{
    testkit::TempDir folder;
    testkit::ScopedEnvironment mode{"RE_SHELL_EXECUTE", ""};
    testkit::ScopedEnvironment path{"PATH", folder.Path().string()};
    EXPECT_EQ(SE_ERR_FNF, Code(ShellExecuteA(nullptr, "open", "https://example.org/", nullptr, nullptr, 1)));
    EXPECT_EQ(SE_ERR_NOASSOC,
              Code(ShellExecuteA(nullptr, "print", "https://example.org/", nullptr, nullptr, 1)));
    EXPECT_EQ(SE_ERR_NOASSOC, Code(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, 1)));
}

TEST(ShellExecute, TheOpenerGetsTheAddressWithoutTheCallerWaitingForIt)
{
    testkit::TempDir folder;
    const std::filesystem::path seen = folder.Path() / "seen.txt";
    const std::filesystem::path opener =
        folder.WriteFile("xdg-open", "#!/bin/sh\nsleep 0.2\necho \"$1\" > '" + seen.string() + "'\n");
    // Without execute permission the PATH search would pass the script over.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    testkit::ScopedEnvironment mode{"RE_SHELL_EXECUTE", ""};
    // The folder comes first so that the script is found before an installed opener; the system
    // folders are there for its sleep command.
    testkit::ScopedEnvironment path{"PATH", folder.Path().string() + ":/usr/bin:/bin"};
    // A null verb counts as "open", and the space in the address shows that it arrives as one
    // argument.
    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, "https://example.org/a b", nullptr, nullptr, 1)), 32);
    EXPECT_FALSE(std::filesystem::exists(seen)) << "the call waited for the opener";
    // Waits at most 500 * 10 ms = 5 seconds. It waits for content and not for the file, which the
    // shell creates empty before echo writes to it.
    for (int i = 0; i < 500 && testkit::ReadWholeFile(seen).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ("https://example.org/a b\n", testkit::ReadWholeFile(seen));
}

} // namespace
