/*
 * Holds the non-template half of the waiting logic: setup from the attribute block, the room count
 * and the wake-ups. The Add and Remove templates in the header call these pieces around a
 * container's own place and take steps. Create must run before any of them, and Destroy only once
 * nobody waits any more.
 */
#include "lockfree/detail/LfWaitState.h"

#include "lockfree/LfWait.h"

namespace lockfree
{

namespace
{

// The two may-wait flags are left out on purpose: alone they do not cause a copy to be kept.
constexpr std::uint32_t kExtendedFlags = LF_SPIN_BEFORE_ADD_WAIT | LF_SPIN_BEFORE_REMOVE_WAIT |
                                         LF_ADD_WAIT_ALERTABLE | LF_REMOVE_WAIT_ALERTABLE | LF_UNIQUE_KEYS;

LfResult WaitOn(LfWaitObject* semaphore, LfWaitCallback callback, void* context, std::uint32_t timeout,
                bool alertable)
{
    if (callback != nullptr)
    {
        // A caller's callback replaces the built-in wait entirely. Returning 0 means "try again";
        // anything else ends the add or remove with that result.
        return callback(context, semaphore, timeout, alertable ? 1 : 0);
    }
    return LfWaitForObject(semaphore, timeout, alertable ? 1 : 0);
}

} // namespace

bool LfHasExtendedAttributes(const LF_ATTRIBUTES* attributes)
{
    if (attributes == nullptr)
    {
        return false;
    }
    return (attributes->dwFlags & kExtendedFlags) != 0 || attributes->pAddWaitContext != nullptr ||
           attributes->pRemoveWaitContext != nullptr || attributes->dwAddTimeout != 0 ||
           attributes->dwRemoveTimeout != 0 || attributes->pfnAddWait != nullptr ||
           attributes->pfnRemoveWait != nullptr;
}

bool LfWaitState::Create(const LF_ATTRIBUTES* attributes, const LfWaitOptions& options)
{
    const std::uint32_t flags = attributes != nullptr ? attributes->dwFlags : 0;
    // Without a copy nothing ever sleeps: LF_REMOVE_MAY_WAIT with no other setting creates the
    // entry semaphore, yet RemovesMayWait stays false.
    m_hasCopy = attributes != nullptr && (options.alwaysKeepCopy || LfHasExtendedAttributes(attributes));
    if (m_hasCopy)
    {
        m_copy.dwFlags = attributes->dwFlags;
        m_copy.pAddWaitContext = attributes->pAddWaitContext;
        m_copy.pRemoveWaitContext = attributes->pRemoveWaitContext;
        m_copy.dwAddTimeout = attributes->dwAddTimeout;
        m_copy.dwRemoveTimeout = attributes->dwRemoveTimeout;
        m_copy.pfnAddWait = attributes->pfnAddWait;
        m_copy.pfnRemoveWait = attributes->pfnRemoveWait;
    }
    if ((flags & LF_REMOVE_MAY_WAIT) != 0)
    {
        m_entrySemaphore = LfCreateSemaphore();
        if (m_entrySemaphore == nullptr)
        {
            return false;
        }
    }
    if ((flags & LF_ADD_MAY_WAIT) != 0 && options.bounded)
    {
        m_roomSemaphore = LfCreateSemaphore();
        if (m_roomSemaphore == nullptr)
        {
            // The entry semaphore may exist by now; Destroy closes whichever were made.
            return false;
        }
    }
    m_roomReturnedOnFree = options.roomReturnedOnFree;
    m_countsRoom = options.bounded && (m_roomSemaphore != nullptr || options.forceRoomCount);
    m_room.store(options.roomLimit, std::memory_order_relaxed);
    return true;
}

void LfWaitState::Destroy()
{
    LfCloseObject(m_roomSemaphore);
    LfCloseObject(m_entrySemaphore);
    m_roomSemaphore = nullptr;
    m_entrySemaphore = nullptr;
}

bool LfWaitState::AddsMayWait() const
{
    // The room semaphore exists only for bounded containers, so adds to unbounded ones never wait.
    return m_hasCopy && (m_copy.dwFlags & LF_ADD_MAY_WAIT) != 0 && m_roomSemaphore != nullptr;
}

bool LfWaitState::RemovesMayWait() const
{
    return m_hasCopy && (m_copy.dwFlags & LF_REMOVE_MAY_WAIT) != 0 && m_entrySemaphore != nullptr;
}

bool LfWaitState::SpinsBeforeAdd() const
{
    return (m_copy.dwFlags & LF_SPIN_BEFORE_ADD_WAIT) != 0 && LfMaySpin();
}

bool LfWaitState::SpinsBeforeRemove() const
{
    return (m_copy.dwFlags & LF_SPIN_BEFORE_REMOVE_WAIT) != 0 && LfMaySpin();
}

bool LfWaitState::ClaimRoom()
{
    // fetch_sub returns the old count. With a limit of 2, claims see 2, 1 and then 0, so the third
    // fails and leaves -1. A failed claim stays counted until Add undoes it or places the entry
    // after a wait.
    return m_room.fetch_sub(1, std::memory_order_acq_rel) > 0;
}

void LfWaitState::ReturnRoom()
{
    if (!m_countsRoom)
    {
        return;
    }
    // A count still at or below zero after the return means an adder is over the limit: -1 becomes
    // 0 and wakes one, while 0 becomes 1 and wakes nobody.
    if (m_room.fetch_add(1, std::memory_order_acq_rel) + 1 <= 0 && m_roomSemaphore != nullptr)
    {
        LfReleaseSemaphore(m_roomSemaphore, 1);
    }
}

void LfWaitState::NotifyEntry()
{
    // Adding 0 reads the count as a read-modify-write. A remover registers and then tries once
    // more before sleeping, so either this call sees it registered or its retry sees the new
    // entry; a plain load could miss both.
    if (m_entrySemaphore != nullptr && m_waitingRemovers.fetch_add(0, std::memory_order_seq_cst) > 0)
    {
        LfReleaseSemaphore(m_entrySemaphore, 1);
    }
}

void LfWaitState::ReleaseEntryOnce()
{
    if (m_entrySemaphore != nullptr)
    {
        // Released without checking for sleepers, so the permit may stay behind for a later
        // remover.
        LfReleaseSemaphore(m_entrySemaphore, 1);
    }
}

LfResult LfWaitState::WaitForRoom()
{
    return WaitOn(m_roomSemaphore, m_copy.pfnAddWait, m_copy.pAddWaitContext, m_copy.dwAddTimeout,
                  (m_copy.dwFlags & LF_ADD_WAIT_ALERTABLE) != 0);
}

LfResult LfWaitState::WaitForEntry()
{
    return WaitOn(m_entrySemaphore, m_copy.pfnRemoveWait, m_copy.pRemoveWaitContext, m_copy.dwRemoveTimeout,
                  (m_copy.dwFlags & LF_REMOVE_WAIT_ALERTABLE) != 0);
}

} // namespace lockfree
