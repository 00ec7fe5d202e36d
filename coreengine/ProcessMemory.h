#pragma once

// How the process's heap treats large blocks. By default the C library gives every block of a few
// hundred kilobytes its own mapping and returns it to the system when it is freed, so each level load
// (decoded textures, mip chains, staging copies of many megabytes) touches brand-new pages again, and
// on a virtual machine every first touch of a page is expensive. Kept, freed blocks serve the next
// load's allocations from pages the process already has.

// Blocks up to 32 MB come from the heap and up to 512 MB of free heap stay with the process. True
// when the C library took the settings (a sanitizer's allocator ignores them).
bool KeepFreedMemoryForReuse();
