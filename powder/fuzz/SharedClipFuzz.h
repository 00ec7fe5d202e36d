#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a downloaded shared clip: inflated into a target sized to the largest clip
// shared, then read as a game clip. What must hold for any input: the inflation never grows the
// target past its size and a refusal leaves it empty of meaning (size 0 or the bytes it inflated),
// and the inflated bytes pass the clip reader's own rules. Returns 0, as libFuzzer expects.
int SharedClipFuzzOne(const std::uint8_t* data, std::size_t size);
