#pragma once

#include <atomic>

// The engine's intrusive reference count, shared by texture handles, sounds and effects. The count
// starts at 1 for the creator. Holders that share an object call AddRef; Release drops one reference
// and destroys the object at the last. The count is atomic because texture handles are made, shared
// and released on the loader thread and the main thread alike.
class CMyRefCounted
{
public:
    CMyRefCounted() = default;
    virtual ~CMyRefCounted() = default;
    CMyRefCounted(const CMyRefCounted&) = delete;
    CMyRefCounted& operator=(const CMyRefCounted&) = delete;

    // 1 when this released the last reference (the object is gone), else 0.
    virtual int Release() { return ReleaseRef(); }
    int ReleaseRef();
    void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
    int GetRefCount() const { return m_nRefCount.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_nRefCount{1};
};
