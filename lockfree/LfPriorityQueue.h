#pragma once

// The lock-free priority queue: (key, value) pairs in ascending key order (equal keys in insertion
// order); removing takes the smallest key or the oldest pair of a given key. Keys are unique when
// the attribute block's dwFlags has LF_UNIQUE_KEYS.

#include "lockfree/LfTypes.h"

#include <cstdint>

namespace lockfree
{

// S_OK; E_INVALIDARG (null out-parameter, cbSize of either block wrong, pfnAlloc without pfnFree);
// E_OUTOFMEMORY.
LfResult LfPriorityQueueCreate(const LF_ATTRIBUTES* attributes, const LF_KEY_CALLBACKS* keys,
                               LF_HANDLE* queue);
int LfPriorityQueueDestroy(LF_HANDLE queue);
// S_OK; LF_E_FULL (no node, or the key exists and keys are unique); a converted wait result;
// E_INVALIDARG.
LfResult LfPriorityQueueInsert(LF_HANDLE queue, LfKey key, LfValue value);
// S_OK and the value of the smallest key; LF_E_EMPTY; a converted wait result; E_INVALIDARG.
LfResult LfPriorityQueueRemoveFirst(LF_HANDLE queue, LfValue* value);
// S_OK and the value of the oldest pair with the key; LF_E_EMPTY when there is none.
LfResult LfPriorityQueueRemoveKey(LF_HANDLE queue, LfKey key, LfValue* value);
int LfPriorityQueueIsEmpty(LF_HANDLE queue);
LfResult LfPriorityQueueGetMemorySize(LF_HANDLE queue, std::int64_t* bytes);
// The priority queue keeps no count: always 0.
LfResult LfPriorityQueueGetCount(LF_HANDLE queue, std::int64_t* count);
// Walks every node after the sentinel, removed ones not yet unlinked included.
LfResult LfPriorityQueueEnumerate(LF_HANDLE queue, void* context, LfEnumCallback callback);

} // namespace lockfree
