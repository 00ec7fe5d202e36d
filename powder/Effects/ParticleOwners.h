#pragma once

#include <cstdint>

// The objects particles belong to, by 32-bit handle: the handle of a pointer stays the same for the
// life of the program (0 is no owner). The table is used by the main thread only.
inline constexpr std::uint32_t kNoParticleOwner = 0;

std::uint32_t ParticleOwnerHandle(const void* pOwner);
// Null for 0 and for a handle that names no object.
void* ParticleOwnerOf(std::uint32_t nHandle);
