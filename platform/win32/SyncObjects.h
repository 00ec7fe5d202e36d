#pragma once

// Events, semaphores and the wait functions. Handles are closed with CloseHandle; a handle should not
// be closed while another thread still waits on it (that wait then fails with ERROR_INVALID_HANDLE).
// Unnamed objects only: a name makes creation fail with ERROR_NOT_SUPPORTED. Waits are never alertable in
// effect (there are no APCs here), so WAIT_IO_COMPLETION is never returned.

#include "platform/win32/WinTypes.h"

// Events: a manual-reset event stays signalled until ResetEvent and releases every waiter; an
// auto-reset event releases one waiter and resets itself.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Semaphores: a count between 0 and the maximum; each satisfied wait takes one.
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCSTR name);
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name);
// Fails with ERROR_TOO_MANY_POSTS (count unchanged) when the count would pass the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

// WAIT_OBJECT_0 when the object was signalled (and taken), WAIT_TIMEOUT, or WAIT_FAILED with the
// last error set (ERROR_INVALID_HANDLE for a handle that is not a live waitable object).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);

// Waits for any (WAIT_OBJECT_0 + index of the lowest signalled handle) or all of 1 to
// MAXIMUM_WAIT_OBJECTS handles; with waitAll the objects are taken together, never one by one.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                               BOOL alertable);

// Closes any handle of the platform layer (events, semaphores, threads and the stand-ins' own objects).
BOOL CloseHandle(HANDLE handle);
