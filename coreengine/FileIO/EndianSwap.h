#pragma once

#include <atomic>

// Byte-order swapping for data stored in the other endianness. Nothing is swapped while gSwapBytes
// is 0, which is its start value: stored data is little-endian like this platform.
extern std::atomic<int> gSwapBytes;

// Reverse the bytes of `count` consecutive 2-, 4- or 8-byte values in place and return the pointer
// just past the last one; with gSwapBytes clear or count <= 0 they change nothing and return p.
void* Swap16(void* p, int count);
void* Swap32(void* p, int count);
void* Swap64(void* p, int count);

// Swaps a record by a layout string: items are an optional decimal count (default 1) and a code,
// 'c' skip bytes, 's' 16-bit, 'i'/'f' 32-bit, 'd'/'q' 64-bit values, "( ... )" a group repeated
// count times; other characters are ignored. The whole layout is applied `repeat` times. Returns the
// record pointer advanced as the swap routines above advance it: past every item while gSwapBytes is
// set, but only past the 'c' items while it is clear (Swap16/32/64 then return p). `layoutEnd`, when
// given, receives the layout position where the walk stopped: just past the ')' that closed it, or
// the layout's start when the string's end closed it. `limit` is passed on to groups unchanged.
void* SwapByLayout(void* p, const void* limit, const char* layout, int repeat,
                   const char** layoutEnd = nullptr);
