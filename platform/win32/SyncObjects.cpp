#include "platform/win32/SyncObjects.h"

#include "platform/win32/KernelTable.h"
#include "platform/win32/WinErrors.h"

#include <chrono>
#include <vector>

namespace
{

class EventObject final : public KernelObject
{
public:
    EventObject(bool manualReset, bool signalled) : m_bManualReset(manualReset), m_bSignalled(signalled) {}
    bool IsWaitable() const override { return true; }
    bool IsSignalled() const override { return m_bSignalled; }
    void TakeSignal() override
    {
        if (!m_bManualReset)
            m_bSignalled = false;
    }
    void Set(bool signalled) { m_bSignalled = signalled; }

private:
    bool m_bManualReset;
    bool m_bSignalled;
};

class SemaphoreObject final : public KernelObject
{
public:
    SemaphoreObject(LONG count, LONG maximum) : m_nCount(count), m_nMaximum(maximum) {}
    bool IsWaitable() const override { return true; }
    bool IsSignalled() const override { return m_nCount > 0; }
    void TakeSignal() override { --m_nCount; }

    // False when the count would pass the maximum.
    bool Release(LONG releaseCount, LONG* previous)
    {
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
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return RegisterKernelObject(std::make_unique<SemaphoreObject>(initialCount, maximumCount));
}

BOOL SetEventState(HANDLE event, bool signalled)
{
    KernelLock lock;
    auto* object = lock.FindAs<EventObject>(event);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Set(signalled);
    if (signalled)
        lock.WakeWaiters();
    return TRUE;
}

enum class WaitCheck
{
    Satisfied,
    NotYet,
    BadHandle
};

// Looks at the objects once, with the kernel lock held, and takes them when the wait is satisfied.
WaitCheck CheckWait(const KernelLock& lock, const std::vector<HANDLE>& handles, bool waitAll, DWORD* index)
{
    std::vector<KernelObject*> objects;
    objects.reserve(handles.size());
    for (HANDLE handle : handles)
    {
        KernelObject* object = lock.Find(handle);
        if (!object || !object->IsWaitable())
            return WaitCheck::BadHandle;
        objects.push_back(object);
    }
    if (waitAll)
    {
        for (KernelObject* object : objects)
            if (!object->IsSignalled())
                return WaitCheck::NotYet;
        for (KernelObject* object : objects)
            object->TakeSignal();
        *index = 0;
        return WaitCheck::Satisfied;
    }
    for (DWORD i = 0; i < objects.size(); ++i)
    {
        if (objects[i]->IsSignalled())
        {
            objects[i]->TakeSignal();
            *index = i;
            return WaitCheck::Satisfied;
        }
    }
    return WaitCheck::NotYet;
}

bool HasDuplicates(const std::vector<HANDLE>& handles)
{
    for (size_t i = 0; i < handles.size(); ++i)
        for (size_t j = i + 1; j < handles.size(); ++j)
            if (handles[i] == handles[j])
                return true;
    return false;
}

DWORD WaitForHandles(std::vector<HANDLE> handles, bool waitAll, DWORD milliseconds)
{
    // Windows refuses a wait-all on the same object twice; it could never be taken together.
    if (handles.empty() || handles.size() > MAXIMUM_WAIT_OBJECTS || (waitAll && HasDuplicates(handles)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    KernelLock lock;
    for (;;)
    {
        DWORD index = 0;
        switch (CheckWait(lock, handles, waitAll, &index))
        {
        case WaitCheck::Satisfied:
            return WAIT_OBJECT_0 + index;
        case WaitCheck::BadHandle:
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        case WaitCheck::NotYet:
            break;
        }
        if (milliseconds == INFINITE)
            GetKernelTable().changed.wait(lock.Lock());
        else if (GetKernelTable().changed.wait_until(lock.Lock(), deadline) == std::cv_status::timeout)
        {
            // One last look: the object may have been signalled just as the time ran out.
            if (CheckWait(lock, handles, waitAll, &index) == WaitCheck::Satisfied)
                return WAIT_OBJECT_0 + index;
            return WAIT_TIMEOUT;
        }
    }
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
    KernelLock lock;
    auto* object = lock.FindAs<SemaphoreObject>(semaphore);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (releaseCount <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!object->Release(releaseCount, previousCount))
    {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    lock.WakeWaiters();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForHandles({handle}, false, milliseconds);
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL /*alertable*/)
{
    return WaitForSingleObject(handle, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return WaitForHandles(std::vector<HANDLE>(handles, handles + count), waitAll != FALSE, milliseconds);
}

DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                               BOOL /*alertable*/)
{
    return WaitForMultipleObjects(count, handles, waitAll, milliseconds);
}
