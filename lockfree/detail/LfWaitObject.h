#pragma once

// The operating-system layer of the library: counting semaphores and events built on the
// standard library. Containers only touch them when a thread has to sleep.

#include "lockfree/LfTypes.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace lockfree
{

inline constexpr std::int32_t LF_SEMAPHORE_MAX = 0x7FFFFFFF;
// The operating system's "too many posts" error of a semaphore release beyond its maximum.
inline constexpr std::uint32_t LF_ERROR_TOO_MANY_POSTS = 298;

class LfWaitObject
{
public:
    enum class Kind
    {
        Semaphore,
        ManualResetEvent,
        AutoResetEvent,
    };

    LfWaitObject(Kind kind, std::int32_t maxCount);

    // Semaphore: adds n to the count; false (nothing added) when that would pass the maximum.
    bool Release(std::int32_t n);
    // Events.
    void Set();
    void Reset();
    bool IsSet();
    // 0 when signalled, 258 when the time ran out.
    LfResult Wait(std::uint32_t timeout);

private:
    bool TryTake();

    Kind m_kind;
    std::int32_t m_maxCount;
    std::int32_t m_count = 0; // semaphore count, or 1 while an event is set
    std::mutex m_mutex;
    std::condition_variable m_signal;
};

LfWaitObject* LfCreateSemaphore();
LfWaitObject* LfCreateEvent(bool manualReset);
void LfCloseObject(LfWaitObject* object);
// 0, or the converted error.
LfResult LfReleaseSemaphore(LfWaitObject* object, std::int32_t n);
// LfWaitForObject that returns 258 at once for a null object.
LfResult LfWaitHandle(LfWaitObject* object, std::uint32_t timeout, int alertable);

} // namespace lockfree
