/*
 * Builds semaphores and both kinds of event from one mutex, one condition variable and one count.
 * A wait sleeps until the count is positive and then consumes one unit, except on a manual-reset
 * event, which stays set until Reset. The free functions wrap the object for callers, adding null
 * checks and converted error codes.
 */
#include "lockfree/detail/LfWaitObject.h"

#include "lockfree/LfWait.h"
#include "lockfree/detail/LfProcessor.h"

#include <chrono>
#include <new>

namespace lockfree
{

LfWaitObject::LfWaitObject(Kind kind, std::int32_t maxCount) : m_kind(kind), m_maxCount(maxCount) {}

bool LfWaitObject::Release(std::int32_t n)
{
    {
        std::lock_guard lock(m_mutex);
        // Subtracting avoids overflow: with the count one below LF_SEMAPHORE_MAX and n = 2, the
        // test is 2 > 1 and refuses, while m_count + n would not fit.
        if (n <= 0 || n > m_maxCount - m_count)
        {
            return false;
        }
        m_count += n;
    }
    if (n == 1)
    {
        m_signal.notify_one();
    }
    else
    {
        m_signal.notify_all();
    }
    return true;
}

void LfWaitObject::Set()
{
    {
        std::lock_guard lock(m_mutex);
        // Assigned, not added, so several Sets before a wait let only one auto-reset waiter
        // through.
        m_count = 1;
    }
    if (m_kind == Kind::AutoResetEvent)
    {
        m_signal.notify_one();
    }
    else
    {
        m_signal.notify_all();
    }
}

void LfWaitObject::Reset()
{
    std::lock_guard lock(m_mutex);
    m_count = 0;
}

bool LfWaitObject::IsSet()
{
    std::lock_guard lock(m_mutex);
    return m_count > 0;
}

bool LfWaitObject::TryTake()
{
    // The caller must hold m_mutex.
    if (m_count == 0)
    {
        return false;
    }
    if (m_kind != Kind::ManualResetEvent)
    {
        --m_count;
    }
    return true;
}

LfResult LfWaitObject::Wait(std::uint32_t timeout)
{
    std::unique_lock lock(m_mutex);
    if (timeout == LF_INFINITE)
    {
        m_signal.wait(lock, [this] { return m_count > 0; });
        TryTake();
        return 0;
    }
    // A fixed deadline keeps spurious wake-ups from lengthening the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    if (!m_signal.wait_until(lock, deadline, [this] { return m_count > 0; }))
    {
        return LF_WAIT_TIMEOUT;
    }
    TryTake();
    return 0;
}

LfWaitObject* LfCreateSemaphore()
{
    return new (std::nothrow) LfWaitObject(LfWaitObject::Kind::Semaphore, LF_SEMAPHORE_MAX);
}

LfWaitObject* LfCreateEvent(bool manualReset)
{
    const auto kind = manualReset ? LfWaitObject::Kind::ManualResetEvent : LfWaitObject::Kind::AutoResetEvent;
    return new (std::nothrow) LfWaitObject(kind, 1);
}

void LfCloseObject(LfWaitObject* object)
{
    delete object;
}

LfResult LfReleaseSemaphore(LfWaitObject* object, std::int32_t n)
{
    if (object == nullptr || !object->Release(n))
    {
        return LfHresultFromWin32(LF_ERROR_TOO_MANY_POSTS);
    }
    return 0;
}

LfResult LfWaitForObject(LfWaitObject* object, std::uint32_t timeout, int /*alertable*/)
{
    // A zero timeout never looks at the object, even if it is signalled or null.
    if (timeout == 0)
    {
        return LF_WAIT_TIMEOUT;
    }
    if (object == nullptr)
    {
        return LF_WAIT_FAILED;
    }
    const LfResult result = object->Wait(timeout);
    // A wait that ran out returns its code converted, unlike the plain LF_WAIT_TIMEOUT above.
    return result == 0 ? 0 : LfHresultFromWin32(static_cast<std::uint32_t>(result));
}

LfResult LfWaitHandle(LfWaitObject* object, std::uint32_t timeout, int alertable)
{
    if (object == nullptr)
    {
        return LF_WAIT_TIMEOUT;
    }
    return LfWaitForObject(object, timeout, alertable);
}

} // namespace lockfree
