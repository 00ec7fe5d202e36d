#pragma once

// The process's table of live kernel objects, shared by the handle and wait functions.

#include "platform/win32/KernelObject.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>

struct KernelTable
{
    std::mutex lock;
    // Notified whenever an object may have become signalled or was closed.
    std::condition_variable changed;
    std::unordered_map<HANDLE, std::unique_ptr<KernelObject>> objects;
};

KernelTable& GetKernelTable();
