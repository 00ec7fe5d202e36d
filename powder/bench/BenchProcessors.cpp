#include "powder/bench/BenchProcessors.h"

#include <sched.h>

namespace
{

std::vector<int> ReadAffinity()
{
    std::vector<int> processors;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return processors;
    for (int i = 0; i < CPU_SETSIZE; ++i)
    {
        if (CPU_ISSET(i, &set))
            processors.push_back(i);
    }
    return processors;
}

// Read before main: the benchmarks pin their calling thread later, and a thread asks for its own mask.
const std::vector<int> gProcessorsAtStart = ReadAffinity();

} // namespace

std::vector<int> AllowedProcessors()
{
    return gProcessorsAtStart;
}

bool PinThreadTo(pthread_t thread, int nProcessor)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(nProcessor, &set);
    return pthread_setaffinity_np(thread, sizeof(set), &set) == 0;
}
