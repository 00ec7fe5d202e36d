#pragma once

// An intrusive circular list. The head is a link whose next and prev point at itself when the list is
// empty; each link names the record that owns it, so one record can sit in several lists.

struct AudLink
{
    AudLink* next;
    AudLink* prev;
    void* data;
};

void AudListInit(AudLink* head);
// Stores data in the link and puts it directly behind `after` (the head: at the front; the head's
// prev: at the back).
void AudListLink(AudLink* after, AudLink* link, void* data);
// Splices the link out and clears its three fields: a null next tells that a link is in no list.
void AudListUnlink(AudLink* link);
bool AudListIsEmpty(const AudLink* head);
