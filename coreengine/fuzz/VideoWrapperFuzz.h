#pragma once

#include <cstddef>
#include <cstdint>

// Opens one input as a clip file through the video wrapper (without a graphics device) and plays it
// in every play mode, with jumps, reverse speed and re-pointed instances. Returns 0, as libFuzzer
// expects.
int VideoWrapperFuzzOne(const std::uint8_t* data, std::size_t size);
