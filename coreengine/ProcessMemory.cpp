#include "coreengine/ProcessMemory.h"

#include <malloc.h>

namespace
{
// The largest threshold the C library accepts on 64-bit systems.
constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
constexpr int kFreeHeapKept = 512 * 1024 * 1024;
} // namespace

bool KeepFreedMemoryForReuse()
{
    const bool heapBlocks = mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 1;
    const bool keptFree = mallopt(M_TRIM_THRESHOLD, kFreeHeapKept) == 1;
    return heapBlocks && keptFree;
}
