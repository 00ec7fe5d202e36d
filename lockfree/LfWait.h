#pragma once

// Waiting on the library's semaphores and events, for wait callbacks that want the default wait.

#include "lockfree/LfTypes.h"

#include <cstdint>

namespace lockfree
{

// A time-out of 0 gives 258 at once; otherwise 0 when signalled, 0x80070102 when the time ran out.
// `alertable` has no meaning on this platform and is ignored.
LfResult LfWaitForObject(LfWaitObject* object, std::uint32_t timeout, int alertable);

} // namespace lockfree
