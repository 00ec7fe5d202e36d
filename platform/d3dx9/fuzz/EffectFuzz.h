#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as an effect's text and as its compiled form, and checks what must hold for every
// input: a text either compiles into a compiled form that decodes and matches that text and its
// macros only, or fails with messages; a compiled form either decodes, with the key its header
// gives, and encodes into one that decodes again, or is refused with a message. A broken rule stops
// the process so the fuzzer reports it. Returns 0, as libFuzzer expects.
int EffectFuzzOne(const std::uint8_t* data, std::size_t size);
