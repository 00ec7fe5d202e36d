/*
 * Passes pointers through the lock-free queue library as integer values, reducing its create, add
 * and remove statuses to a bool or null.
 */
#include "coreengine/ThreadWork/PointerQueue.h"

#include "lockfree/LfQueue.h"

#include <cstdint>

bool CPointerQueue::Create(int32_t nBlockSize, int32_t nMaxCount)
{
    // Releases any queue already held, whose handle would otherwise be overwritten.
    Destroy();
    lockfree::LF_ATTRIBUTES attributes{};
    attributes.cbSize = sizeof(attributes);
    attributes.nBlockSize = nBlockSize;
    attributes.nMaxCount = nMaxCount;
    return lockfree::LfQueueCreate(&attributes, &m_hQueue) == lockfree::S_OK;
}

bool CPointerQueue::Add(void* pValue)
{
    const auto value = static_cast<lockfree::LfValue>(reinterpret_cast<std::uintptr_t>(pValue));
    return lockfree::LfQueueAdd(m_hQueue, value) == lockfree::S_OK;
}

void* CPointerQueue::Remove()
{
    lockfree::LfValue value = 0;
    if (lockfree::LfQueueRemove(m_hQueue, &value) != lockfree::S_OK)
        return nullptr;
    // An added null looks the same to the caller as an empty queue.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

bool CPointerQueue::IsEmpty() const
{
    return lockfree::LfQueueIsEmpty(m_hQueue) != 0;
}

int CPointerQueue::Destroy()
{
    if (m_hQueue == nullptr)
        return 0;
    const int nResult = lockfree::LfQueueDestroy(m_hQueue);
    // Cleared whatever the result, so a later call, such as the destructor's, returns 0 at once.
    m_hQueue = nullptr;
    return nResult;
}
