#pragma once

// The handle table behind HANDLE, for the stand-ins that hand out handles of their own (events,
// semaphores, threads, files): each object registers itself and gets a handle that CloseHandle and
// the wait functions understand. Not for game code.

#include "platform/win32/WinTypes.h"

#include <memory>
#include <mutex>

class KernelObject
{
public:
    virtual ~KernelObject();

    // Whether the wait functions accept the object. The two below are called with the kernel lock held.
    virtual bool IsWaitable() const { return false; }
    virtual bool IsSignalled() const { return false; }
    // Called once for each satisfied wait (an auto-reset event resets, a semaphore counts down).
    virtual void TakeSignal() {}
};

// Takes ownership of the object and returns its handle.
HANDLE RegisterKernelObject(std::unique_ptr<KernelObject> object);

// Holds the kernel lock: live objects may be looked up and changed while it is alive. A change that
// can release a waiter must call WakeWaiters.
class KernelLock
{
public:
    KernelLock();
    ~KernelLock();
    KernelLock(const KernelLock&) = delete;
    KernelLock& operator=(const KernelLock&) = delete;

    // The live object behind `handle`, or nullptr.
    KernelObject* Find(HANDLE handle) const;
    template <typename T> T* FindAs(HANDLE handle) const { return dynamic_cast<T*>(Find(handle)); }

    void WakeWaiters() { m_bWake = true; }

    std::unique_lock<std::mutex>& Lock() { return m_Lock; }

private:
    std::unique_lock<std::mutex> m_Lock;
    bool m_bWake = false;
};
