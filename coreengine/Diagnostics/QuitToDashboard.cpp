/*
 * Logs the quit, then ends the process with kQuitToDashboardExitCode.
 */
#include "coreengine/Diagnostics/DebugLog.h"

#include "platform/win32/ProcessExit.h"

void QuitToDashboard()
{
    DebugLogAt("QuitToDashboard", __FILE__, __LINE__, "Quitting to dashboard!");
    ExitProcess(kQuitToDashboardExitCode);
}
