#pragma once

// Producers and consumers hammering one container: every value must come out exactly once.
// Producer p adds the values p * perProducer + 1 ... (p + 1) * perProducer; an add that is refused
// for lack of room is retried. Consumers run until every value has been taken.

#include "lockfree/LfTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace lockfree::testing
{

struct StressConfig
{
    int producers = 2;
    int consumers = 2;
    int perProducer = 10000;
    // For FIFO containers: each consumer sees one producer's values in increasing order.
    bool checkPerProducerOrder = false;
};

// `add(value)` returns true once the value is in; `take(value&)` returns true when it took one.
template <class Add, class Take> void RunExactlyOnce(const StressConfig& config, Add add, Take take)
{
    const std::uint64_t total = static_cast<std::uint64_t>(config.producers) * config.perProducer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::atomic<std::uint64_t> taken{0};
    std::atomic<bool> timedOut{false};
    std::vector<std::vector<LfValue>> seen(config.consumers);
    std::vector<std::thread> threads;
    for (int p = 0; p < config.producers; ++p)
    {
        threads.emplace_back(
            [&, p]
            {
                const LfValue first = static_cast<LfValue>(p) * config.perProducer + 1;
                for (int i = 0; i < config.perProducer && !timedOut.load(); ++i)
                {
                    while (!add(first + i) && !timedOut.load())
                    {
                        std::this_thread::yield();
                    }
                }
            });
    }
    for (int c = 0; c < config.consumers; ++c)
    {
        threads.emplace_back(
            [&, c]
            {
                LfValue value = 0;
                while (taken.load() < total)
                {
                    if (take(value))
                    {
                        seen[c].push_back(value);
                        taken.fetch_add(1);
                    }
                    else if (std::chrono::steady_clock::now() > deadline)
                    {
                        timedOut.store(true);
                        return;
                    }
                    else
                    {
                        std::this_thread::yield();
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    ASSERT_FALSE(timedOut.load()) << "only " << taken.load() << " of " << total << " values came out";

    std::vector<std::uint8_t> count(total + 1, 0);
    for (const auto& values : seen)
    {
        std::vector<LfValue> lastOf(config.producers, 0);
        for (LfValue value : values)
        {
            ASSERT_GE(value, 1u);
            ASSERT_LE(value, total);
            ASSERT_EQ(count[value]++, 0) << "value " << value << " came out twice";
            if (config.checkPerProducerOrder)
            {
                const auto producer = static_cast<std::size_t>((value - 1) / config.perProducer);
                ASSERT_GT(value, lastOf[producer]) << "values of one producer overtook each other";
                lastOf[producer] = value;
            }
        }
    }
}

} // namespace lockfree::testing
