/*
 * Checks that ExitProcess hands its code to an installed hook, which may leave by throwing, and
 * that without a hook the process ends with that code.
 */
#include "platform/win32/ProcessExit.h"

#include <gtest/gtest.h>

namespace
{

struct ExitRequested
{
    UINT code;
};

[[noreturn]] void ThrowExit(UINT code)
{
    throw ExitRequested{code};
}

TEST(ProcessExit, HookSeesTheExitCodeAndCanLeaveThePath)
{
    const ProcessExitHook previous = SetProcessExitHook(&ThrowExit);
    try
    {
        ExitProcess(3);
        ADD_FAILURE() << "ExitProcess returned";
    }
    catch (const ExitRequested& exit)
    {
        EXPECT_EQ(3u, exit.code);
    }
    // Putting the earlier hook back also returns the one it replaces.
    EXPECT_EQ(&ThrowExit, SetProcessExitHook(previous));
}

TEST(ProcessExitDeathTest, WithoutAHookTheProcessEndsWithTheCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitProcess(7), ::testing::ExitedWithCode(7), "");
}

} // namespace
