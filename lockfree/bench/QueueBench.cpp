// Queue throughput with producers and consumers, against moodycamel's ConcurrentQueue,
// boost::lockfree::queue and a std::mutex + std::deque baseline. Every value is checksummed.

#include "lockfree/LfQueue.h"
#include "lockfree/bench/BenchHarness.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/queue.hpp>
#include <concurrentqueue/concurrentqueue.h>

#include <deque>
#include <mutex>

namespace
{

constexpr std::uint64_t kItemsPerProducer = 1'000'000;

class LockFreeQueue
{
public:
    LockFreeQueue()
    {
        lockfree::LF_ATTRIBUTES attributes{};
        attributes.cbSize = sizeof(attributes);
        attributes.nBlockSize = 256;
        lockfree::LfQueueCreate(&attributes, &m_queue);
    }
    ~LockFreeQueue() { lockfree::LfQueueDestroy(m_queue); }
    LockFreeQueue(const LockFreeQueue&) = delete;
    LockFreeQueue& operator=(const LockFreeQueue&) = delete;

    bool Add(std::uint64_t value) { return lockfree::LfQueueAdd(m_queue, value) == lockfree::S_OK; }
    bool Take(std::uint64_t& value) { return lockfree::LfQueueRemove(m_queue, &value) == lockfree::S_OK; }

private:
    lockfree::LF_HANDLE m_queue = nullptr;
};

class Moodycamel
{
public:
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
    boost::lockfree::queue<std::uint64_t> m_queue{1024};
};

class MutexDeque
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
        value = m_values.front();
        m_values.pop_front();
        return true;
    }

private:
    std::mutex m_mutex;
    std::deque<std::uint64_t> m_values;
};

template <class Container> void Queue(benchmark::State& state)
{
    Container container;
    const auto threads = static_cast<int>(state.range(0));
    lockfree::bench::RunProducersConsumers(state, container, threads, threads, kItemsPerProducer);
}

void Configurations(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("producers_and_consumers")->Arg(1)->Arg(2)->Arg(4);
    benchmark->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

} // namespace

BENCHMARK_TEMPLATE(Queue, LockFreeQueue)->Name("LfQueue")->Apply(Configurations);
BENCHMARK_TEMPLATE(Queue, Moodycamel)->Name("moodycamel")->Apply(Configurations);
BENCHMARK_TEMPLATE(Queue, BoostQueue)->Name("boost")->Apply(Configurations);
BENCHMARK_TEMPLATE(Queue, MutexDeque)->Name("mutex_deque")->Apply(Configurations);

int main(int argc, char** argv)
{
    return lockfree::bench::RunWithRatios(argc, argv, "LfQueue", {"moodycamel", "boost", "mutex_deque"});
}
