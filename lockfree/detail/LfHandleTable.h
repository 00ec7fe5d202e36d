#pragma once

// The library-wide table of live containers. A handle names a table slot and the slot's
// generation; the slot holds the container's tag and header. Destroying a container bumps the
// generation, so a stale handle no longer matches and is refused without reading freed memory.

#include "lockfree/LfTypes.h"

#include <cstdint>

namespace lockfree
{

// Four-letter tags, first letter in the highest byte.
inline constexpr std::uint32_t LF_TAG_STACK = 0x4C665374;  // "LfSt"
inline constexpr std::uint32_t LF_TAG_QUEUE = 0x4C665175;  // "LfQu"
inline constexpr std::uint32_t LF_TAG_PQUEUE = 0x4C465051; // "LFPQ"
inline constexpr std::uint32_t LF_TAG_HASH = 0x4C464854;   // "LFHT"
inline constexpr std::uint32_t LF_TAG_DEQUE = 0x4C664471;  // "LfDq"
inline constexpr std::uint32_t LF_TAG_LOCKS = 0x4C66506C;  // "LfPl"

// A new handle for a header, or null when the table cannot grow.
LF_HANDLE LfRegisterHandle(void* header, std::uint32_t tag);
// The header when the handle is live and carries the tag, else null.
void* LfFindHandle(LF_HANDLE handle, std::uint32_t tag);
// Clears the tag with one exchange: the header for the one caller that found the right tag, else null.
void* LfRetireHandle(LF_HANDLE handle, std::uint32_t tag);

template <class Header> Header* LfFind(LF_HANDLE handle, std::uint32_t tag)
{
    return static_cast<Header*>(LfFindHandle(handle, tag));
}

} // namespace lockfree
