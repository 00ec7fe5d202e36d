/*
 * Logs each reach of an operation marked as not built yet, then either raises the runtime
 * assertion or, when passing over is switched on, names it once on stderr and returns to the
 * caller.
 */
#include "powder/NotBuiltYet.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "platform/win32/AssertReport.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace
{
std::atomic<bool> gPassOver{false};

// Whether the name is reported for the first time.
bool FirstReport(const char* name)
{
    // The lock guards the set, since reports may come from several threads.
    static std::mutex lock;
    static std::set<std::string> names;
    const std::lock_guard<std::mutex> guard(lock);
    return names.insert(name).second;
}
} // namespace

void ReportNotBuiltYet(const char* name, const char* file, int line)
{
    DebugLogAt(name, file, line, "reached an operation that is not built yet");
    if (gPassOver.load(std::memory_order_relaxed))
    {
        if (FirstReport(name))
            std::fprintf(stderr, "passed over an operation that is not built yet: %s\n", name);
        return;
    }
    RuntimeAssertFailed(name, file, line);
}

bool PassOverNotBuiltYet(bool bPassOver)
{
    // Sets the flag and fetches the old value in one step, so a caller can restore it later.
    return gPassOver.exchange(bPassOver, std::memory_order_relaxed);
}
