/*
 * Checks a pool that hands out contiguous records and tracks them as lists of free and used runs.
 * The first tests state the expected runs by hand. The random test mirrors each operation in a
 * bitmap, then compares both run lists with the runs computed from that bitmap, so a wrong split
 * or merge shows up at the step that caused it. The last test counts live objects to pin down when
 * the pool constructs and destroys its records.
 */
#include "coreengine/Templates/BlockPool.h"
#include "coreengine/tests/Templates/BlockPoolRuns.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace
{
// Spans several bytes, so an address can fall inside a record without being its start;
// BadFreesChangeNothing depends on that.
struct Record
{
    int payload[6];
};

using Pool = CBlockPool<Record>;

// The pointer difference counts records, not bytes, and is defined only for a pointer into this
// pool's storage. A null from Allocate must be handled before calling.
int IndexOf(const Pool& pool, const Record* p)
{
    return static_cast<int>(p - pool.GetData());
}

// The maximal runs of equal bits, in order.
std::vector<PoolRange> RunsOf(const std::vector<bool>& used, bool value)
{
    std::vector<PoolRange> runs;
    const int n = static_cast<int>(used.size());
    // The header has no increment because i jumps to the end of each run. The inner loop always
    // passes i itself, so every round makes progress. For bits 1,1,0 and value true the result is
    // the single run {0, 2}.
    for (int i = 0; i < n;)
    {
        int j = i;
        while (j < n && used[j] == used[i])
            ++j;
        if (used[i] == value)
            runs.emplace_back(i, j - i);
        i = j;
    }
    return runs;
}

// Checks both lists against the model: sorted, maximal, covering exactly what the bitmap says, with
// the back links and first-record pointers in place.
void ExpectMatchesModel(const Pool& pool, const std::vector<bool>& used)
{
    // Comparing whole lists also proves that neighbours were merged: {0, 3} followed by {3, 2}
    // covers the same records as {0, 5} but fails here.
    ASSERT_EQ(RunsOf(used, false), FreeRuns(pool));
    ASSERT_EQ(RunsOf(used, true), UsedRuns(pool));
    int nUsed = 0;
    for (bool b : used)
        nUsed += b ? 1 : 0;
    ASSERT_EQ(nUsed, pool.GetUsedCount());
    const Pool::TPoolRun* pPrev = nullptr;
    // pPrev is updated before pRun moves on, so it trails by one node. It is null for the first
    // node, which means the head's back link must be null too.
    for (const Pool::TPoolRun* pRun = pool.GetFreeRuns(); pRun; pPrev = pRun, pRun = pRun->pNext)
    {
        ASSERT_EQ(pPrev, pRun->pPrev);
        ASSERT_EQ(pool.GetData() + pool.RunStart(pRun), pRun->pFirst);
    }
    pPrev = nullptr;
    for (const Pool::TPoolRun* pRun = pool.GetUsedRuns(); pRun; pPrev = pRun, pRun = pRun->pNext)
        ASSERT_EQ(pPrev, pRun->pPrev);
}

// First fit over the model: the start of the lowest free run that is long enough, or -1.
int ModelAllocate(std::vector<bool>& used, int n)
{
    for (const PoolRange& run : RunsOf(used, false))
    {
        // With free runs {1, 1} and {5, 5}, a request for 2 passes over the first and returns 5.
        if (run.second >= n)
        {
            for (int i = 0; i < n; ++i)
                used[run.first + i] = true;
            return run.first;
        }
    }
    return -1;
}
} // namespace

TEST(BlockPool, FirstFitAndSplittingAUsedRun)
{
    Pool pool;
    ASSERT_EQ(1, pool.Init(10, 0));
    EXPECT_EQ((std::vector<PoolRange>{{0, 10}}), FreeRuns(pool));
    Record* a = pool.Allocate(3);
    Record* b = pool.Allocate(2);
    EXPECT_EQ(0, IndexOf(pool, a));
    EXPECT_EQ(3, IndexOf(pool, b));
    // The two allocations touch, so the pool reports one used run and keeps no boundary between
    // them.
    EXPECT_EQ((std::vector<PoolRange>{{0, 5}}), UsedRuns(pool));
    EXPECT_EQ(5, pool.GetUsedCount());

    // Record 1 lies in the middle of {0, 5}, so the used run is cut into {0, 1} and {2, 3}.
    pool.Free(a + 1, 1);
    EXPECT_EQ((std::vector<PoolRange>{{0, 1}, {2, 3}}), UsedRuns(pool));
    EXPECT_EQ((std::vector<PoolRange>{{1, 1}, {5, 5}}), FreeRuns(pool));

    pool.Free(a, 1);
    // This range covers the last record of a and both records of b. It joins the free records
    // before it with {5, 5}, which leaves one run of 10.
    pool.Free(a + 2, 3);
    EXPECT_EQ((std::vector<PoolRange>{{0, 10}}), FreeRuns(pool));
    EXPECT_TRUE(UsedRuns(pool).empty());
    EXPECT_EQ(0, pool.GetUsedCount());
}

TEST(BlockPool, FreeingTheLastRecordOfAFullPool)
{
    Pool pool;
    pool.Init(8, 0);
    Record* all = pool.Allocate(8);
    ASSERT_NE(nullptr, all);
    EXPECT_EQ(nullptr, pool.Allocate(1));
    // The pool is full, so there is no free neighbour to extend and the free list has to start
    // again from empty.
    pool.Free(all + 7, 1);
    EXPECT_EQ((std::vector<PoolRange>{{7, 1}}), FreeRuns(pool));
    EXPECT_EQ((std::vector<PoolRange>{{0, 7}}), UsedRuns(pool));
    EXPECT_EQ(all + 7, pool.Allocate(1));
}

TEST(BlockPool, NoSingleRunLongEnoughMeansNull)
{
    Pool pool;
    pool.Init(10, 0);
    Record* p = pool.Allocate(10);
    pool.Free(p + 1, 2);
    pool.Free(p + 5, 3); // 5 records free in two runs
    EXPECT_EQ(nullptr, pool.Allocate(4));
    // First fit passes over the run of 2 at record 1 and takes the run of 3 at record 5.
    EXPECT_EQ(p + 5, pool.Allocate(3));
    // Records 1 and 2 are still free here, so these nulls come from the count and not from a lack
    // of room.
    EXPECT_EQ(nullptr, pool.Allocate(0));
    EXPECT_EQ(nullptr, pool.Allocate(-2));
    Pool empty;
    EXPECT_EQ(nullptr, empty.Allocate(1));
}

TEST(BlockPool, BadFreesChangeNothing)
{
    Pool pool;
    pool.Init(10, 0);
    Record* p = pool.Allocate(4);
    const auto usedBefore = UsedRuns(pool);
    const auto freeBefore = FreeRuns(pool);
    Record outside{};
    // Records 0 to 3 are used and 4 to 9 are free, so p + 2 with a count of 3 would reach into
    // free record 4. The const void* member lets one table hold both record pointers and the
    // misaligned address.
    const struct
    {
        const void* pointer;
        int count;
    } cases[] = {
        {reinterpret_cast<const char*>(p) + 1, 1}, // one byte past a record start
        {&outside, 1},                             // not in the storage
        {p + 10, 1},                               // one past the storage
        {p + 6, 1},                                // a free record
        {p + 2, 3},                                // runs past the end of the used run
        {p, 0},
        {p, -1},
        {nullptr, 1},
    };
    for (const auto& c : cases)
    {
        pool.Free(c.pointer, c.count);
        EXPECT_EQ(usedBefore, UsedRuns(pool));
        EXPECT_EQ(freeBefore, FreeRuns(pool));
        EXPECT_EQ(4, pool.GetUsedCount());
    }
}

// Frees pick any contiguous part of a used run, so they also cut across neighbouring allocations;
// every few steps a free that must be ignored is thrown in.
TEST(BlockPool, MatchesABitmapModelOverRandomRuns)
{
    constexpr int kCapacity = 64;
    // The fixed seed gives the same sequence on each run, so the round and step in a failure
    // message can be replayed.
    std::mt19937 random(20240611u);
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 40; ++round)
    {
        Pool pool;
        ASSERT_EQ(1, pool.Init(kCapacity, 0));
        std::vector<bool> used(kCapacity, false);
        for (int step = 0; step < 400; ++step)
        {
            const std::vector<PoolRange> usedRuns = RunsOf(used, true);
            const int kind = below(100);
            // An empty used list forces an allocation, which also keeps the free branch from
            // calling below(0) and dividing by zero.
            if (usedRuns.empty() || kind < 50)
            {
                const int n = 1 + (below(4) == 0 ? below(12) : below(3));
                Record* p = pool.Allocate(n);
                const int expected = ModelAllocate(used, n);
                // A null from the pool maps to -1, the model's answer when no run fits; in that
                // case the bitmap stays as it was.
                ASSERT_EQ(expected, p ? IndexOf(pool, p) : -1) << "round " << round << " step " << step;
            }
            else if (kind < 95)
            {
                const PoolRange run =
                    usedRuns[static_cast<std::size_t>(below(static_cast<int>(usedRuns.size())))];
                // For a run of length 6, offset 4 leaves a count of 1 or 2, so the range never
                // leaves the run.
                const int offset = below(run.second);
                const int count = 1 + below(run.second - offset);
                pool.Free(pool.GetData() + run.first + offset, count);
                for (int i = 0; i < count; ++i)
                    used[static_cast<std::size_t>(run.first + offset + i)] = false;
            }
            else
            {
                // A range that starts on a free record or runs past the end of its used run.
                const int start = below(kCapacity);
                // end stops at the first free record or at the capacity, and the count then
                // includes that position. If records 62 and 63 are used and start is 62, the count
                // is 3 and passes the end of the storage. The bitmap is left alone because the
                // pool must ignore the call.
                int end = start;
                while (end < kCapacity && used[static_cast<std::size_t>(end)])
                    ++end;
                pool.Free(pool.GetData() + start, end - start + 1);
            }
            ExpectMatchesModel(pool, used);
            // A failed ASSERT inside ExpectMatchesModel leaves only that helper, so the loops have
            // to be stopped here.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

namespace
{
// Copying is deleted because a default copy would not raise live, yet its destructor would lower
// it.
struct Counted
{
    static int live;
    Counted() { ++live; }
    ~Counted() { --live; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    int value = 5;
};
int Counted::live = 0;
} // namespace

TEST(BlockPool, ConstructingPoolKeepsEveryRecordBuilt)
{
    {
        CBlockPool<Counted> pool;
        ASSERT_EQ(1, pool.Init(16, 1));
        EXPECT_EQ(16, Counted::live);
        Counted* p = pool.Allocate(2);
        // The 5 comes from the member initialiser, which shows the record was constructed although
        // Allocate handed out plain storage.
        EXPECT_EQ(5, p->value);
        pool.Free(p, 2);
        EXPECT_EQ(16, Counted::live);
        pool.Reset(1); // rebuilding destroys the old records first
        EXPECT_EQ(16, Counted::live);
        pool.Reset(0);
        EXPECT_EQ(0, Counted::live);
        pool.Reset(1);
        // Init on a pool in use has to destroy the 16 old records first; otherwise live would read
        // 20.
        ASSERT_EQ(1, pool.Init(4, 1));
        EXPECT_EQ(4, Counted::live);
    }
    EXPECT_EQ(0, Counted::live);

    CBlockPool<Counted> raw;
    // With 0 as the second argument no constructor runs, so live stays at 0.
    raw.Init(4, 0);
    EXPECT_EQ(0, Counted::live);
    raw.Release();
    EXPECT_FALSE(raw.IsInitialised());
    EXPECT_EQ(0, raw.GetCapacity());
}
