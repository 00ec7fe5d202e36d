/*
 * Logs the name of a missing picture the first time it is reached, using one record that both
 * functions share.
 */
#include "powder/NotDrawnYet.h"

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

void ReportNotDrawnYet(const char* name)
{
    if (Reported().FirstTime(name))
        DebugLog("Not drawn yet: %s\n", name);
}

bool WasNotDrawnYetReported(const char* name)
{
    return Reported().WasMet(name);
}
