#pragma once

// Checks of the attribute block and the block-size and limit rules shared by the containers.

#include "lockfree/LfTypes.h"

#include <cstdint>

namespace lockfree
{

inline constexpr std::int32_t kMinBlockSize = 16;
inline constexpr std::int32_t kMaxBlockSize = 256;
inline constexpr std::int32_t kDefaultBlockSize = 16;

// E_INVALIDARG for a wrong cbSize or an allocation callback without a free callback, else S_OK.
LfResult LfCheckAttributes(const LF_ATTRIBUTES* attributes);

struct LfBlockLimits
{
    std::int32_t blockSize = kDefaultBlockSize;
    std::int32_t maxCount = -1; // -1: no limit
    bool Bounded() const { return maxCount >= 0; }
};

// Block size kept within 16 to 256; a maximum at or above the cap for the node size becomes the cap
// minus one; below 1 it means no limit; otherwise a larger block size is lowered to the maximum.
LfBlockLimits LfComputeLimits(const LF_ATTRIBUTES* attributes, std::int32_t nodeSize);

} // namespace lockfree
