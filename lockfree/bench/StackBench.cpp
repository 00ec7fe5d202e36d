// Stack throughput with pushing and popping threads, against boost::lockfree::stack and a
// std::mutex + std::vector baseline. Every value is checksummed.

#include "lockfree/LfStack.h"
#include "lockfree/bench/BenchHarness.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/stack.hpp>

#include <vector>

namespace
{

using lockfree::bench::ProducerConsumerCounts;
using lockfree::bench::ProducersConsumers;

constexpr std::uint64_t kItemsPerProducer = 500'000;

// The stack behind the same Add and Take pair as the other wrappers here. It owns its handle from
// constructor to destructor.
class LockFreeStack
{
public:
    LockFreeStack()
    {
        // Zeroed first, so the fields not set below stay at zero and no flag is on.
        lockfree::LF_ATTRIBUTES attributes{};
        attributes.cbSize = sizeof(attributes);
        attributes.nBlockSize = 256;
        lockfree::LfStackCreate(&attributes, &m_stack);
    }
    ~LockFreeStack() { lockfree::LfStackDestroy(m_stack); }
    // Two copies would hold one handle and both destructors would destroy it.
    LockFreeStack(const LockFreeStack&) = delete;
    LockFreeStack& operator=(const LockFreeStack&) = delete;

    // Success is S_OK alone; other results, whatever their cause, come back as false.
    bool Add(std::uint64_t value) { return lockfree::LfStackPush(m_stack, value) == lockfree::S_OK; }
    bool Take(std::uint64_t& value) { return lockfree::LfStackPop(m_stack, &value) == lockfree::S_OK; }

private:
    lockfree::LF_HANDLE m_stack = nullptr;
};

class BoostStack
{
public:
    bool Add(std::uint64_t value) { return m_stack.push(value); }
    bool Take(std::uint64_t& value) { return m_stack.pop(value); }

private:
    // Room for 1024 nodes is reserved at construction. The stack is not limited to that: push
    // allocates more nodes when the reserve runs out.
    boost::lockfree::stack<std::uint64_t> m_stack{1024};
};

using MutexVector =
    lockfree::bench::MutexGuarded<std::vector<std::uint64_t>, lockfree::bench::TakeOrder::Lifo>;

} // namespace

BENCHMARK_TEMPLATE(ProducersConsumers, LockFreeStack, kItemsPerProducer)
    ->Name("LfStack")
    ->Apply(ProducerConsumerCounts);
BENCHMARK_TEMPLATE(ProducersConsumers, BoostStack, kItemsPerProducer)
    ->Name("boost")
    ->Apply(ProducerConsumerCounts);
BENCHMARK_TEMPLATE(ProducersConsumers, MutexVector, kItemsPerProducer)
    ->Name("mutex_vector")
    ->Apply(ProducerConsumerCounts);

int main(int argc, char** argv)
{
    // The goals argument is left out here, so the call names the two rivals but sets no ratio to
    // reach.
    return lockfree::bench::RunWithRatios(argc, argv, "LfStack", {"boost", "mutex_vector"});
}
