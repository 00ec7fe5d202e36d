#pragma once

#include <vector>

// How fast each processor this process may run on does one fixed piece of work (floating-point
// arithmetic over a block that stays in the first-level cache, and a chain of reads through two
// megabytes), timed on it alone and then with every allowed processor doing the same at once, against
// the fastest of them alone. On a quiet machine every figure is close to 1. A virtual machine's processors
// are threads of its host: one that shares its core with other work runs slower, alone or together, and by
// how much changes from minute to minute; two that share one core slow each other down only together. The
// serial rows of a benchmark ran on one of these processors and the pooled rows on all of them, so their
// ratios move with these figures.
struct TProcessorPace
{
    int nProcessor;
    double fAlone;
    double fTogether;
};

std::vector<TProcessorPace> MeasureProcessorPaces();

// One line for the benchmark's report: every processor up to eight, else the slowest and the median.
void PrintProcessorPaces(const std::vector<TProcessorPace>& paces);
