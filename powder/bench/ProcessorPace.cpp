#include "powder/bench/ProcessorPace.h"

#include "powder/bench/BenchProcessors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// Rounds over the block per timing: about a millisecond and a half on a current processor.
constexpr int kRounds = 1500;
constexpr int kBlockFloats = 1024;
// ... and a walk through a ring of places in a random order, each read waiting for the one before: the
// ring is larger than a processor's own caches, as the physics' records are, so a neighbour that fills
// the shared cache or the memory bus slows it.
constexpr std::size_t kRingPlaces = std::size_t{1} << 19;
constexpr int kRingSteps = 20000;
// Timings per figure, of which the median counts: a preemption spoils one timing, a processor that is
// slow for the whole run all of them.
constexpr int kTimings = 7;
constexpr int kListedProcessors = 8;

// A ring of kRingPlaces places, each holding the next one's index, in a fixed pseudo-random order.
const std::vector<std::uint32_t>& Ring()
{
    static const std::vector<std::uint32_t> ring = []
    {
        std::vector<std::uint32_t> order(kRingPlaces);
        for (std::size_t i = 0; i < kRingPlaces; ++i)
            order[i] = static_cast<std::uint32_t>(i);
        std::uint64_t qwState = 0x9E3779B97F4A7C15ull;
        for (std::size_t i = kRingPlaces - 1; i > 0; --i)
        {
            qwState = qwState * 6364136223846793005ull + 1442695040888963407ull;
            std::swap(order[i], order[(qwState >> 33) % (i + 1)]);
        }
        std::vector<std::uint32_t> next(kRingPlaces);
        for (std::size_t i = 0; i < kRingPlaces; ++i)
            next[order[i]] = order[(i + 1) % kRingPlaces];
        return next;
    }();
    return ring;
}

// The work: eight independent chains of multiplies and adds through a block in the first-level cache,
// then the walk through the ring.
double TimeWorkOnce()
{
    const std::vector<std::uint32_t>& ring = Ring();
    alignas(64) float afBlock[kBlockFloats];
    for (int i = 0; i < kBlockFloats; ++i)
        afBlock[i] = 1.0f + static_cast<float>(i % 7) * 0.001f;
    float afSum[8] = {};
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r)
    {
        for (int i = 0; i < kBlockFloats; i += 8)
        {
            for (int k = 0; k < 8; ++k)
                afSum[k] = afSum[k] * 0.999f + afBlock[i + k];
        }
    }
    std::uint32_t nPlace = 0;
    for (int i = 0; i < kRingSteps; ++i)
        nPlace = ring[nPlace];
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    // The results are written out so that the work cannot be left out.
    static std::atomic<float> fSink{0.0f};
    fSink.store(afSum[0] + afSum[3] + afSum[7] + static_cast<float>(nPlace), std::memory_order_relaxed);
    return elapsed.count();
}

double MedianTime()
{
    double afTimes[kTimings];
    for (double& f : afTimes)
        f = TimeWorkOnce();
    std::sort(afTimes, afTimes + kTimings);
    return afTimes[kTimings / 2];
}

// Microseconds on the processor, or a negative figure when the thread cannot be pinned to it.
double TimeOn(int nProcessor)
{
    double fTime = -1.0;
    std::thread thread(
        [&]
        {
            if (PinThreadTo(pthread_self(), nProcessor))
                fTime = MedianTime();
        });
    thread.join();
    return fTime;
}

// Every processor at once, each thread pinned to its own; all start together.
std::vector<double> TimeTogether(const std::vector<int>& processors)
{
    std::vector<double> times(processors.size(), -1.0);
    std::atomic<std::size_t> nReady{0};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < processors.size(); ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                const bool bPinned = PinThreadTo(pthread_self(), processors[i]);
                nReady.fetch_add(1);
                while (nReady.load() < processors.size())
                {
                }
                if (bPinned)
                    times[i] = MedianTime();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    return times;
}

} // namespace

std::vector<TProcessorPace> MeasureProcessorPaces()
{
    const std::vector<int> processors = AllowedProcessors();
    // Built once, before anything is timed.
    static_cast<void>(Ring());
    std::vector<double> alone;
    for (int nProcessor : processors)
        alone.push_back(TimeOn(nProcessor));
    const std::vector<double> together = TimeTogether(processors);
    double fFastest = 0.0;
    for (double f : alone)
    {
        if (f > 0.0 && (fFastest == 0.0 || f < fFastest))
            fFastest = f;
    }
    std::vector<TProcessorPace> paces;
    for (std::size_t i = 0; i < processors.size(); ++i)
    {
        if (alone[i] > 0.0 && together[i] > 0.0)
            paces.push_back({processors[i], fFastest / alone[i], fFastest / together[i]});
    }
    return paces;
}

void PrintProcessorPaces(const std::vector<TProcessorPace>& paces)
{
    if (paces.empty())
        return;
    std::printf("Pace of the processors this run may use (the same work, alone / all at once, against the "
                "fastest alone):");
    if (paces.size() <= static_cast<std::size_t>(kListedProcessors))
    {
        for (const TProcessorPace& pace : paces)
            std::printf("%s cpu%d %.2f / %.2f", &pace == &paces.front() ? "" : ",", pace.nProcessor,
                        pace.fAlone, pace.fTogether);
    }
    else
    {
        std::vector<double> alone;
        std::vector<double> together;
        for (const TProcessorPace& pace : paces)
        {
            alone.push_back(pace.fAlone);
            together.push_back(pace.fTogether);
        }
        std::sort(alone.begin(), alone.end());
        std::sort(together.begin(), together.end());
        std::printf(" slowest %.2f / %.2f, median %.2f / %.2f (%zu processors)", alone.front(),
                    together.front(), alone[alone.size() / 2], together[together.size() / 2], paces.size());
    }
    std::printf(". A quiet machine gives about 1 everywhere; the pooled rows lose in proportion to a slow "
                "processor, the serial row to a slow one where it ran.\n");
}
