/*
 * Packs a plain call or an index range into one item type, which a single function later runs and
 * reports through whichever signal the item carries.
 */
#include "coreengine/ThreadWork/WorkItem.h"

TWorkItem MakePlainWorkItem(TWorkFunc pfnFunc, void* pUser, HANDLE hDoneEvent)
{
    // Zeroing leaves pShareCountdown null, so ExecuteWorkItem skips the countdown for plain jobs.
    TWorkItem item{};
    item.nKind = WORK_PLAIN;
    item.pfnFunc = pfnFunc;
    item.pUser = pUser;
    item.hDoneEvent = hDoneEvent;
    return item;
}

TWorkItem MakeShareWorkItem(TRangeWorkFunc pfnFunc, uint32_t nStart, uint32_t nEnd, void* pUser,
                            CShareCountdown* pCountdown)
{
    TWorkItem item{};
    item.nKind = WORK_RANGE;
    item.pfnRangeFunc = pfnFunc;
    item.pUser = pUser;
    item.pShareCountdown = pCountdown;
    item.nStart = nStart;
    item.nEnd = nEnd;
    return item;
}

void ExecuteWorkItem(const TWorkItem& item)
{
    if (item.nKind == WORK_PLAIN)
        item.pfnFunc(item.pUser);
    else if (item.nStart != item.nEnd)
        item.pfnRangeFunc(item.nStart, item.nEnd, item.pUser);
    if (item.hDoneEvent != nullptr)
        SetEvent(item.hDoneEvent);
    // An empty share such as [5, 5) makes no call but still counts down here.
    if (item.pShareCountdown != nullptr)
        item.pShareCountdown->Arrive();
}
