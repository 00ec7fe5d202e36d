#include "coreengine/Templates/BlockPoolShelf.h"
#include "coreengine/tests/Templates/BlockPoolRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace
{
// A record that notes where it was built and destroyed, and starts with a value its users overwrite.
struct Noted
{
    static std::vector<const Noted*> built;
    static std::vector<const Noted*> destroyed;
    Noted() { built.push_back(this); }
    ~Noted() { destroyed.push_back(this); }
    Noted(const Noted&) = delete;
    Noted& operator=(const Noted&) = delete;
    int value = 5;
};
std::vector<const Noted*> Noted::built;
std::vector<const Noted*> Noted::destroyed;

using Pool = CBlockPool<Noted>;
using Shelf = CBlockPoolShelf<Noted>;

std::vector<int> Indices(const Pool& pool, const std::vector<const Noted*>& records)
{
    std::vector<int> indices;
    for (const Noted* p : records)
        indices.push_back(static_cast<int>(p - pool.GetData()));
    return indices;
}

std::vector<int> Ascending(int nEnd)
{
    std::vector<int> indices;
    for (int i = 0; i < nEnd; ++i)
        indices.push_back(i);
    return indices;
}

// Allocations and frees drawn from a seed, each allocated record overwritten; the record after the
// last one handed out.
int Play(Pool& pool, unsigned seed, std::vector<int>& results)
{
    std::mt19937 random(seed);
    std::vector<std::pair<Noted*, int>> held;
    int nHandedOutEnd = 0;
    for (int step = 0; step < 60; ++step)
    {
        if (held.empty() || random() % 3 != 0)
        {
            const int n = 1 + static_cast<int>(random() % 4);
            Noted* p = pool.Allocate(n);
            results.push_back(p ? static_cast<int>(p - pool.GetData()) : -1);
            if (!p)
                continue;
            for (int i = 0; i < n; ++i)
                p[i].value = 100 + step;
            held.emplace_back(p, n);
            nHandedOutEnd = std::max(nHandedOutEnd, static_cast<int>(p - pool.GetData()) + n);
        }
        else
        {
            const std::size_t k = random() % held.size();
            pool.Free(held[k].first, held[k].second);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    return nHandedOutEnd;
}
} // namespace

// Pools set up from the shelf, each played with and kept again, against fresh pools played alike:
// the same records handed out, the same run lists, every record as built; only the records a pool
// handed out are destroyed and built again, in ascending order.
TEST(BlockPoolShelf, APoolTakenFromTheShelfBehavesAsAFreshOne)
{
    constexpr int kCapacity = 64;
    {
        Shelf shelf;
        const Noted* pStorage = nullptr;
        int nHandedOutEnd = kCapacity;
        for (unsigned cycle = 0; cycle < 6; ++cycle)
        {
            Noted::built.clear();
            Pool pool;
            ASSERT_EQ(1, shelf.InitPool(pool, kCapacity));
            if (pStorage)
            {
                EXPECT_EQ(pStorage, pool.GetData()) << "the kept memory is taken";
                EXPECT_EQ(Ascending(nHandedOutEnd), Indices(pool, Noted::built)) << "cycle " << cycle;
            }
            pStorage = pool.GetData();
            EXPECT_EQ(std::vector<PoolRange>{PoolRange(0, kCapacity)}, FreeRuns(pool));
            EXPECT_EQ(nullptr, pool.GetUsedRuns());
            EXPECT_EQ(0, pool.GetUsedCount());
            for (int i = 0; i < kCapacity; ++i)
                ASSERT_EQ(5, pool.GetData()[i].value) << "record " << i << " cycle " << cycle;

            Pool fresh;
            ASSERT_EQ(1, fresh.Init(kCapacity, 1));
            std::vector<int> expected;
            std::vector<int> results;
            Play(fresh, 17u + cycle, expected);
            nHandedOutEnd = Play(pool, 17u + cycle, results);
            ASSERT_EQ(expected, results) << "cycle " << cycle;
            EXPECT_EQ(FreeRuns(fresh), FreeRuns(pool));
            EXPECT_EQ(UsedRuns(fresh), UsedRuns(pool));

            Noted::destroyed.clear();
            shelf.Keep(pool);
            EXPECT_FALSE(pool.IsInitialised());
            EXPECT_EQ(kCapacity, shelf.GetKeptCapacity());
            std::vector<int> destroyed;
            for (const Noted* p : Noted::destroyed)
                destroyed.push_back(static_cast<int>(p - pStorage));
            EXPECT_EQ(Ascending(nHandedOutEnd), destroyed) << "cycle " << cycle;
        }
    }
}

// Storage of another size stays on the shelf and a new pool is made; a later pool replaces what the
// shelf held. Every record built is destroyed once, the last ones with the shelf.
TEST(BlockPoolShelf, OnlyStorageOfTheSizeAskedForIsTakenAndEveryRecordIsDestroyedOnce)
{
    Noted::built.clear();
    Noted::destroyed.clear();
    {
        Shelf shelf;
        Pool small;
        ASSERT_EQ(1, shelf.InitPool(small, 8));
        small.Allocate(3);
        const Noted* pSmall = small.GetData();
        shelf.Keep(small);
        EXPECT_EQ(8, shelf.GetKeptCapacity());

        Pool large;
        ASSERT_EQ(1, shelf.InitPool(large, 32));
        EXPECT_NE(pSmall, large.GetData());
        EXPECT_EQ(8, shelf.GetKeptCapacity());
        shelf.Keep(large);
        EXPECT_EQ(32, shelf.GetKeptCapacity());

        // A pool of raw records is only released.
        Pool raw;
        ASSERT_EQ(1, raw.Init(4, 0));
        raw.Allocate(4);
        shelf.Keep(raw);
        EXPECT_FALSE(raw.IsInitialised());
        EXPECT_EQ(32, shelf.GetKeptCapacity());
    }
    EXPECT_EQ(8u + 32u, Noted::built.size());
    std::vector<const Noted*> built = Noted::built;
    std::vector<const Noted*> destroyed = Noted::destroyed;
    std::sort(built.begin(), built.end());
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(built, destroyed);
}
