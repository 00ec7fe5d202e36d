#pragma once

#include <cstddef>
#include <cstdint>

// How the process's heap treats large blocks. By default the C library gives every block of a few
// hundred kilobytes its own mapping and returns it to the system when it is freed, so each level load
// (decoded textures, mip chains, staging copies of many megabytes) touches brand-new pages again, and
// on a virtual machine every first touch of a page is expensive. Kept, freed blocks serve the next
// load's allocations from pages the process already has.

// Blocks up to 32 MB come from the heap and up to 512 MB of free heap stay with the process. True
// when the C library took the settings (a sanitizer's allocator ignores them).
bool KeepFreedMemoryForReuse();

// The whole large pages (2 MB) that lie inside a block: the part of it the system can back with
// large pages. nBytes is 0 when the block holds none.
struct TLargePageSpan
{
    static constexpr std::size_t kPageBytes = std::size_t{2} * 1024 * 1024;
    std::uintptr_t nStart = 0;
    std::size_t nBytes = 0;
};
TLargePageSpan LargePageSpanOf(std::uintptr_t nBlock, std::size_t nBytes);

// Asks the system to back the block's whole large pages with large pages when they are first touched:
// a table of many megabytes read at scattered places (the broad-phase grid) otherwise costs a page-table
// walk for nearly every read. Only a hint: the contents stay as they are. The bytes advised, 0 where
// the block holds no whole large page or the system declines.
std::size_t AdviseLargePages(void* pBlock, std::size_t nBytes);
