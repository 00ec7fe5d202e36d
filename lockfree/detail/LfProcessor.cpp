/*
 * Detects whether more than one processor is usable, so that callers know if spinning can help,
 * and provides the pause, backoff and result-code conversions that go with waiting and reporting.
 */
#include "lockfree/detail/LfProcessor.h"

#include <sched.h>
#include <thread>
#include <x86intrin.h>

namespace lockfree
{

std::atomic<std::int8_t> gLfProcessorMode{LF_MODE_UNKNOWN};

namespace
{

int CountAllowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
    {
        return 0;
    }
    return CPU_COUNT(&set);
}

} // namespace

void LfDetectProcessors()
{
    const unsigned reported = std::thread::hardware_concurrency();
    const int allowed = CountAllowedProcessors();
    // Both counts must be at most 1; a failed query gives 0 and so does not rule out single mode.
    const bool single = reported <= 1 && allowed <= 1;
    gLfProcessorMode.store(single ? LF_MODE_SINGLE : LF_MODE_MULTI, std::memory_order_seq_cst);
}

bool LfMaySpin()
{
    LfEnsureProcessorMode();
    return gLfProcessorMode.load(std::memory_order_relaxed) != LF_MODE_SINGLE;
}

std::uint64_t LfReadTimeStamp()
{
    return __rdtsc();
}

void LfPause()
{
    _mm_pause();
}

// With mask 63 it pauses 1 to 64 times and returns 127; growth ends at 1023.
std::uint32_t LfBackoff(std::uint32_t mask)
{
    const std::uint64_t spins = (LfReadTimeStamp() & mask) + 1;
    for (std::uint64_t i = 0; i < spins; ++i)
    {
        LfPause();
    }
    return mask <= 511 ? 2 * mask + 1 : mask;
}

// Positive codes keep their low 16 bits, so 5 becomes 0x80070005.
LfResult LfHresultFromWin32(std::uint32_t code)
{
    const auto asSigned = static_cast<LfResult>(code);
    if (asSigned <= 0)
    {
        return asSigned;
    }
    return static_cast<LfResult>(0x80070000u | (code & 0xFFFFu));
}

LfResult LfPublicResult(LfResult internal, LfResult nothingCode)
{
    if (internal == LF_WAIT_TIMEOUT)
    {
        return nothingCode;
    }
    return LfHresultFromWin32(static_cast<std::uint32_t>(internal));
}

} // namespace lockfree
