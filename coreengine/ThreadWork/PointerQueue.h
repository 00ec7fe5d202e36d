#pragma once

#include "lockfree/LfTypes.h"

#include <cstdint>

// Owner of one lock-free queue of pointers. Adds and removes never wait: they succeed at once or
// fail at once. Any thread may add and remove; Create and Destroy run while no other thread uses it.
class CPointerQueue
{
public:
    CPointerQueue() = default;
    ~CPointerQueue() { Destroy(); }
    CPointerQueue(const CPointerQueue&) = delete;
    CPointerQueue& operator=(const CPointerQueue&) = delete;

    // nMaxCount 0 leaves the queue unbounded; a bounded queue holds at most nMaxCount - 1 entries.
    bool Create(int32_t nBlockSize, int32_t nMaxCount);
    bool Add(void* pValue);
    // The oldest entry, or null when the queue is empty, absent or the call fails.
    void* Remove();
    // True for an absent queue.
    bool IsEmpty() const;
    // 1 when a queue was destroyed, 0 when none was present.
    int Destroy();
    bool IsPresent() const { return m_hQueue != nullptr; }

private:
    lockfree::LF_HANDLE m_hQueue = nullptr;
};
