#include "platform/win32/AssertReport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
std::atomic<RuntimeAssertHandler> gAssertHandler{nullptr};
}

void RuntimeAssertFailed(const char* expression, const char* file, int line)
{
    if (RuntimeAssertHandler handler = gAssertHandler.load())
    {
        handler(expression, file, line);
        return;
    }
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
    std::fflush(stderr);
    std::abort();
}

RuntimeAssertHandler SetRuntimeAssertHandler(RuntimeAssertHandler handler)
{
    return gAssertHandler.exchange(handler);
}
