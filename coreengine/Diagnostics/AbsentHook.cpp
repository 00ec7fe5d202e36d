#include "coreengine/Diagnostics/AbsentHook.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Diagnostics/OnceByName.h"

namespace
{
COnceByName& Reported()
{
    static COnceByName names;
    return names;
}
} // namespace

void ReportAbsentHook(const char* pszHook)
{
    if (Reported().FirstTime(pszHook))
        DebugLog("No %s installed: its calls do nothing\n", pszHook);
}

bool WasAbsentHookReported(const char* pszHook)
{
    return Reported().WasMet(pszHook);
}
