#pragma once

#include "coreengine/Templates/BlockPool.h"

#include <mutex>

// Keeps the storage of a released constructing pool for the next pool of the same type and size, so
// that a level loaded after another does not build and destroy thousands of records again. A pool put
// on the shelf destroys only the records it handed out; the pool that takes the storage builds those
// again, in ascending order. The others were never handed out, so they are still as their constructor
// left them: a pool set up from the shelf is, record for record, what a fresh Init gives.
//
// That holds for record types whose constructor gives the same record whenever it runs and whose
// destructor does nothing to a record that was never handed out. A constructor that draws random
// numbers is served by a renewal that draws them again for the records never handed out, in
// ascending order after the rebuilt ones, as a fresh Init would. One storage is kept; any thread may
// use the shelf.
template <typename T> class CBlockPoolShelf
{
public:
    CBlockPoolShelf() = default;
    CBlockPoolShelf(const CBlockPoolShelf&) = delete;
    CBlockPoolShelf& operator=(const CBlockPoolShelf&) = delete;

    // Sets the pool up with nCount constructed records, all free: from the kept storage when it has
    // nCount records, else as Init does. Returns what Init returns.
    int InitPool(CBlockPool<T>& pool, int nCount)
    {
        return InitPool(pool, nCount, [](T*, int) {});
    }

    // The same; renewNeverHandedOut(pFirst, n) is given the kept records that were not rebuilt.
    template <typename FRenew> int InitPool(CBlockPool<T>& pool, int nCount, FRenew&& renewNeverHandedOut)
    {
        pool.Release();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Kept.GetCapacity() == nCount)
                pool.Swap(m_Kept);
        }
        if (!pool.IsInitialised())
            return pool.Init(nCount, 1);
        const int nRebuilt = pool.m_nUnbuiltEnd;
        pool.Renew();
        renewNeverHandedOut(pool.GetData() + nRebuilt, nCount - nRebuilt);
        return 1;
    }

    // Releases a constructing pool, keeping its storage in place of what the shelf held; another
    // pool is only released.
    void Keep(CBlockPool<T>& pool)
    {
        if (pool.m_bConstructed)
        {
            pool.SetAside();
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Kept.Swap(pool);
        }
        pool.Release();
    }

    // Records kept for the next pool (tests).
    int GetKeptCapacity()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Kept.GetCapacity();
    }

private:
    std::mutex m_Mutex;
    CBlockPool<T> m_Kept;
};
