/*
 * Sets the C library's heap thresholds and, separately, rounds a block inward to whole large pages
 * before passing that span to madvise.
 */
#include "coreengine/ProcessMemory.h"

#include <malloc.h>
#include <sys/mman.h>

namespace
{
// The largest threshold the C library accepts on 64-bit systems.
constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
constexpr int kFreeHeapKept = 512 * 1024 * 1024;
} // namespace

bool KeepFreedMemoryForReuse()
{
    // Both settings are tried before the results are combined, so a refused first one does not
    // skip the second.
    const bool heapBlocks = mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 1;
    const bool keptFree = mallopt(M_TRIM_THRESHOLD, kFreeHeapKept) == 1;
    return heapBlocks && keptFree;
}

TLargePageSpan LargePageSpanOf(std::uintptr_t nBlock, std::size_t nBytes)
{
    constexpr std::uintptr_t kMask = TLargePageSpan::kPageBytes - 1;
    // Blocks that wrap the address space hold nothing usable.
    if (nBytes > UINTPTR_MAX - nBlock || nBlock > UINTPTR_MAX - kMask)
        return {};
    // Start rounds up, end rounds down: 5 MB at address 3 MB gives 4 MB to 8 MB.
    const std::uintptr_t nFirst = (nBlock + kMask) & ~kMask;
    const std::uintptr_t nEnd = (nBlock + nBytes) & ~kMask;
    // 512 KB at 3 MB gives first 4 MB, end 2 MB; subtracting unchecked would wrap.
    if (nEnd <= nFirst)
        return {};
    return {nFirst, static_cast<std::size_t>(nEnd - nFirst)};
}

std::size_t AdviseLargePages(void* pBlock, std::size_t nBytes)
{
    const TLargePageSpan span = LargePageSpanOf(reinterpret_cast<std::uintptr_t>(pBlock), nBytes);
    if (span.nBytes == 0)
        return 0;
#if defined(MADV_HUGEPAGE)
    if (madvise(reinterpret_cast<void*>(span.nStart), span.nBytes, MADV_HUGEPAGE) == 0)
        return span.nBytes;
#endif
    return 0;
}
