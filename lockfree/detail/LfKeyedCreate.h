#pragma once

// What the priority queue and the hash table share at creation: the check of the key callbacks
// block and the wait options of a list container.

#include "lockfree/LfTypes.h"
#include "lockfree/detail/LfLimits.h"
#include "lockfree/detail/LfWaitState.h"

namespace lockfree
{

inline constexpr std::int32_t kListNodeSize = 16;

// E_INVALIDARG for a wrong cbSize of either block or an allocation callback without a free one.
LfResult LfCheckKeyedAttributes(const LF_ATTRIBUTES* attributes, const LF_KEY_CALLBACKS* keys);

// The list containers always keep their wait copy; `sentinels` nodes are taken from the room.
LfWaitOptions LfListWaitOptions(const LfBlockLimits& limits, std::int64_t sentinels);

bool LfUniqueKeys(const LF_ATTRIBUTES* attributes);

} // namespace lockfree
