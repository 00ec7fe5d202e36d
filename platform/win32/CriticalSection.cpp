/*
 * Builds a std::recursive_mutex inside the caller's own memory and runs the section calls on it;
 * initialising must come first and deleting last.
 */
#include "platform/win32/CriticalSection.h"

#include <mutex>
#include <new>

// The mutex is built in place, so it must fit the storage and its alignment on each platform.
static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::storage));
static_assert(alignof(std::recursive_mutex) <= alignof(CRITICAL_SECTION));

namespace
{
std::recursive_mutex& MutexOf(LPCRITICAL_SECTION section)
{
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->storage));
}
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    new (section->storage) std::recursive_mutex;
    section->initialised = true;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD /*spinCount*/)
{
    InitializeCriticalSection(section);
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    // A second delete does nothing, because destroying the mutex twice is undefined.
    if (!section->initialised)
        return;
    MutexOf(section).~recursive_mutex();
    section->initialised = false;
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    MutexOf(section).lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    return MutexOf(section).try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    MutexOf(section).unlock();
}
