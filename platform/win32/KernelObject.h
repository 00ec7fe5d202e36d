#pragma once

// The handle table behind HANDLE, for the stand-ins that hand out handles of their own (events,
// semaphores, threads, files): each object registers itself and gets a handle that CloseHandle and
// the wait functions understand. Not for game code.

#include "platform/win32/WinTypes.h"

#include <memory>

class KernelObject
{
public:
    virtual ~KernelObject();

    // Called once when the handle is closed; the object may live on while a call that found it
    // before the close still holds it.
    virtual void OnHandleClosed() {}
};

// Takes ownership of the object and returns its handle.
HANDLE RegisterKernelObject(std::unique_ptr<KernelObject> object);

// The live object behind `handle`, or nullptr. The object stays alive while the result is held,
// even if another thread closes the handle meanwhile.
std::shared_ptr<KernelObject> FindKernelObject(HANDLE handle);

template <typename T> std::shared_ptr<T> FindKernelObjectAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(FindKernelObject(handle));
}
