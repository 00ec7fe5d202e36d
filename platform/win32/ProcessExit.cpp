#include "platform/win32/ProcessExit.h"

#include "platform/win32/Timing.h"

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<ProcessExitHook> gExitHook{nullptr};
std::atomic_flag gExiting = ATOMIC_FLAG_INIT;
} // namespace

ProcessExitHook SetProcessExitHook(ProcessExitHook hook)
{
    return gExitHook.exchange(hook);
}

void ExitProcess(UINT exitCode)
{
    if (ProcessExitHook hook = gExitHook.load())
        hook(exitCode);
    // std::exit must run once: a second thread on a fatal path waits for the first to end the process.
    if (gExiting.test_and_set())
        Sleep(INFINITE);
    std::exit(static_cast<int>(exitCode));
}
