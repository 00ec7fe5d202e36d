#include "platform/win32/KernelObject.h"

#include "platform/win32/KernelTable.h"
#include "platform/win32/SyncObjects.h"
#include "platform/win32/WinErrors.h"

KernelObject::~KernelObject() = default;

KernelTable& GetKernelTable()
{
    // Never destroyed: handles may still be closed by static destructors of other files.
    static KernelTable* table = new KernelTable;
    return *table;
}

HANDLE RegisterKernelObject(std::unique_ptr<KernelObject> object)
{
    KernelTable& table = GetKernelTable();
    HANDLE handle = object.get();
    std::lock_guard<std::mutex> lock(table.lock);
    table.objects.emplace(handle, std::move(object));
    return handle;
}

KernelLock::KernelLock() : m_Lock(GetKernelTable().lock) {}

KernelLock::~KernelLock()
{
    m_Lock.unlock();
    if (m_bWake)
        GetKernelTable().changed.notify_all();
}

KernelObject* KernelLock::Find(HANDLE handle) const
{
    const auto& objects = GetKernelTable().objects;
    auto found = objects.find(handle);
    return found == objects.end() ? nullptr : found->second.get();
}

BOOL CloseHandle(HANDLE handle)
{
    std::unique_ptr<KernelObject> closing;
    {
        KernelTable& table = GetKernelTable();
        std::lock_guard<std::mutex> lock(table.lock);
        auto found = table.objects.find(handle);
        if (found == table.objects.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        closing = std::move(found->second);
        table.objects.erase(found);
    }
    // Destroyed outside the lock: a thread object joins its thread.
    closing.reset();
    return TRUE;
}
