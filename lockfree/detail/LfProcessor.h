#pragma once

// Processor services of the library: the processor mode, the time-stamp counter and the back-off.

#include "lockfree/LfTypes.h"

#include <atomic>
#include <cstdint>

namespace lockfree
{

inline constexpr std::int8_t LF_MODE_UNKNOWN = 2;
inline constexpr std::int8_t LF_MODE_SINGLE = -1;
inline constexpr std::int8_t LF_MODE_MULTI = 1;

// 2 until detected, then -1 on a single-processor machine (spinning is pointless there) or 1.
extern std::atomic<std::int8_t> gLfProcessorMode;

// Detects the processor mode once; concurrent callers store the same value.
void LfDetectProcessors();
inline void LfEnsureProcessorMode()
{
    if (gLfProcessorMode.load(std::memory_order_relaxed) == LF_MODE_UNKNOWN)
    {
        LfDetectProcessors();
    }
}
bool LfMaySpin();

std::uint64_t LfReadTimeStamp();
void LfPause();

// One back-off pass: pauses (time stamp AND mask) + 1 times and returns the next mask, which doubles
// plus one up to 1023.
std::uint32_t LfBackoff(std::uint32_t mask);

// c itself when c is 0 or negative as a signed value, else 0x80070000 OR (c AND 0xFFFF).
LfResult LfHresultFromWin32(std::uint32_t code);

// Turns an internal result into a public one: 258 becomes the given "nothing" code, positive codes
// are converted.
LfResult LfPublicResult(LfResult internal, LfResult nothingCode);

} // namespace lockfree
