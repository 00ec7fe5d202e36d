#pragma once

// Re-entrant critical sections: the thread that holds one may enter it again, and must leave it as
// many times as it entered. As on Windows, the object lives in the caller's memory and must be
// initialised before use and deleted after the last use.

#include "platform/win32/WinTypes.h"

#include <cstddef>

struct CRITICAL_SECTION
{
    // Holds the recursive mutex built in place by InitializeCriticalSection.
    alignas(std::max_align_t) unsigned char storage[64];
    bool initialised;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
// The spin count means nothing here; always succeeds.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
// Enters without waiting: TRUE when the section is now held by the caller (also when it already was).
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
