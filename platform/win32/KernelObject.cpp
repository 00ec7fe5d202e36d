#include "platform/win32/KernelObject.h"

#include "platform/win32/SyncObjects.h"
#include "platform/win32/WinErrors.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace
{

// Only looked up and changed here; the objects guard their own state, so the table's lock is held
// just long enough to find or swap an entry.
struct KernelTable
{
    std::shared_mutex lock;
    std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> objects;
};

KernelTable& GetKernelTable()
{
    // Never destroyed: handles may still be closed by static destructors of other files.
    static KernelTable* table = new KernelTable;
    return *table;
}

} // namespace

KernelObject::~KernelObject() = default;

HANDLE RegisterKernelObject(std::unique_ptr<KernelObject> object)
{
    KernelTable& table = GetKernelTable();
    HANDLE handle = object.get();
    std::unique_lock lock(table.lock);
    table.objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<KernelObject> FindKernelObject(HANDLE handle)
{
    KernelTable& table = GetKernelTable();
    std::shared_lock lock(table.lock);
    auto found = table.objects.find(handle);
    return found == table.objects.end() ? nullptr : found->second;
}

BOOL CloseHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> closing;
    {
        KernelTable& table = GetKernelTable();
        std::unique_lock lock(table.lock);
        auto found = table.objects.find(handle);
        if (found == table.objects.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        closing = std::move(found->second);
        table.objects.erase(found);
    }
    // Outside the table's lock: a waitable object wakes its waiters, a thread object joins its thread.
    closing->OnHandleClosed();
    return TRUE;
}
