// Queue throughput with producers and consumers, against moodycamel's ConcurrentQueue,
// boost::lockfree::queue and a std::mutex + std::deque baseline. Every value is checksummed; threads
// are pinned, and the containers' repetitions interleaved (BenchHarness.h).

#include "lockfree/LfQueue.h"
#include "lockfree/bench/BenchHarness.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/queue.hpp>
#include <concurrentqueue/concurrentqueue.h>

#include <deque>

namespace
{

using lockfree::bench::ProducerConsumerCounts;
using lockfree::bench::ProducersConsumers;

constexpr std::uint64_t kItemsPerProducer = 1'000'000;

// Reduces the handle API to the Add and Take pair that the other wrappers also offer, so one
// benchmark template can drive each of them.
class LockFreeQueue
{
public:
    LockFreeQueue()
    {
        // The empty braces zero the attributes, so no flag is set and just the size and the block
        // size differ from zero.
        lockfree::LF_ATTRIBUTES attributes{};
        attributes.cbSize = sizeof(attributes);
        attributes.nBlockSize = 256;
        lockfree::LfQueueCreate(&attributes, &m_queue);
    }
    ~LockFreeQueue() { lockfree::LfQueueDestroy(m_queue); }
    // The destructor destroys the handle, so a copy would destroy the same queue a second time.
    LockFreeQueue(const LockFreeQueue&) = delete;
    LockFreeQueue& operator=(const LockFreeQueue&) = delete;

    // Each result other than S_OK becomes false, so the caller cannot tell a full queue from a
    // refused handle.
    bool Add(std::uint64_t value) { return lockfree::LfQueueAdd(m_queue, value) == lockfree::S_OK; }
    bool Take(std::uint64_t& value) { return lockfree::LfQueueRemove(m_queue, &value) == lockfree::S_OK; }

private:
    lockfree::LF_HANDLE m_queue = nullptr;
};

class Moodycamel
{
public:
    // No producer or consumer tokens are passed, so this measures the container's
    // implicit-producer path. A false from try_dequeue means the queue looked empty at that
    // moment.
    bool Add(std::uint64_t value) { return m_queue.enqueue(value); }
    bool Take(std::uint64_t& value) { return m_queue.try_dequeue(value); }

private:
    moodycamel::ConcurrentQueue<std::uint64_t> m_queue;
};

class BoostQueue
{
public:
    bool Add(std::uint64_t value) { return m_queue.push(value); }
    bool Take(std::uint64_t& value) { return m_queue.pop(value); }

private:
    // 1024 is the number of nodes allocated up front, not a bound: push takes further nodes from
    // the heap once those are used up.
    boost::lockfree::queue<std::uint64_t> m_queue{1024};
};

using MutexDeque = lockfree::bench::MutexGuarded<std::deque<std::uint64_t>, lockfree::bench::TakeOrder::Fifo>;

} // namespace

// The name replaces the template's own in the results. main passes the same strings, so a name
// changed here must be changed there too.
BENCHMARK_TEMPLATE(ProducersConsumers, LockFreeQueue, kItemsPerProducer)
    ->Name("LfQueue")
    ->Apply(ProducerConsumerCounts);
BENCHMARK_TEMPLATE(ProducersConsumers, Moodycamel, kItemsPerProducer)
    ->Name("moodycamel")
    ->Apply(ProducerConsumerCounts);
BENCHMARK_TEMPLATE(ProducersConsumers, BoostQueue, kItemsPerProducer)
    ->Name("boost")
    ->Apply(ProducerConsumerCounts);
BENCHMARK_TEMPLATE(ProducersConsumers, MutexDeque, kItemsPerProducer)
    ->Name("mutex_deque")
    ->Apply(ProducerConsumerCounts);

int main(int argc, char** argv)
{
    // With one producer and one consumer the queue keeps its lead; under contention it holds its own.
    const std::vector<lockfree::bench::RatioGoal> goals = {
        {"consumers:1/", "moodycamel", 1.0},  {"consumers:2/", "moodycamel", 0.8},
        {"consumers:4/", "moodycamel", 0.8},  {"consumers:2/", "mutex_deque", 1.0},
        {"consumers:4/", "mutex_deque", 1.0},
    };
    // boost is listed as a rival but has no goal. The slash in a goal's first string ends the
    // number, so "consumers:1/" does not also occur in a name holding "consumers:16/".
    return lockfree::bench::RunWithRatios(argc, argv, "LfQueue", {"moodycamel", "boost", "mutex_deque"},
                                          goals);
}
