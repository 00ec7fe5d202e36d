/*
 * Appends file requests as tab-separated lines to a log chosen on first use. One mutex guards the
 * stream and the flag, so lines from several threads stay whole.
 */
#include "coreengine/FileIO/FileRequestLog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
std::mutex gLogLock;
std::FILE* gLog = nullptr;
// Set after the first attempt even if no log was opened, so a missing or unusable path is not
// tried again at each request.
bool gLogChosen = false;

// The caller must hold gLogLock.
void OpenLog(const char* path)
{
    if (gLog)
        std::fclose(gLog);
    gLog = path && *path ? std::fopen(path, "a") : nullptr;
    if (path && *path && !gLog)
        std::fprintf(stderr, "RE_FILE_LOG: cannot open %s for appending; no file requests are logged\n",
                     path);
    gLogChosen = true;
}
} // namespace

void LogFileRequest(const char* asked, const char* answer, const char* name)
{
    std::lock_guard<std::mutex> lock(gLogLock);
    if (!gLogChosen)
        OpenLog(std::getenv("RE_FILE_LOG"));
    if (!gLog)
        return;
    std::fprintf(gLog, "%s\t%s\t%s\n", asked, answer, name ? name : "");
    // Flushed each line: the game may end by a fatal message without unwinding.
    std::fflush(gLog);
}

void SetFileRequestLogPath(const char* path)
{
    std::lock_guard<std::mutex> lock(gLogLock);
    OpenLog(path);
}
