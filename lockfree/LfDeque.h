#pragma once

// The work-stealing deque: one owner thread pushes and pops at the bottom (last in, first out);
// any thread may steal from the top (first in, first out). Thieves can be made to wait for values
// (dwFlags LF_REMOVE_MAY_WAIT) through an event the owner sets while the deque holds values.

#include "lockfree/LfTypes.h"

#include <cstdint>

namespace lockfree
{

// Initial capacity nBlockSize (16 without attributes; 0 gives E_OUTOFMEMORY), raised to a power of
// two; nMaxCount limits the capacity (raised to a power of two). A deque holds capacity - 1 values
// before it grows. S_OK; E_INVALIDARG; E_OUTOFMEMORY.
LfResult LfDequeCreate(const LF_ATTRIBUTES* attributes, LF_HANDLE* deque);
int LfDequeDestroy(LF_HANDLE deque);
// Owner only. S_OK; LF_E_FULL when the deque may not grow; E_INVALIDARG.
LfResult LfDequePush(LF_HANDLE deque, LfValue value);
// Owner only. S_OK and the newest value (value may be null); LF_E_EMPTY; E_INVALIDARG.
LfResult LfDequePop(LF_HANDLE deque, LfValue* value);
// Any thread. S_OK and the oldest value (value may be null); LF_E_EMPTY; E_INVALIDARG.
LfResult LfDequeSteal(LF_HANDLE deque, LfValue* value);
LfResult LfDequeGetMemorySize(LF_HANDLE deque, std::int64_t* bytes);

} // namespace lockfree
