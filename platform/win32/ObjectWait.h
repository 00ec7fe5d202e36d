#pragma once

// One call of the wait functions, over objects already looked up from their handles.

#include "platform/win32/WaitableObject.h"

#include <memory>
#include <vector>

using WaitableList = std::vector<std::shared_ptr<WaitableObject>>;

// WAIT_OBJECT_0 + index of the lowest signalled object (0 with waitAll, where all are taken
// together), WAIT_TIMEOUT, or WAIT_FAILED with ERROR_INVALID_HANDLE when a handle is closed during
// the wait. With waitAll the objects must be distinct.
DWORD WaitForObjects(const WaitableList& objects, bool waitAll, DWORD milliseconds);
