/*
 * Times how long a written value takes to travel between two threads, each pinned to its own
 * processor, and prints the results. The measuring function tries each unordered pair of allowed
 * processors in turn and drops pairs that could not be pinned. For each pair a helper thread
 * answers the calling thread through one shared atomic, and both spin rather than sleep. The
 * printing function only formats the finished list.
 */
#include "powder/bench/LineHandOver.h"

#include "powder/bench/BenchProcessors.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{

constexpr int kWarmUpTrips = 200;
constexpr int kTrips = 4000;
// Pairs listed one by one up to this many processors.
constexpr int kListedProcessors = 4;

// One way, in nanoseconds; negative when the threads could not be pinned (two threads sharing a
// processor would take turns through the scheduler, and the figure would mean nothing).
double BounceBetween(int nFirst, int nSecond)
{
    // Aligned to 64 bytes so that the flags below stay off the bounced line and their traffic does
    // not disturb it.
    struct alignas(64) TLine
    {
        std::atomic<int> nValue{0};
    };
    TLine line;
    std::atomic<bool> bPinned{true};
    std::atomic<bool> bReady{false};
    // Set when this thread could not be pinned: the other one stops waiting for trips.
    std::atomic<bool> bStop{false};
    std::thread other(
        [&]
        {
            bPinned.store(PinThreadTo(pthread_self(), nSecond));
            bReady.store(true, std::memory_order_release);
            if (!bPinned.load())
                return;
            // Odd values come from the caller and even ones are the answers: trip 0 is 1 then 2,
            // trip 1 is 3 then 4. No value repeats, so a stale one cannot pass for the next turn.
            for (int i = 0; i < kWarmUpTrips + kTrips; ++i)
            {
                while (line.nValue.load(std::memory_order_acquire) != 2 * i + 1)
                {
                    if (bStop.load(std::memory_order_acquire))
                        return;
                }
                line.nValue.store(2 * i + 2, std::memory_order_release);
            }
        });
    const pthread_t self = pthread_self();
    cpu_set_t saved;
    // The caller's own affinity is saved because pinning would otherwise outlast the measurement.
    const bool bSaved = pthread_getaffinity_np(self, sizeof(saved), &saved) == 0;
    const bool bPinnedHere = PinThreadTo(self, nFirst);
    while (!bReady.load(std::memory_order_acquire))
    {
    }
    double fNanoseconds = -1.0;
    if (bPinned.load() && bPinnedHere)
    {
        auto trip = [&](int i)
        {
            line.nValue.store(2 * i + 1, std::memory_order_release);
            while (line.nValue.load(std::memory_order_acquire) != 2 * i + 2)
            {
            }
        };
        for (int i = 0; i < kWarmUpTrips; ++i)
            trip(i);
        const auto start = std::chrono::steady_clock::now();
        for (int i = kWarmUpTrips; i < kWarmUpTrips + kTrips; ++i)
            trip(i);
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        // Each trip crosses twice, so 4000 trips taking 1,600,000 ns give 200 ns one way.
        fNanoseconds = elapsed.count() / (2.0 * kTrips);
    }
    else
    {
        // If only the helper was pinned, it is spinning on trip 0, and without this flag the join
        // below would never return.
        bStop.store(true, std::memory_order_release);
    }
    other.join();
    if (bSaved)
        pthread_setaffinity_np(self, sizeof(saved), &saved);
    return fNanoseconds;
}

} // namespace

std::vector<TLineHandOver> MeasureLineHandOvers()
{
    std::vector<TLineHandOver> handOvers;
    const std::vector<int> processors = AllowedProcessors();
    for (std::size_t a = 0; a < processors.size(); ++a)
    {
        for (std::size_t b = a + 1; b < processors.size(); ++b)
        {
            const double f = BounceBetween(processors[a], processors[b]);
            if (f >= 0.0)
                handOvers.push_back({processors[a], processors[b], f});
        }
    }
    return handOvers;
}

void PrintLineHandOvers(const std::vector<TLineHandOver>& handOvers)
{
    if (handOvers.empty())
        return;
    std::printf("Cache-line hand-over between the processors this run may use, one way:");
    // n processors give n(n-1)/2 pairs.
    if (handOvers.size() <= static_cast<std::size_t>(kListedProcessors * (kListedProcessors - 1) / 2))
    {
        // The choice goes by measured pairs: four processors give at most 6, listed here, while
        // five give up to 10, summarised below.
        for (const TLineHandOver& h : handOvers)
            std::printf("%s cpu%d-cpu%d %.0f ns", &h == &handOvers.front() ? "" : ",", h.nFirst, h.nSecond,
                        h.fNanoseconds);
    }
    else
    {
        std::vector<double> values;
        for (const TLineHandOver& h : handOvers)
            values.push_back(h.fNanoseconds);
        std::sort(values.begin(), values.end());
        // With an even count the median is the upper middle value: index 5 of 10.
        std::printf(" fastest pair %.0f ns, median %.0f ns, slowest %.0f ns (%zu pairs)", values.front(),
                    values[values.size() / 2], values.back(), values.size());
    }
    std::printf(". Processors that share a cache take well under 100 ns; the pool's stages pass the balls' "
                "records from one processor to another, so the pooled figures depend on it.\n");
}
