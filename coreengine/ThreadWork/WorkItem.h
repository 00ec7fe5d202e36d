#pragma once

#include "coreengine/ThreadWork/ShareCountdown.h"
#include "platform/win32/Win32.h"

#include <cstdint>

// A plain job: called with its user pointer. Results are ignored.
using TWorkFunc = int (*)(void* pUser);

// A range job: called with the first index, the index after the last, and its user pointer.
using TRangeWorkFunc = int (*)(uint32_t nStart, uint32_t nEnd, void* pUser);

// Which of the two calls a work item makes. Kept explicitly: an empty range [0, 0) must still be
// told apart from a plain job, or the range function would be called with the wrong arguments.
enum enWorkKind : uint32_t
{
    WORK_PLAIN = 0,
    WORK_RANGE = 1,
};

// One job of the worker pool.
struct TWorkItem
{
    enWorkKind nKind;
    TWorkFunc pfnFunc;           // WORK_PLAIN
    TRangeWorkFunc pfnRangeFunc; // WORK_RANGE
    void* pUser;
    HANDLE hDoneEvent;                // set after the job returns; may be null
    CShareCountdown* pShareCountdown; // counted down after the job returns; may be null
    uint32_t nStart;
    uint32_t nEnd;
};

// Builds the item of a plain job.
TWorkItem MakePlainWorkItem(TWorkFunc pfnFunc, void* pUser, HANDLE hDoneEvent);

// Builds the item of one share of a parallel-for over [nStart, nEnd).
TWorkItem MakeShareWorkItem(TRangeWorkFunc pfnFunc, uint32_t nStart, uint32_t nEnd, void* pUser,
                            CShareCountdown* pCountdown);

// Calls the job (an empty share calls nothing), then reports it done: the event or countdown never
// fires before the job has returned.
void ExecuteWorkItem(const TWorkItem& item);
