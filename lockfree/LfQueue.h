#pragma once

// The lock-free queue: first in, first out, for any number of adding and removing threads.
//
// Without an attribute block the queue is unbounded and never waits. A bounded queue (nMaxCount m)
// holds at most m - 1 values: the worker pool's 129/129 queue holds 128. Adds and removes can be
// made to wait, spin or time out through the attribute block.

#include "lockfree/LfTypes.h"

#include <cstdint>

namespace lockfree
{

// S_OK; E_INVALIDARG for a null out-parameter, a wrong cbSize or pfnAlloc without pfnFree;
// E_OUTOFMEMORY. *queue is set to null first.
LfResult LfQueueCreate(const LF_ATTRIBUTES* attributes, LF_HANDLE* queue);
// Returns 1 in every case; a second destroy of a handle does nothing. Values still queued are dropped.
int LfQueueDestroy(LF_HANDLE queue);
// S_OK; LF_E_FULL when no room could be had; a converted wait result; E_INVALIDARG.
LfResult LfQueueAdd(LF_HANDLE queue, LfValue value);
// S_OK and the oldest value (value may be null); LF_E_EMPTY (value untouched); a converted wait
// result; E_INVALIDARG.
LfResult LfQueueRemove(LF_HANDLE queue, LfValue* value);
// 1 when empty or the handle is not a live queue, else 0.
int LfQueueIsEmpty(LF_HANDLE queue);
LfResult LfQueueGetMemorySize(LF_HANDLE queue, std::int64_t* bytes);
// The queue keeps no count: always 0.
LfResult LfQueueGetCount(LF_HANDLE queue, std::int64_t* count);
// Calls back (context, value, slot address) for each value, oldest first; the first non-zero
// callback result stops the walk and is returned. Must not run while other threads remove.
LfResult LfQueueEnumerate(LF_HANDLE queue, void* context, LfEnumCallback callback);

} // namespace lockfree
