/*
 * Splices links embedded in the caller's records in and out of circular lists, with no allocation
 * and no locking of its own.
 */
#include "audioengine/AudList.h"

void AudListInit(AudLink* head)
{
    head->next = head;
    head->prev = head;
    head->data = nullptr;
}

void AudListLink(AudLink* after, AudLink* link, void* data)
{
    link->data = data;
    link->prev = after;
    link->next = after->next;
    after->next->prev = link;
    after->next = link;
}

void AudListUnlink(AudLink* link)
{
    // A second unlink finds next null and touches no neighbour.
    if (link->next)
    {
        link->prev->next = link->next;
        link->next->prev = link->prev;
    }
    link->next = nullptr;
    link->prev = nullptr;
    link->data = nullptr;
}

bool AudListIsEmpty(const AudLink* head)
{
    return head->next == head;
}
