/*
 * Validates an attribute block and derives from it a block size and a count limit that fit the
 * node size; a null block passes and gives the defaults.
 */
#include "lockfree/detail/LfLimits.h"

#include <algorithm>

namespace lockfree
{

LfResult LfCheckAttributes(const LF_ATTRIBUTES* attributes)
{
    if (attributes == nullptr)
    {
        return S_OK;
    }
    if (attributes->cbSize != sizeof(LF_ATTRIBUTES))
    {
        return E_INVALIDARG;
    }
    if (attributes->pfnAlloc != nullptr && attributes->pfnFree == nullptr)
    {
        return E_INVALIDARG;
    }
    return S_OK;
}

LfBlockLimits LfComputeLimits(const LF_ATTRIBUTES* attributes, std::int32_t nodeSize)
{
    LfBlockLimits limits;
    if (attributes == nullptr)
    {
        return limits;
    }
    limits.blockSize = std::clamp(attributes->nBlockSize, kMinBlockSize, kMaxBlockSize);
    // With 16-byte nodes the cap is 134217727 and the largest maximum 134217726.
    const std::int32_t cap = 0x7FFFFFFF / nodeSize;
    std::int32_t maximum = attributes->nMaxCount;
    if (maximum >= cap)
    {
        maximum = cap - 1;
    }
    if (maximum < 1)
    {
        return limits;
    }
    limits.maxCount = maximum;
    // A maximum of 5 gives a block size of 5, below the usual minimum of 16.
    limits.blockSize = std::min(limits.blockSize, maximum);
    return limits;
}

} // namespace lockfree
