#include "powder/NotDrawnYet.h"

#include "coreengine/Diagnostics/DebugLog.h"

#include <mutex>
#include <set>
#include <string>

namespace
{
std::mutex& ReportedLock()
{
    static std::mutex lock;
    return lock;
}

std::set<std::string>& Reported()
{
    static std::set<std::string> names;
    return names;
}
} // namespace

void ReportNotDrawnYet(const char* name)
{
    {
        const std::lock_guard<std::mutex> guard(ReportedLock());
        if (!Reported().insert(name).second)
            return;
    }
    DebugLog("Not drawn yet: %s\n", name);
}

bool WasNotDrawnYetReported(const char* name)
{
    const std::lock_guard<std::mutex> guard(ReportedLock());
    return Reported().count(name) != 0;
}
