#pragma once

// A hook (an interface a neighbour installs) that nothing has installed yet: the caller skips what it
// would have asked of it, and the log says so once per hook and run, so a missing picture or sound can
// be traced to the neighbour that is not there.

void ReportAbsentHook(const char* pszHook);
// Whether the hook has been reported absent in this run (tests).
bool WasAbsentHookReported(const char* pszHook);

// The installed hook, or null after reporting it absent: the getters of the hooks answer through it.
template <typename T> T* InstalledOrReported(T* pInstalled, const char* pszHook)
{
    if (!pInstalled)
        ReportAbsentHook(pszHook);
    return pInstalled;
}
