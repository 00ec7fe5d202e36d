#pragma once

#include <cstdint>

// Number of logical processors this process may run on (0 when the system cannot tell).
uint32_t GetLogicalProcessorCount();

// Number of 1 bits in a word.
uint32_t CountSetBits(uint32_t word);

// Worker threads for a machine of `processors` logical processors: one stays with the main thread,
// but a single-processor machine still gets one worker.
uint32_t WorkerCountForProcessors(uint32_t processors);
