// Hash-table throughput: each thread inserts a batch of its own keys and removes them again by
// key, against std::unordered_multimap guarded by a std::shared_mutex. The values removed are
// checksummed against the values inserted.

#include "lockfree/LfHashTable.h"
#include "lockfree/bench/BenchHarness.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace
{

constexpr std::uint32_t kBatch = 64;
constexpr std::uint32_t kRoundsPerThread = 4000;

class LockFreeTable
{
public:
    LockFreeTable()
    {
        // Zeroed attributes mean no waiting, no node limit and the default allocator; cbSize has
        // to be set, and 256 is the largest block size the library keeps.
        lockfree::LF_ATTRIBUTES attributes{};
        attributes.cbSize = sizeof(attributes);
        attributes.nBlockSize = 256;
        lockfree::LfHashTableCreate(&attributes, nullptr, 4096, &m_table);
    }
    ~LockFreeTable() { lockfree::LfHashTableDestroy(m_table); }
    LockFreeTable(const LockFreeTable&) = delete;
    LockFreeTable& operator=(const LockFreeTable&) = delete;

    bool Insert(std::uint32_t key, std::uint64_t value)
    {
        return lockfree::LfHashTableInsert(m_table, key, value) == lockfree::S_OK;
    }
    bool Remove(std::uint32_t key, std::uint64_t& value)
    {
        return lockfree::LfHashTableRemoveKey(m_table, key, &value) == lockfree::S_OK;
    }

private:
    lockfree::LF_HANDLE m_table = nullptr;
};

class SharedMutexMap
{
public:
    bool Insert(std::uint32_t key, std::uint64_t value)
    {
        std::unique_lock lock(m_mutex);
        m_map.emplace(key, value);
        return true;
    }
    // Both operations change the map, so both take the lock exclusively.
    bool Remove(std::uint32_t key, std::uint64_t& value)
    {
        std::unique_lock lock(m_mutex);
        // Erasing through the iterator takes out one pair; erasing by key would drop every pair
        // that shares it.
        const auto found = m_map.find(key);
        if (found == m_map.end())
        {
            return false;
        }
        value = found->second;
        m_map.erase(found);
        return true;
    }

private:
    std::shared_mutex m_mutex;
    std::unordered_multimap<std::uint32_t, std::uint64_t> m_map;
};

// Each iteration builds a fresh table and starts its own threads, so set-up, thread start and
// tear-down all count towards the measured time. Table needs only Insert and Remove with the
// signatures above.
template <class Table> void InsertRemove(benchmark::State& state)
{
    const auto threadCount = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state)
    {
        Table table;
        std::atomic<std::uint64_t> removedSum{0};
        std::atomic<std::uint64_t> insertedSum{0};
        std::vector<std::thread> threads;
        for (std::uint32_t t = 0; t < threadCount; ++t)
        {
            threads.emplace_back(
                [&, t]
                {
                    std::uint64_t inserted = 0;
                    std::uint64_t removed = 0;
                    for (std::uint32_t round = 0; round < kRoundsPerThread; ++round)
                    {
                        // The thread number sits above bit 23 and the rest stays at or below 96 *
                        // 64 + 63 = 6207, so threads never share a key. Thread 1 in round 100
                        // starts at 16777216 + 3 * 64 = 16777408. Keys come round again after 97
                        // rounds, when their earlier pairs have had their removal.
                        const std::uint32_t base = (t << 24) + (round % 97) * kBatch;
                        for (std::uint32_t i = 0; i < kBatch; ++i)
                        {
                            // Values run from 1 to 256000 within a thread; round 1 starts at 65.
                            // Starting at 1 rather than 0 matters, because losing a pair of value
                            // 0 would not change the sum.
                            const std::uint64_t value = std::uint64_t{round} * kBatch + i + 1;
                            while (!table.Insert(base + i, value))
                            {
                            }
                            inserted += value;
                        }
                        for (std::uint32_t i = 0; i < kBatch; ++i)
                        {
                            std::uint64_t value = 0;
                            // A failed remove is not retried; its value stays out of the removed
                            // sum and shows up as a mismatch after the join.
                            if (table.Remove(base + i, value))
                            {
                                removed += value;
                            }
                        }
                    }
                    // Sums are kept in locals and published once per thread, so the shared
                    // counters add no contention to the loop being measured.
                    insertedSum.fetch_add(inserted);
                    removedSum.fetch_add(removed);
                });
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        if (insertedSum.load() != removedSum.load())
        {
            state.SkipWithError("checksum mismatch: a pair was lost or duplicated");
            break;
        }
    }
    // One item is an insert and its remove.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * threadCount * kRoundsPerThread *
                            kBatch);
}

void Configurations(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("threads")->Arg(1)->Arg(2)->Arg(4);
    // Wall-clock time is needed because the benchmark's own thread mostly sits in join while the
    // workers run.
    benchmark->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

} // namespace

// The text before the first slash of these names is what the reporter looks up, so they must match
// the strings passed in main exactly.
BENCHMARK_TEMPLATE(InsertRemove, LockFreeTable)->Name("LfHashTable")->Apply(Configurations);
BENCHMARK_TEMPLATE(InsertRemove, SharedMutexMap)->Name("shared_mutex_map")->Apply(Configurations);

int main(int argc, char** argv)
{
    return lockfree::bench::RunWithRatios(argc, argv, "LfHashTable", {"shared_mutex_map"});
}
