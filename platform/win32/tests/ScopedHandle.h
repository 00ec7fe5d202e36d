#pragma once

// A kernel handle of a test, closed when the test ends, whatever happens.

#include "platform/win32/SyncObjects.h"

#include <memory>

struct HandleCloser
{
    void operator()(void* handle) const { CloseHandle(handle); }
};
using ScopedHandle = std::unique_ptr<void, HandleCloser>;
