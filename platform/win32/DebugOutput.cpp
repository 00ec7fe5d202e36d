/*
 * Sends debug text to stderr when a process-wide switch is on, which starts from the environment
 * and can be changed in code.
 */
#include "platform/win32/DebugOutput.h"

#include "platform/win32/TextConversion.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
bool EnvironmentAsksForOutput()
{
    const char* value = std::getenv("REZ_DEBUG_OUTPUT");
    return value && *value && std::strcmp(value, "0") != 0;
}

std::atomic<bool>& StderrEnabled()
{
    // The environment is read once, at the first use; later changes to it have no effect.
    static std::atomic<bool> enabled{EnvironmentAsksForOutput()};
    return enabled;
}
} // namespace

void OutputDebugStringA(LPCSTR text)
{
    if (!text || !StderrEnabled().load(std::memory_order_relaxed))
        return;
    std::fputs(text, stderr);
}

void OutputDebugStringW(LPCWSTR text)
{
    // Tested before converting, so silent output costs no conversion.
    if (!text || !StderrEnabled().load(std::memory_order_relaxed))
        return;
    OutputDebugStringA(WideToUtf8(text).c_str());
}

BOOL IsDebuggerPresent()
{
    return FALSE;
}

void DebugBreak()
{
    std::raise(SIGTRAP);
}

bool SetDebugOutputToStderr(bool enabled)
{
    return StderrEnabled().exchange(enabled);
}
