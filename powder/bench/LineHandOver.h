#pragma once

#include <vector>

// How long a cache line written on one processor takes to reach another, for each pair of the processors
// this process may run on (one way, in nanoseconds, from a line bounced between two pinned threads).
// Processors that share a cache hand a line over in well under 100 ns; on a machine whose processors
// sit apart (different dies, or a virtual machine spread over them) it takes several times that, and
// every record that a stage of the pool writes on one processor and the next stage reads on another
// pays it.
struct TLineHandOver
{
    int nFirst;
    int nSecond;
    double fNanoseconds;
};

std::vector<TLineHandOver> MeasureLineHandOvers();

// One line for the benchmark's report: every pair for up to four processors, else the fastest, the
// median and the slowest pair.
void PrintLineHandOvers(const std::vector<TLineHandOver>& handOvers);
