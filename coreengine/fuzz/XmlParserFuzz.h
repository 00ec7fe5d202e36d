#pragma once

#include <cstddef>
#include <cstdint>

// Parses one input twice (to the end, then stopping at an event the input picks) with a callback
// that checks what must hold for any input; a broken rule stops the process so the fuzzer reports it.
// Returns 0, as libFuzzer expects.
int XmlParserFuzzOne(const std::uint8_t* data, std::size_t size);
