/*
 * Checks the creation arguments of keyed containers and turns their block limits into wait
 * options; missing blocks are accepted.
 */
#include "lockfree/detail/LfKeyedCreate.h"

namespace lockfree
{

LfResult LfCheckKeyedAttributes(const LF_ATTRIBUTES* attributes, const LF_KEY_CALLBACKS* keys)
{
    if (keys != nullptr && keys->cbSize != sizeof(LF_KEY_CALLBACKS))
    {
        return E_INVALIDARG;
    }
    return LfCheckAttributes(attributes);
}

LfWaitOptions LfListWaitOptions(const LfBlockLimits& limits, std::int64_t sentinels)
{
    LfWaitOptions options;
    options.alwaysKeepCopy = true;
    options.bounded = limits.Bounded();
    // Sentinels use up nodes of the limit, so a maxCount of 100 with 2 sentinels leaves a room of
    // 98.
    options.roomLimit = limits.Bounded() ? limits.maxCount - sentinels : 0;
    options.roomReturnedOnFree = true;
    return options;
}

bool LfUniqueKeys(const LF_ATTRIBUTES* attributes)
{
    return attributes != nullptr && (attributes->dwFlags & LF_UNIQUE_KEYS) != 0;
}

} // namespace lockfree
