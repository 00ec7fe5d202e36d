#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a text model scene; a broken rule (more numbers kept than the input has bytes
// for, an indexed shape whose indices and positions differ in count) stops the process so the fuzzer
// reports it. Returns 0, as libFuzzer expects.
int TextModelFuzzOne(const std::uint8_t* data, std::size_t size);
