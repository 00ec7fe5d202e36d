#pragma once

#include "coreengine/Templates/AlignedMemory.h"
#include "coreengine/Templates/TemplatesCheck.h"

#include <cstdint>
#include <new>
#include <utility>

// A fixed array of equal records reserved once. Runs of contiguous records are handed out first-fit
// from the lowest address and given back with merging, so live records stay packed at the front.
// Any contiguous part of what a caller holds may be freed. Bookkeeping walks two sorted lists of
// maximal runs (free and used) that together cover the records exactly; the records are never walked.
//
// A constructing pool keeps every record constructed for its whole life (built by Reset, destroyed
// by Release); otherwise records are raw memory the caller constructs after Allocate and destroys
// before Free. A constructing pool also knows where the records it ever handed out end: a shelf
// (BlockPoolShelf.h) keeps its storage after it and rebuilds only those. No lock is taken.
template <typename T> class CBlockPoolShelf;

template <typename T> class CBlockPool
{
public:
    // Node i describes the run that starts at record i; nodes of the other records carry nothing.
    struct TPoolRun
    {
        T* pFirst;
        TPoolRun* pNext;
        TPoolRun* pPrev;
        int nLength;
    };

    CBlockPool() = default;
    ~CBlockPool() { Release(); }
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

    // Reserves nCount records; 0 when nCount is not positive or memory runs out, else 1.
    int Init(int nCount, int construct)
    {
        Release();
        if (!TEMPLATES_CHECK(nCount > 0, "nCount > 0"))
            return 0;
        void* pRecords = AllocateRecords(static_cast<std::size_t>(nCount));
        void* pNodes = AlignedAlloc(sizeof(TPoolRun) * static_cast<std::size_t>(nCount));
        if (!pRecords || !pNodes)
        {
            FreeRecords(pRecords);
            AlignedFree(pNodes);
            return 0;
        }
        m_pRecords = static_cast<T*>(pRecords);
        m_pRuns = static_cast<TPoolRun*>(pNodes);
        m_nCapacity = nCount;
        Reset(construct);
        return 1;
    }

    // Makes every record free again; with construct set, the records are (re)built in ascending order.
    void Reset(int construct)
    {
        DestroyRecords();
        if (!m_pRecords)
        {
            FreeEverything(0);
            return;
        }
        FreeEverything(m_nCapacity);
        if (construct)
            BuildRecords(0, m_nCapacity);
    }

    // Destroys constructed records and frees everything; the pool is empty until the next Init.
    void Release()
    {
        DestroyRecords();
        FreeRecords(m_pRecords);
        AlignedFree(m_pRuns);
        m_pRecords = nullptr;
        m_pRuns = nullptr;
        m_pFree = nullptr;
        m_pUsed = nullptr;
        m_nCapacity = 0;
        m_nUsed = 0;
        m_nHandedOutEnd = 0;
    }

    // Returns nCount contiguous records, or null when no free run is long enough.
    T* Allocate(int nCount)
    {
        if (nCount <= 0)
            return nullptr;
        TPoolRun* pRun = m_pFree;
        while (pRun && pRun->nLength < nCount)
            pRun = pRun->pNext;
        if (!pRun)
            return nullptr;
        const int i = IndexOfRun(pRun);
        TPoolRun* pPrevUsed = nullptr;
        TPoolRun* pNextUsed = FirstRunAfter(m_pUsed, i, pPrevUsed);
        if (pRun->nLength == nCount)
            TakeWholeFreeRun(pRun, pPrevUsed, pNextUsed);
        else
            TakeFrontOfFreeRun(pRun, nCount, pPrevUsed);
        m_pRuns[i].pFirst = m_pRecords + i;
        m_nUsed += nCount;
        if (i + nCount > m_nHandedOutEnd)
            m_nHandedOutEnd = i + nCount;
        return m_pRecords + i;
    }

    // Gives back nCount records starting at p. Pointers outside the storage or off a record boundary,
    // and ranges that do not lie inside one used run, are ignored.
    void Free(const void* p, int nCount)
    {
        int k = 0;
        if (nCount <= 0 || !RecordIndex(p, k))
            return;
        TPoolRun* pUsed = m_pUsed;
        while (pUsed && IndexOfRun(pUsed) + pUsed->nLength <= k)
            pUsed = pUsed->pNext;
        if (!pUsed || IndexOfRun(pUsed) > k)
            return;
        const int s = IndexOfRun(pUsed);
        const int nEnd = s + pUsed->nLength;
        if (nCount > nEnd - k)
            return;
        TPoolRun* pPrevFree = nullptr;
        TPoolRun* pNextFree = FirstRunAfter(m_pFree, k, pPrevFree);
        if (k == s && nCount == pUsed->nLength)
            FreeWholeUsedRun(pUsed, pPrevFree, pNextFree);
        else if (k == s)
            FreeFrontOfUsedRun(pUsed, nCount, pPrevFree);
        else if (k + nCount == nEnd)
            FreeTailOfUsedRun(pUsed, k, nCount, pPrevFree, pNextFree);
        else
            FreeMiddleOfUsedRun(pUsed, k, nCount, pPrevFree, pNextFree);
        m_nUsed -= nCount;
    }

    int GetCapacity() const { return m_nCapacity; }
    int GetUsedCount() const { return m_nUsed; }
    T* GetData() const { return m_pRecords; }
    // The record's index in the pool; -1 for an address that is no record of it.
    int IndexOf(const T* p) const
    {
        int k = -1;
        return RecordIndex(p, k) ? k : -1;
    }
    bool IsInitialised() const { return m_pRecords != nullptr; }
    // The run lists, sorted by start record; RunStart gives a run's first record index.
    const TPoolRun* GetFreeRuns() const { return m_pFree; }
    const TPoolRun* GetUsedRuns() const { return m_pUsed; }
    int RunStart(const TPoolRun* pRun) const { return static_cast<int>(pRun - m_pRuns); }

private:
    friend class CBlockPoolShelf<T>;

    // Every record free in one run; the run nodes of the first nDirtyNodes records are cleared (the
    // others carry nothing already).
    void FreeEverything(int nDirtyNodes)
    {
        m_pFree = nullptr;
        m_pUsed = nullptr;
        m_nUsed = 0;
        m_nHandedOutEnd = 0;
        if (!m_pRecords)
            return;
        for (int i = 0; i < nDirtyNodes; ++i)
            m_pRuns[i] = TPoolRun{nullptr, nullptr, nullptr, 0};
        m_pFree = m_pRuns;
        m_pFree->pFirst = m_pRecords;
        m_pFree->nLength = m_nCapacity;
    }

    // Constructs records [nFirst, nEnd) in ascending order.
    void BuildRecords(int nFirst, int nEnd)
    {
        for (int i = nFirst; i < nEnd; ++i)
            new (m_pRecords + i) T();
        m_bConstructed = true;
    }

    // For the shelf: destroys the records handed out since the records were built; the others stay
    // built. Records [0, m_nUnbuiltEnd) are raw memory afterwards.
    void SetAside()
    {
        if (!m_bConstructed)
            return;
        for (int i = 0; i < m_nHandedOutEnd; ++i)
            m_pRecords[i].~T();
        m_nUnbuiltEnd = m_nHandedOutEnd;
    }

    // For the shelf: every record free and built again where SetAside destroyed it, as Init leaves a
    // constructing pool. Runs only start inside the records handed out or right after them.
    void Renew()
    {
        const int nDirtyNodes = m_nHandedOutEnd < m_nCapacity ? m_nHandedOutEnd + 1 : m_nCapacity;
        FreeEverything(nDirtyNodes);
        BuildRecords(0, m_nUnbuiltEnd);
        m_nUnbuiltEnd = 0;
    }

    void Swap(CBlockPool& other) noexcept
    {
        std::swap(m_pRecords, other.m_pRecords);
        std::swap(m_nCapacity, other.m_nCapacity);
        std::swap(m_nUsed, other.m_nUsed);
        std::swap(m_nHandedOutEnd, other.m_nHandedOutEnd);
        std::swap(m_nUnbuiltEnd, other.m_nUnbuiltEnd);
        std::swap(m_bConstructed, other.m_bConstructed);
        std::swap(m_pRuns, other.m_pRuns);
        std::swap(m_pFree, other.m_pFree);
        std::swap(m_pUsed, other.m_pUsed);
    }

    // Records of types that ask for more than the engine's alignment (a record kept on its own cache
    // lines) get it; the others come from the engine's allocator like every other buffer.
    static void* AllocateRecords(std::size_t nCount)
    {
        if constexpr (alignof(T) > kEngineAlignment)
            return ::operator new (sizeof(T) * nCount, std::align_val_t{alignof(T)}, std::nothrow);
        else
            return AlignedAlloc(sizeof(T) * nCount);
    }
    static void FreeRecords(void* pRecords)
    {
        if constexpr (alignof(T) > kEngineAlignment)
            ::operator delete (pRecords, std::align_val_t{alignof(T)});
        else
            AlignedFree(pRecords);
    }

    int IndexOfRun(const TPoolRun* pRun) const { return static_cast<int>(pRun - m_pRuns); }

    bool RecordIndex(const void* p, int& k) const
    {
        if (!m_pRecords)
            return false;
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        const auto base = reinterpret_cast<std::uintptr_t>(m_pRecords);
        if (address < base || (address - base) % sizeof(T) != 0)
            return false;
        const std::uintptr_t index = (address - base) / sizeof(T);
        if (index >= static_cast<std::uintptr_t>(m_nCapacity))
            return false;
        k = static_cast<int>(index);
        return true;
    }

    // First run of a sorted list that starts after record i; pBefore receives the last one before it.
    TPoolRun* FirstRunAfter(TPoolRun* pList, int i, TPoolRun*& pBefore) const
    {
        pBefore = nullptr;
        TPoolRun* pRun = pList;
        while (pRun && IndexOfRun(pRun) <= i)
        {
            pBefore = pRun;
            pRun = pRun->pNext;
        }
        return pRun;
    }

    static void Clear(TPoolRun* pRun) { *pRun = TPoolRun{nullptr, nullptr, nullptr, 0}; }

    // Puts pNew in pOld's place in the list headed by pHead.
    static void ReplaceInList(TPoolRun*& pHead, TPoolRun* pOld, TPoolRun* pNew)
    {
        pNew->pPrev = pOld->pPrev;
        pNew->pNext = pOld->pNext;
        if (pNew->pPrev)
            pNew->pPrev->pNext = pNew;
        else
            pHead = pNew;
        if (pNew->pNext)
            pNew->pNext->pPrev = pNew;
    }
    static void Unlink(TPoolRun*& pHead, TPoolRun* pRun)
    {
        if (pRun->pPrev)
            pRun->pPrev->pNext = pRun->pNext;
        else
            pHead = pRun->pNext;
        if (pRun->pNext)
            pRun->pNext->pPrev = pRun->pPrev;
    }
    // Links pRun after pPrev (at the head when pPrev is null).
    static void LinkAfter(TPoolRun*& pHead, TPoolRun* pPrev, TPoolRun* pRun)
    {
        pRun->pPrev = pPrev;
        pRun->pNext = pPrev ? pPrev->pNext : pHead;
        if (pRun->pNext)
            pRun->pNext->pPrev = pRun;
        if (pPrev)
            pPrev->pNext = pRun;
        else
            pHead = pRun;
    }
    // The next run of the same list starts where pRun ends: pRun absorbs it.
    static void AbsorbNext(TPoolRun* pRun, TPoolRun* pNext)
    {
        pRun->nLength += pNext->nLength;
        pRun->pNext = pNext->pNext;
        if (pRun->pNext)
            pRun->pNext->pPrev = pRun;
        Clear(pNext);
    }

    void TakeWholeFreeRun(TPoolRun* pRun, TPoolRun* pPrevUsed, TPoolRun* pNextUsed)
    {
        const int n = pRun->nLength;
        Unlink(m_pFree, pRun);
        Clear(pRun);
        // Runs are maximal, so the used neighbours (if any) touch this run on both sides.
        if (pPrevUsed)
        {
            pPrevUsed->nLength += n;
            if (pNextUsed)
                AbsorbNext(pPrevUsed, pNextUsed);
        }
        else if (pNextUsed)
        {
            ReplaceInList(m_pUsed, pNextUsed, pRun);
            pRun->nLength = n + pNextUsed->nLength;
            Clear(pNextUsed);
        }
        else
        {
            pRun->nLength = n;
            LinkAfter(m_pUsed, nullptr, pRun);
        }
    }

    void TakeFrontOfFreeRun(TPoolRun* pRun, int n, TPoolRun* pPrevUsed)
    {
        TPoolRun* pRest = pRun + n;
        ReplaceInList(m_pFree, pRun, pRest);
        pRest->nLength = pRun->nLength - n;
        pRest->pFirst = m_pRecords + IndexOfRun(pRest);
        Clear(pRun);
        if (pPrevUsed)
        {
            pPrevUsed->nLength += n;
        }
        else
        {
            pRun->nLength = n;
            LinkAfter(m_pUsed, nullptr, pRun);
        }
    }

    void FreeWholeUsedRun(TPoolRun* pUsed, TPoolRun* pPrevFree, TPoolRun* pNextFree)
    {
        const int n = pUsed->nLength;
        Unlink(m_pUsed, pUsed);
        Clear(pUsed);
        if (pPrevFree)
        {
            pPrevFree->nLength += n;
            if (pNextFree)
                AbsorbNext(pPrevFree, pNextFree);
        }
        else if (pNextFree)
        {
            ReplaceInList(m_pFree, pNextFree, pUsed);
            pUsed->nLength = n + pNextFree->nLength;
            pUsed->pFirst = m_pRecords + IndexOfRun(pUsed);
            Clear(pNextFree);
        }
        else
        {
            pUsed->nLength = n;
            pUsed->pFirst = m_pRecords + IndexOfRun(pUsed);
            LinkAfter(m_pFree, nullptr, pUsed);
        }
    }

    void FreeFrontOfUsedRun(TPoolRun* pUsed, int n, TPoolRun* pPrevFree)
    {
        TPoolRun* pRest = pUsed + n;
        ReplaceInList(m_pUsed, pUsed, pRest);
        pRest->nLength = pUsed->nLength - n;
        pRest->pFirst = m_pRecords + IndexOfRun(pRest);
        Clear(pUsed);
        if (pPrevFree)
        {
            pPrevFree->nLength += n;
        }
        else
        {
            pUsed->nLength = n;
            pUsed->pFirst = m_pRecords + IndexOfRun(pUsed);
            LinkAfter(m_pFree, nullptr, pUsed);
        }
    }

    void FreeTailOfUsedRun(TPoolRun* pUsed, int k, int n, TPoolRun* pPrevFree, TPoolRun* pNextFree)
    {
        pUsed->nLength -= n;
        TPoolRun* pFreed = m_pRuns + k;
        Clear(pFreed);
        pFreed->pFirst = m_pRecords + k;
        if (pNextFree)
        {
            ReplaceInList(m_pFree, pNextFree, pFreed);
            pFreed->nLength = n + pNextFree->nLength;
            Clear(pNextFree);
        }
        else
        {
            pFreed->nLength = n;
            LinkAfter(m_pFree, pPrevFree, pFreed);
        }
    }

    void FreeMiddleOfUsedRun(TPoolRun* pUsed, int k, int n, TPoolRun* pPrevFree, TPoolRun* pNextFree)
    {
        TPoolRun* pRest = m_pRuns + k + n;
        const int s = IndexOfRun(pUsed);
        Clear(pRest);
        pRest->nLength = s + pUsed->nLength - (k + n);
        pRest->pFirst = m_pRecords + k + n;
        pUsed->nLength = k - s;
        LinkAfter(m_pUsed, pUsed, pRest);
        TPoolRun* pFreed = m_pRuns + k;
        Clear(pFreed);
        pFreed->nLength = n;
        pFreed->pFirst = m_pRecords + k;
        LinkAfter(m_pFree, pPrevFree, pFreed);
        (void)pNextFree; // pFreed now sits between the two free neighbours, which it cannot touch
    }

    void DestroyRecords()
    {
        if (m_bConstructed)
        {
            for (int i = m_nUnbuiltEnd; i < m_nCapacity; ++i)
                m_pRecords[i].~T();
        }
        m_bConstructed = false;
        m_nUnbuiltEnd = 0;
    }

    T* m_pRecords = nullptr;
    int m_nCapacity = 0;
    int m_nUsed = 0;
    // Records at and after it have not been handed out since they were built.
    int m_nHandedOutEnd = 0;
    // Records before it are raw memory in a constructing pool set aside on a shelf.
    int m_nUnbuiltEnd = 0;
    bool m_bConstructed = false;
    TPoolRun* m_pRuns = nullptr;
    TPoolRun* m_pFree = nullptr;
    TPoolRun* m_pUsed = nullptr;
};
