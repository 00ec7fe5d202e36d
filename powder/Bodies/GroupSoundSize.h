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

// The sounds of a group's size: a hit (impacts, joining) and a rolling or sticking contact.
inline constexpr int kGroupImpactSounds[4] = {9, 10, 11, 12};
inline constexpr int kGroupRollSounds[4] = {13, 13, 14, 15};
