#pragma once

// Shared by the diagnostics tests: a quit hook that throws instead of ending the process, and a
// fixture that runs each test in a fresh working folder with a fresh "debug.txt".

#include "coreengine/Diagnostics/DebugLogFile.h"
#include "platform/win32/ProcessExit.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace diagnostics_test
{

struct QuitRequested
{
    UINT exitCode;
};

[[noreturn]] inline void ThrowQuitRequested(UINT exitCode)
{
    throw QuitRequested{exitCode};
}

// Makes every process exit throw QuitRequested while alive.
class ScopedQuitHook
{
public:
    ScopedQuitHook() : m_previous(SetProcessExitHook(&ThrowQuitRequested)) {}
    ~ScopedQuitHook() { SetProcessExitHook(m_previous); }
    ScopedQuitHook(const ScopedQuitHook&) = delete;
    ScopedQuitHook& operator=(const ScopedQuitHook&) = delete;

private:
    ProcessExitHook m_previous;
};

class LogInTempDir : public ::testing::Test
{
protected:
    void SetUp() override { RestartDebugLogFile(); }
    void TearDown() override { RestartDebugLogFile(); }

    std::string LogText() const { return testkit::ReadWholeFile(m_Dir.Path() / "debug.txt"); }

    testkit::TempDir m_Dir;
    testkit::ScopedWorkingDir m_InDir{m_Dir.Path()};
};

} // namespace diagnostics_test
