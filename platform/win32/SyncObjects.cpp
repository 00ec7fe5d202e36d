/*
 * Implements events, semaphores and the wait functions on top of the handle table. Creating an
 * object registers it and returns its handle; later calls look the handle up again by type, so an
 * event handle given to ReleaseSemaphore is refused as invalid. Changes to an object's state are
 * made under its mutex, followed by WakeWaiters when a signal may have appeared. The wait
 * functions all end in WaitForHandles, which checks the arguments, resolves the handles and passes
 * the objects to WaitForObjects.
 */
#include "platform/win32/SyncObjects.h"

#include "platform/win32/ObjectWait.h"
#include "platform/win32/WinErrors.h"

namespace
{

// Does no locking itself: SetEventState and the wait code hold Mutex() around these calls.
class EventObject final : public WaitableObject
{
public:
    EventObject(bool manualReset, bool signalled) : m_bManualReset(manualReset), m_bSignalled(signalled) {}
    bool IsSignalled() const override { return m_bSignalled; }
    void TakeSignal() override
    {
        // An auto-reset event lets one wait through per signal; a manual-reset event stays
        // signalled until ResetEvent.
        if (!m_bManualReset)
            m_bSignalled = false;
    }
    void Set(bool signalled) { m_bSignalled = signalled; }

private:
    bool m_bManualReset;
    bool m_bSignalled;
};

class SemaphoreObject final : public WaitableObject
{
public:
    SemaphoreObject(LONG count, LONG maximum) : m_nCount(count), m_nMaximum(maximum) {}
    bool IsSignalled() const override { return m_nCount > 0; }
    // The wait code calls this only after IsSignalled() under the same lock, which keeps the count
    // from going below zero.
    void TakeSignal() override { --m_nCount; }

    // False when the count would pass the maximum.
    bool Release(LONG releaseCount, LONG* previous)
    {
        // Compared by subtraction because m_nCount + releaseCount could overflow. With maximum 5
        // and count 3, releasing 3 is refused (3 > 2) and changes nothing; releasing 2 reports 3
        // as the previous count and leaves 5.
        if (releaseCount > m_nMaximum - m_nCount)
            return false;
        if (previous)
            *previous = m_nCount;
        m_nCount += releaseCount;
        return true;
    }

private:
    LONG m_nCount;
    LONG m_nMaximum;
};

// Named objects are not supported. Any non-null name is refused, even an empty one.
bool RefuseNamedObject(const void* name)
{
    if (!name)
        return false;
    SetLastError(ERROR_NOT_SUPPORTED);
    return true;
}

HANDLE CreateEventObject(BOOL manualReset, BOOL initialState)
{
    return RegisterKernelObject(std::make_unique<EventObject>(manualReset != FALSE, initialState != FALSE));
}

HANDLE CreateSemaphoreObject(LONG initialCount, LONG maximumCount)
{
    // Keeps 0 <= count <= maximum from the start, which the subtraction in Release relies on.
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return RegisterKernelObject(std::make_unique<SemaphoreObject>(initialCount, maximumCount));
}

BOOL SetEventState(HANDLE event, bool signalled)
{
    auto object = FindKernelObjectAs<EventObject>(event);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(object->Mutex());
    object->Set(signalled);
    // Woken waiters look again for themselves, so if several wake for one auto-reset event, the
    // first to lock it takes the signal and the others go back to sleep.
    if (signalled)
        object->WakeWaiters();
    return TRUE;
}

bool HasDuplicates(const HANDLE* handles, DWORD count)
{
    // Compares every pair, which stays cheap because the caller has already limited count to
    // MAXIMUM_WAIT_OBJECTS.
    for (DWORD i = 0; i < count; ++i)
        for (DWORD j = i + 1; j < count; ++j)
            if (handles[i] == handles[j])
                return true;
    return false;
}

DWORD WaitForHandles(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds)
{
    // Windows refuses a wait-all on the same object twice; it could never be taken together.
    if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS || (waitAll && HasDuplicates(handles, count)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // These references keep the objects alive for the whole wait, even if another thread closes a
    // handle meanwhile.
    WaitableList objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i)
    {
        auto object = FindKernelObjectAs<WaitableObject>(handles[i]);
        if (!object)
        {
            // One bad handle fails the whole call before anything is waited on or taken.
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    return WaitForObjects(objects, waitAll, milliseconds);
}

} // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES /*attributes*/, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    return RefuseNamedObject(name) ? nullptr : CreateEventObject(manualReset, initialState);
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES /*attributes*/, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return RefuseNamedObject(name) ? nullptr : CreateEventObject(manualReset, initialState);
}

BOOL SetEvent(HANDLE event)
{
    return SetEventState(event, true);
}

BOOL ResetEvent(HANDLE event)
{
    return SetEventState(event, false);
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES /*attributes*/, LONG initialCount, LONG maximumCount,
                        LPCSTR name)
{
    return RefuseNamedObject(name) ? nullptr : CreateSemaphoreObject(initialCount, maximumCount);
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES /*attributes*/, LONG initialCount, LONG maximumCount,
                        LPCWSTR name)
{
    return RefuseNamedObject(name) ? nullptr : CreateSemaphoreObject(initialCount, maximumCount);
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount)
{
    auto object = FindKernelObjectAs<SemaphoreObject>(semaphore);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Checked after the handle, so a bad handle together with a count of 0 reports
    // ERROR_INVALID_HANDLE.
    if (releaseCount <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(object->Mutex());
    if (!object->Release(releaseCount, previousCount))
    {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    object->WakeWaiters();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForHandles(1, &handle, false, milliseconds);
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL /*alertable*/)
{
    return WaitForSingleObject(handle, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    return WaitForHandles(count, handles, waitAll != FALSE, milliseconds);
}

DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                               BOOL /*alertable*/)
{
    return WaitForMultipleObjects(count, handles, waitAll, milliseconds);
}
