#include "coreengine/ThreadWork/ProcessorCount.h"

#include <bit>
#include <sched.h>
#include <thread>

uint32_t GetLogicalProcessorCount()
{
    // The affinity mask honours restrictions placed on the process (containers, taskset), which
    // the machine-wide count does not.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<uint32_t>(count);
    }
    return std::thread::hardware_concurrency();
}

uint32_t CountSetBits(uint32_t word)
{
    return static_cast<uint32_t>(std::popcount(word));
}

uint32_t WorkerCountForProcessors(uint32_t processors)
{
    return processors > 1 ? processors - 1 : processors;
}
