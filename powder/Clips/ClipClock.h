#pragma once

#include <cstdint>

// The clip step now: the scene's step counter less its clip base (0 without a scene).
std::uint32_t CurrentClipStep();
// The counted generator's draws since the recording or playback started.
std::uint32_t CurrentDrawCount();
