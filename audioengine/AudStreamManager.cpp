/*
 * Keeps a circular list of counted links, one to a stream, and fills the streams behind them in
 * turn. A link outlives its stream: when a pass finds the stream pointer null, it unlinks the link
 * and drops the manager's reference. The manager's mutex guards the list and each link's fillMutex
 * guards its stream pointer; a pass never holds both at once, so decoding does not block the list.
 */
#include "audioengine/AudAllocator.h"
#include "audioengine/AudMutex.h"
#include "audioengine/AudRefCount.h"
#include "audioengine/AudStream.h"

namespace
{

void ReleaseLink(AudStreamLink* link)
{
    if (!AudDropRef(link->countMutex, link->refs))
        return;
    AudMutexDestroy(link->fillMutex);
    AudMutexDestroy(link->countMutex);
    AudDelete(link);
}

} // namespace

void AudStreamLinkRelease(AudStreamLink* link)
{
    ReleaseLink(link);
}

AudStreamManager* AudStreamManagerCreate()
{
    AudMutex* mutex = AudMutexCreate();
    auto* manager = mutex ? AudNew<AudStreamManager>() : nullptr;
    if (!manager)
    {
        AudMutexDestroy(mutex);
        return nullptr;
    }
    manager->mutex = mutex;
    AudListInit(&manager->head);
    return manager;
}

void AudStreamManagerDestroy(AudStreamManager* manager)
{
    // No lock is taken, so passes over the list must have stopped before this call. Links still
    // referenced elsewhere survive.
    if (!manager)
        return;
    while (!AudListIsEmpty(&manager->head))
    {
        auto* link = static_cast<AudStreamLink*>(manager->head.next->data);
        AudListUnlink(&link->link);
        ReleaseLink(link);
    }
    AudMutexDestroy(manager->mutex);
    AudDelete(manager);
}

void AudStreamManagerBuffer(AudStreamManager* manager)
{
    AudLink* at = nullptr;
    {
        AudLock lock(manager->mutex);
        at = manager->head.next;
    }
    while (at != &manager->head)
    {
        auto* link = static_cast<AudStreamLink*>(at->data);
        AudLink* next = nullptr;
        bool gone = false;
        {
            // The pointer is tested and used under one hold, so it cannot be cleared under this
            // mutex in the middle of a fill.
            AudLock fill(link->fillMutex);
            if (link->stream)
                AudBufferedStreamBuffer(link->stream);
            else
                gone = true;
        }
        {
            AudLock lock(manager->mutex);
            // Read before ReleaseLink, which may free the link that `at` lies in.
            next = at->next;
            if (gone)
                AudListUnlink(&link->link);
        }
        if (gone)
            ReleaseLink(link);
        at = next;
    }
}
