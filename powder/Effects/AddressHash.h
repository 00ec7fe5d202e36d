#pragma once

#include <cstddef>
#include <cstdint>

// Fibonacci hashing of an object's address for open-addressed tables; records lie at least 16 bytes
// apart, so the low four bits carry nothing. The spread bits are the middle ones: mask them to the
// table's power-of-two size.
inline std::size_t HashAddress(const void* pObject)
{
    return static_cast<std::size_t>(
        (reinterpret_cast<std::uintptr_t>(pObject) >> 4) * 0x9E3779B97F4A7C15ull >> 20);
}
