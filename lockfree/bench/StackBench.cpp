// Stack throughput with pushing and popping threads, against boost::lockfree::stack and a
// std::mutex + std::vector baseline. Every value is checksummed.

#include "lockfree/LfStack.h"
#include "lockfree/bench/BenchHarness.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/stack.hpp>

#include <mutex>
#include <vector>

namespace
{

constexpr std::uint64_t kItemsPerProducer = 500'000;

class LockFreeStack
{
public:
    LockFreeStack()
    {
        lockfree::LF_ATTRIBUTES attributes{};
        attributes.cbSize = sizeof(attributes);
        attributes.nBlockSize = 256;
        lockfree::LfStackCreate(&attributes, &m_stack);
    }
    ~LockFreeStack() { lockfree::LfStackDestroy(m_stack); }
    LockFreeStack(const LockFreeStack&) = delete;
    LockFreeStack& operator=(const LockFreeStack&) = delete;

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
    boost::lockfree::stack<std::uint64_t> m_stack{1024};
};

class MutexVector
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
        value = m_values.back();
        m_values.pop_back();
        return true;
    }

private:
    std::mutex m_mutex;
    std::vector<std::uint64_t> m_values;
};

template <class Container> void Stack(benchmark::State& state)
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

BENCHMARK_TEMPLATE(Stack, LockFreeStack)->Name("LfStack")->Apply(Configurations);
BENCHMARK_TEMPLATE(Stack, BoostStack)->Name("boost")->Apply(Configurations);
BENCHMARK_TEMPLATE(Stack, MutexVector)->Name("mutex_vector")->Apply(Configurations);

int main(int argc, char** argv)
{
    return lockfree::bench::RunWithRatios(argc, argv, "LfStack", {"boost", "mutex_vector"});
}
