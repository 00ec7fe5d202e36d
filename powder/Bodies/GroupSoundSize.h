#pragma once

#include <algorithm>
#include <cstdint>

// A group's sounds come in four sizes: one step for every three powder balls, at most three steps.
inline std::uint32_t GetGroupSoundSize(std::uint32_t dwPowders)
{
    constexpr std::uint32_t kPowdersPerStep = 3;
    constexpr std::uint32_t kLargestStep = 3;
    return std::min(dwPowders / kPowdersPerStep, kLargestStep);
}
