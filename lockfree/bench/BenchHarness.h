#pragma once

// Shared pieces of the lock-free benchmarks: a producers-and-consumers run with a checksum of every
// value, and a reporter that prints each result as a ratio against the comparison containers.

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lockfree::bench
{

// Pins the calling thread to one logical processor (thread t of a run to processor t, wrapping), so
// that a run measures the container and not the scheduler moving its threads about.
inline void PinToProcessor(int thread)
{
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(static_cast<unsigned>(thread) % processors, &set);
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

// Runs `producers` threads adding itemsPerProducer values each and `consumers` threads taking
// them; fails the benchmark when the sum of the values taken differs from the sum added.
// Container: `bool Add(std::uint64_t)` and `bool Take(std::uint64_t&)`, both non-blocking.
template <class Container>
void RunProducersConsumers(benchmark::State& state, Container& container, int producers, int consumers,
                           std::uint64_t itemsPerProducer)
{
    const std::uint64_t total = itemsPerProducer * static_cast<std::uint64_t>(producers);
    const std::uint64_t expectedSum = total * (total + 1) / 2;
    for (auto _ : state)
    {
        std::atomic<std::uint64_t> taken{0};
        std::atomic<std::uint64_t> sum{0};
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p)
        {
            threads.emplace_back(
                [&, p]
                {
                    PinToProcessor(p);
                    ready.fetch_add(1);
                    while (!go.load(std::memory_order_acquire))
                    {
                    }
                    // Producer p adds every producers-th value, so all values 1..total appear once.
                    for (std::uint64_t value = p + 1; value <= total; value += producers)
                    {
                        while (!container.Add(value))
                        {
                        }
                    }
                });
        }
        for (int c = 0; c < consumers; ++c)
        {
            threads.emplace_back(
                [&, c]
                {
                    PinToProcessor(producers + c);
                    ready.fetch_add(1);
                    while (!go.load(std::memory_order_acquire))
                    {
                    }
                    std::uint64_t localSum = 0;
                    std::uint64_t localCount = 0;
                    std::uint64_t value = 0;
                    while (taken.load(std::memory_order_relaxed) < total)
                    {
                        if (container.Take(value))
                        {
                            localSum += value;
                            ++localCount;
                            if ((localCount & 255) == 0)
                            {
                                taken.fetch_add(256, std::memory_order_relaxed);
                                localCount = 0;
                            }
                        }
                        else if (localCount != 0)
                        {
                            taken.fetch_add(localCount, std::memory_order_relaxed);
                            localCount = 0;
                        }
                    }
                    taken.fetch_add(localCount, std::memory_order_relaxed);
                    sum.fetch_add(localSum);
                });
        }
        while (ready.load() != producers + consumers)
        {
        }
        go.store(true, std::memory_order_release);
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        if (sum.load() != expectedSum)
        {
            state.SkipWithError("checksum mismatch: a value was lost or duplicated");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

// The same run with `threads` producers and as many consumers, threads from the benchmark's argument.
template <class Container, std::uint64_t kItemsPerProducer> void ProducersConsumers(benchmark::State& state)
{
    Container container;
    const auto threads = static_cast<int>(state.range(0));
    RunProducersConsumers(state, container, threads, threads, kItemsPerProducer);
}

// 1, 2 and 4 producers and consumers each, timed by the wall clock.
inline void ProducerConsumerCounts(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("producers_and_consumers")->Arg(1)->Arg(2)->Arg(4);
    benchmark->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

enum class TakeOrder
{
    Fifo,
    Lifo
};

// A standard sequence behind one mutex: the baseline a lock-free container has to beat.
template <class Values, TakeOrder kOrder> class MutexGuarded
{
public:
    bool Add(std::uint64_t value)
    {
        std::lock_guard lock(m_mutex);
        m_values.push_back(value);
        return true;
    }
    bool Take(std::uint64_t& value)
    {
        std::lock_guard lock(m_mutex);
        if (m_values.empty())
        {
            return false;
        }
        if constexpr (kOrder == TakeOrder::Fifo)
        {
            value = m_values.front();
            m_values.pop_front();
        }
        else
        {
            value = m_values.back();
            m_values.pop_back();
        }
        return true;
    }

private:
    std::mutex m_mutex;
    Values m_values;
};

// A speed goal: at the benchmark suffix containing `where`, the subject's items per second are at least
// `ratio` times the baseline's.
struct RatioGoal
{
    std::string where;
    std::string baseline;
    double ratio;
};

// Prints, after the usual table, each benchmark's items per second as a ratio against the
// benchmark of the same family suffix whose name starts with each given baseline prefix, and then
// each goal beside the measured ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter(std::string subject, std::vector<std::string> baselines, std::vector<RatioGoal> goals = {})
        : m_subject(std::move(subject)), m_baselines(std::move(baselines)), m_goals(std::move(goals))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::string m_subject;
    std::vector<std::string> m_baselines;
    std::vector<RatioGoal> m_goals;
    std::map<std::string, std::map<std::string, double>> m_rates; // suffix -> prefix -> items/s
};

// Runs the registered benchmarks with a RatioReporter. Unless the command line says otherwise, every
// configuration runs 5 times with the containers' runs interleaved at random, and the ratios compare
// medians: on a machine shared with other work, load that comes and goes then falls on every
// container alike.
int RunWithRatios(int argc, char** argv, const std::string& subject,
                  const std::vector<std::string>& baselines, const std::vector<RatioGoal>& goals = {});

} // namespace lockfree::bench
