/*
 * Carries out one wait over a list of waitable objects. Each round locks them all and checks them,
 * then either takes the signals and ends, or parks a waker on each object and sleeps until woken
 * or out of time. Check and parking share one locked section, so a signal set under an object's
 * mutex cannot slip in between them. The caller's list holds shared pointers, which keep the raw
 * pointers used here valid.
 */
#include "platform/win32/ObjectWait.h"

#include "platform/win32/SyncObjects.h"
#include "platform/win32/WinErrors.h"

#include <algorithm>
#include <chrono>

namespace
{

// The objects of one wait, each once, in address order: locking them in that order keeps two waits
// over overlapping sets from deadlocking.
std::vector<WaitableObject*> DistinctInLockOrder(const WaitableList& objects)
{
    // Duplicates have to go because locking a std::mutex twice on one thread is undefined. For {B,
    // A, B} with A at the lower address the result is {A, B}.
    std::vector<WaitableObject*> distinct;
    distinct.reserve(objects.size());
    for (const auto& object : objects)
        distinct.push_back(object.get());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    return distinct;
}

class ObjectsLock
{
public:
    explicit ObjectsLock(const std::vector<WaitableObject*>& distinct) : m_Objects(distinct)
    {
        for (WaitableObject* object : m_Objects)
            object->Mutex().lock();
    }
    ~ObjectsLock()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            (*it)->Mutex().unlock();
    }
    ObjectsLock(const ObjectsLock&) = delete;
    ObjectsLock& operator=(const ObjectsLock&) = delete;

private:
    const std::vector<WaitableObject*>& m_Objects;
};

enum class WaitCheck
{
    Satisfied,
    NotYet,
    Closed
};

class ObjectWait
{
public:
    ObjectWait(const WaitableList& objects, bool waitAll)
        : m_Objects(objects), m_Distinct(DistinctInLockOrder(objects)), m_bWaitAll(waitAll)
    {
    }
    ~ObjectWait()
    {
        // Still parked only when an exception left Run: the objects must not keep a pointer to a
        // waker that is being destroyed.
        if (!m_bParked)
            return;
        ObjectsLock lock(m_Distinct);
        UnparkLocked();
    }
    ObjectWait(const ObjectWait&) = delete;
    ObjectWait& operator=(const ObjectWait&) = delete;

    DWORD Run(DWORD milliseconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;)
        {
            {
                ObjectsLock lock(m_Distinct);
                DWORD result = WAIT_TIMEOUT;
                // With a timeout of 0 the wait ends here without ever parking.
                if (LookLocked(&result) || milliseconds == 0)
                    return result;
                ParkLocked();
                // Done before the locks are released, so a wake sent under an object's lock comes
                // after the rearm.
                m_Waker.Rearm();
            }
            if (milliseconds == INFINITE)
                m_Waker.Sleep();
            else if (!m_Waker.SleepUntil(deadline))
                return LastLook();
        }
    }

private:
    // True when the wait is over, with its result; unparks then.
    bool LookLocked(DWORD* result)
    {
        DWORD index = 0;
        switch (Check(&index))
        {
        case WaitCheck::Satisfied:
            *result = WAIT_OBJECT_0 + index;
            break;
        case WaitCheck::Closed:
            SetLastError(ERROR_INVALID_HANDLE);
            *result = WAIT_FAILED;
            break;
        case WaitCheck::NotYet:
            return false;
        }
        UnparkLocked();
        return true;
    }

    // The object may have been signalled just as the time ran out.
    DWORD LastLook()
    {
        ObjectsLock lock(m_Distinct);
        DWORD index = 0;
        const bool satisfied = Check(&index) == WaitCheck::Satisfied;
        UnparkLocked();
        return satisfied ? WAIT_OBJECT_0 + index : WAIT_TIMEOUT;
    }

    // Looks at the objects once, with their locks held, and takes them when the wait is satisfied.
    WaitCheck Check(DWORD* index)
    {
        // Tested first, so a closed object fails the wait even when it or another one is
        // signalled.
        for (WaitableObject* object : m_Distinct)
            if (object->IsClosed())
                return WaitCheck::Closed;
        if (m_bWaitAll)
        {
            // All are checked before one is taken: if the second of three is not signalled, the
            // first keeps its signal for other waits.
            for (WaitableObject* object : m_Distinct)
                if (!object->IsSignalled())
                    return WaitCheck::NotYet;
            for (WaitableObject* object : m_Distinct)
                object->TakeSignal();
            *index = 0;
            return WaitCheck::Satisfied;
        }
        // Walks the caller's list, not the sorted one, because the result is a position in it.
        // With objects 1 and 2 signalled, 1 is taken, 2 keeps its signal and the wait returns
        // WAIT_OBJECT_0 + 1.
        for (DWORD i = 0; i < m_Objects.size(); ++i)
        {
            if (m_Objects[i]->IsSignalled())
            {
                m_Objects[i]->TakeSignal();
                *index = i;
                return WaitCheck::Satisfied;
            }
        }
        return WaitCheck::NotYet;
    }

    void ParkLocked()
    {
        // Later rounds of the same wait arrive here already parked.
        if (m_bParked)
            return;
        m_bParked = true;
        for (WaitableObject* object : m_Distinct)
            object->Park(&m_Waker);
    }

    void UnparkLocked()
    {
        if (!m_bParked)
            return;
        for (WaitableObject* object : m_Distinct)
            object->Unpark(&m_Waker);
        m_bParked = false;
    }

    const WaitableList& m_Objects;
    const std::vector<WaitableObject*> m_Distinct;
    const bool m_bWaitAll;
    bool m_bParked = false;
    WaitWaker m_Waker;
};

} // namespace

DWORD WaitForObjects(const WaitableList& objects, bool waitAll, DWORD milliseconds)
{
    return ObjectWait(objects, waitAll).Run(milliseconds);
}
