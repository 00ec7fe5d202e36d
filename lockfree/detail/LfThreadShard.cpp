#include "lockfree/detail/LfThreadShard.h"

namespace lockfree
{

namespace
{

constexpr std::uint32_t kUnassigned = 0xFFFFFFFF;

// Constant-initialised, so reading it needs no per-access initialisation check.
constinit thread_local std::uint32_t tShard = kUnassigned;

} // namespace

std::uint32_t LfThreadShard()
{
    if (tShard == kUnassigned)
    {
        static std::atomic<std::uint32_t> next{0};
        tShard = next.fetch_add(1, std::memory_order_relaxed) % kLfShardCount;
    }
    return tShard;
}

} // namespace lockfree
