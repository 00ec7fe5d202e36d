/*
 * Defines fopen and fopen64 in front of the C library's, passes each call on, and notes the paths
 * of successful read opens while recording is on. An atomic flag lets calls outside a recording
 * skip the mutex, which guards the list.
 */
#include "powder/bench/OpenedFileLog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include <dlfcn.h>

namespace
{
using FOpen = std::FILE* (*)(const char*, const char*);

std::atomic<bool> gRecording{false};
std::mutex gLock;
std::vector<std::string> gOpened;

FOpen Next(const char* name)
{
    // RTLD_NEXT searches past this object; a plain lookup could find the wrapper itself and
    // recurse forever.
    return reinterpret_cast<FOpen>(dlsym(RTLD_NEXT, name));
}

std::FILE* OpenAndRecord(FOpen real, const char* path, const char* mode)
{
    std::FILE* file = real ? real(path, mode) : nullptr;
    // Failed opens are left out; "r+" counts as reading.
    if (file && path && mode && mode[0] == 'r' && gRecording.load(std::memory_order_relaxed))
    {
        std::lock_guard<std::mutex> lock(gLock);
        if (std::find(gOpened.begin(), gOpened.end(), path) == gOpened.end())
            gOpened.emplace_back(path);
    }
    return file;
}
} // namespace

// The C library's own functions stay in charge; these only watch the names go by.
extern "C" std::FILE* fopen(const char* __restrict path, const char* __restrict mode)
{
    static const FOpen real = Next("fopen");
    return OpenAndRecord(real, path, mode);
}

extern "C" std::FILE* fopen64(const char* __restrict path, const char* __restrict mode)
{
    static const FOpen real = Next("fopen64");
    return OpenAndRecord(real, path, mode);
}

void StartRecordingOpenedFiles()
{
    std::lock_guard<std::mutex> lock(gLock);
    gOpened.clear();
    gRecording = true;
}

std::vector<std::string> StopRecordingOpenedFiles()
{
    gRecording = false;
    std::lock_guard<std::mutex> lock(gLock);
    // The list is moved out before the lock is released.
    return std::move(gOpened);
}
