#pragma once

// Tagged references: a 32-bit index and a 32-bit modification count in one 64-bit word, changed
// together by one compare-exchange. Index 0 means "none". A count that changes on every structural
// change makes an exchange fail when the referenced element was reused in between.

#include <cstdint>

namespace lockfree
{

constexpr std::uint64_t LfPack(std::uint32_t index, std::uint32_t count)
{
    return (static_cast<std::uint64_t>(count) << 32) | index;
}
constexpr std::uint32_t LfIndexOf(std::uint64_t word)
{
    return static_cast<std::uint32_t>(word);
}
constexpr std::uint32_t LfCountOf(std::uint64_t word)
{
    return static_cast<std::uint32_t>(word >> 32);
}

} // namespace lockfree
