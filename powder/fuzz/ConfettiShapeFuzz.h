#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a confetti shape's outline file, builds the shape from it and throws a burst
// along it; a broken rule (a length that falls or is not a number, a piece off the outline's reach or
// not a number) stops the process so the fuzzer reports it. Returns 0, as libFuzzer expects.
int ConfettiShapeFuzzOne(const std::uint8_t* data, std::size_t size);
