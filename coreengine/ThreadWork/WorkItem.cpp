#include "coreengine/ThreadWork/WorkItem.h"

TWorkItem MakePlainWorkItem(TWorkFunc pfnFunc, void* pUser, HANDLE hDoneEvent)
{
    TWorkItem item{};
    item.nKind = WORK_PLAIN;
    item.pfnFunc = pfnFunc;
    item.pUser = pUser;
    item.hDoneEvent = hDoneEvent;
    return item;
}

TWorkItem MakeRangeWorkItem(TRangeWorkFunc pfnFunc, uint32_t nStart, uint32_t nEnd, void* pUser,
                            HANDLE hDoneEvent)
{
    TWorkItem item{};
    item.nKind = WORK_RANGE;
    item.pfnRangeFunc = pfnFunc;
    item.pUser = pUser;
    item.hDoneEvent = hDoneEvent;
    item.nStart = nStart;
    item.nEnd = nEnd;
    return item;
}

void ExecuteWorkItem(const TWorkItem& item)
{
    if (item.nKind == WORK_RANGE)
        item.pfnRangeFunc(item.nStart, item.nEnd, item.pUser);
    else
        item.pfnFunc(item.pUser);
    if (item.hDoneEvent != nullptr)
        SetEvent(item.hDoneEvent);
}
