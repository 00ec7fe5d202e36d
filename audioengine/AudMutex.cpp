/*
 * Wraps a heap-allocated std::recursive_mutex in a record of its own; creation frees the record
 * again if the second allocation fails, and locking and unlocking need a non-null mutex.
 */
#include "audioengine/AudMutex.h"

#include "audioengine/AudAllocator.h"

AudMutex* AudMutexCreate()
{
    auto* mutex = AudNew<AudMutex>();
    if (!mutex)
        return nullptr;
    mutex->section = AudNew<std::recursive_mutex>();
    if (!mutex->section)
    {
        AudDelete(mutex);
        return nullptr;
    }
    return mutex;
}

void AudMutexDestroy(AudMutex* mutex)
{
    if (!mutex)
        return;
    AudDelete(mutex->section);
    AudDelete(mutex);
}

void AudMutexLock(AudMutex* mutex)
{
    mutex->section->lock();
}

void AudMutexUnlock(AudMutex* mutex)
{
    mutex->section->unlock();
}
