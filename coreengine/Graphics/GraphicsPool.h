#pragma once

#include "coreengine/Templates/BlockPool.h"

// The engine's holder of three record pools for graphics objects. Nothing allocates from them in the
// game; they stay empty for the program's life.
class CGraphicsPool
{
public:
    // A record of the pools: 1024 bytes, 16-byte aligned.
    struct alignas(16) TGraphicsRecord
    {
        unsigned char bytes[1024];
    };

    CGraphicsPool() = default;
    ~CGraphicsPool();
    CGraphicsPool(const CGraphicsPool&) = delete;
    CGraphicsPool& operator=(const CGraphicsPool&) = delete;

    // Self-test of the record pool: a pool of 5000 records allocated and freed in random runs of 1 to
    // 4 records, beside heap blocks of the same sizes, until `allocations` runs were handed out.
    // Returns the number of runs allocated.
    int StressTestBlockPool(int allocations = 1000000);

private:
    CBlockPool<TGraphicsRecord> m_RenderObjectRecords;
    CBlockPool<TGraphicsRecord> m_LargeRecords;
    CBlockPool<TGraphicsRecord> m_SpareRecords;
    int m_nCounters[3] = {};
};
