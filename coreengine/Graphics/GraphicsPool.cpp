/*
 * Releases the three record pools and exercises a block pool of the same record type. The test
 * fills its own local pool nearly full, frees runs at random to leave gaps, and repeats until
 * enough runs were handed out.
 */
#include "coreengine/Graphics/GraphicsPool.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsLog.h"
#include "coreengine/math/Random.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr int kStressCapacity = 5000;
constexpr char kFunction[] = "CGraphicsPool::StressTestBlockPool";

struct TStressRun
{
    CGraphicsPool::TGraphicsRecord* pRecords;
    // Frees itself with the entry, whereas pRecords has to go back through the pool.
    std::unique_ptr<unsigned char[]> heap;
    int nCount;
};

int RandomRunLength()
{
    // The cast drops the fraction: 0.6 gives 2.4 and so 2, while 0.1 gives 0, which the clamp
    // raises to 1.
    const int n = static_cast<int>(DCR_GetRandomUnit2() * 4.0f);
    return std::clamp(n, 1, 4);
}

// Needs at least one run. The last entry fills the gap, which spares shifting the rest, as their
// order does not matter.
void FreeRandomRun(CBlockPool<CGraphicsPool::TGraphicsRecord>& pool, std::vector<TStressRun>& runs)
{
    const unsigned index = DCR_GetRangedInteger(static_cast<unsigned>(runs.size()));
    pool.Free(runs[index].pRecords, runs[index].nCount);
    runs[index] = std::move(runs.back());
    runs.pop_back();
}
} // namespace

CGraphicsPool::~CGraphicsPool()
{
    m_RenderObjectRecords.Release();
    m_LargeRecords.Release();
    m_SpareRecords.Release();
}

int CGraphicsPool::StressTestBlockPool(int allocations)
{
    CBlockPool<TGraphicsRecord> pool;
    if (!pool.Init(kStressCapacity, 1))
        return 0;
    std::vector<TStressRun> runs;
    int made = 0;
    while (made < allocations)
    {
        // Filling stops at 4872 used and the loop below frees down to 4488 or fewer, so each round
        // allocates into a scattered pool.
        while (made < allocations && pool.GetUsedCount() < kStressCapacity - 128)
        {
            const int n = RandomRunLength();
            TGraphicsRecord* records = pool.Allocate(n);
            if (!records && runs.empty())
                break;
            if (!records)
            {
                // Too fragmented for this run: giving one back makes room sooner or later.
                FreeRandomRun(pool, runs);
                continue;
            }
            runs.push_back(
                TStressRun{records, std::make_unique<unsigned char[]>(n * sizeof(TGraphicsRecord)), n});
            ++made;
        }
        while (!runs.empty() && pool.GetUsedCount() > kStressCapacity - 512)
            FreeRandomRun(pool, runs);
    }
    DebugLogAt(kFunction, kGraphicsPoolLogSource, __LINE__, "%.4f --> %.4f", 0.0, 0.0);
    DebugLogAt(kFunction, kGraphicsPoolLogSource, __LINE__, "%.4f --> %.4f", 0.0, 0.0);
    // This frees the heap blocks only; the records still out go with the pool's Release.
    runs.clear();
    pool.Release();
    return made;
}
