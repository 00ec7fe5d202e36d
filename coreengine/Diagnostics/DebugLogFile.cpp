#include "coreengine/Diagnostics/DebugLogFile.h"

#include "coreengine/Diagnostics/DebugLog.h"

#include <cstdio>
#include <mutex>

namespace
{
// One lock per file: it orders whole lines, and opening, so two threads' first lines cannot both
// empty the file.
struct LogFile
{
    std::mutex lock;
    std::FILE* file = nullptr;
    bool emptiedThisRun = false;
};

LogFile& DebugFile()
{
    static LogFile* log = new LogFile; // outlives static destructors that still log
    return *log;
}

LogFile& SecondFile()
{
    static LogFile* log = new LogFile;
    return *log;
}

// Empties the file once per run, then keeps it open for appending, so that a message box written
// straight into "debug.txt" when there is no display lands after the lines before it.
std::FILE* OpenDebugFileLocked(LogFile& log)
{
    if (log.file)
        return log.file;
    if (!log.emptiedThisRun)
    {
        std::FILE* emptied = std::fopen("debug.txt", "w");
        if (!emptied)
            return nullptr;
        std::fclose(emptied);
        log.emptiedThisRun = true;
    }
    log.file = std::fopen("debug.txt", "a");
    return log.file;
}
} // namespace

bool AppendToDebugFile(const char* text, std::size_t length, int* flushResult)
{
    LogFile& log = DebugFile();
    std::lock_guard<std::mutex> lock(log.lock);
    std::FILE* file = OpenDebugFileLocked(log);
    if (!file)
        return false;
    std::fwrite(text, 1, length, file);
    *flushResult = std::fflush(file);
    return true;
}

void AppendToSecondLogFile(const char* text, std::size_t length)
{
    LogFile& log = SecondFile();
    std::lock_guard<std::mutex> lock(log.lock);
    if (!log.file)
        return;
    std::fwrite(text, 1, length, log.file);
    std::fflush(log.file);
}

void OpenLogFile(const char* path)
{
    if (!path)
        return;
    LogFile& log = SecondFile();
    std::lock_guard<std::mutex> lock(log.lock);
    if (log.file)
        std::fclose(log.file);
    log.file = std::fopen(path, "w");
}

void RestartDebugLogFile()
{
    LogFile& log = DebugFile();
    std::lock_guard<std::mutex> lock(log.lock);
    if (log.file)
        std::fclose(log.file);
    log.file = nullptr;
    log.emptiedThisRun = false;
}
