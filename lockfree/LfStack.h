#pragma once

// The lock-free stack: last in, first out, for any number of threads. Every value, 0 included, is
// an ordinary value: the pop reports emptiness through its result code.

#include "lockfree/LfTypes.h"

#include <cstdint>

namespace lockfree
{

// As LfQueueCreate. A stack with nMaxCount m holds up to m values.
LfResult LfStackCreate(const LF_ATTRIBUTES* attributes, LF_HANDLE* stack);
// 1 in every case.
int LfStackDestroy(LF_HANDLE stack);
// S_OK; LF_E_FULL; a converted wait result; E_INVALIDARG.
LfResult LfStackPush(LF_HANDLE stack, LfValue value);
// S_OK and the newest value (value may be null); LF_E_EMPTY (value untouched); a converted wait
// result; E_INVALIDARG.
LfResult LfStackPop(LF_HANDLE stack, LfValue* value);
// 1 when empty, null or foreign, else 0.
int LfStackIsEmpty(LF_HANDLE stack);
LfResult LfStackGetMemorySize(LF_HANDLE stack, std::int64_t* bytes);
// The stack keeps no count: always 0.
LfResult LfStackGetCount(LF_HANDLE stack, std::int64_t* count);
// Walks from the top down, callback (context, value, node address); the first non-zero result is
// returned. Not synchronised with pops.
LfResult LfStackEnumerate(LF_HANDLE stack, void* context, LfEnumCallback callback);

} // namespace lockfree
