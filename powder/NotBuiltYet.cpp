#include "powder/NotBuiltYet.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "platform/win32/AssertReport.h"

void ReportNotBuiltYet(const char* name, const char* file, int line)
{
    DebugLogAt(name, file, line, "reached an operation that is not built yet");
    RuntimeAssertFailed(name, file, line);
}
