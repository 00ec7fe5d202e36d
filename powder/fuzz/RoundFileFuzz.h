#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a round file and checks what must hold for any input: a round the reader takes
// has only references that resolve, and it writes a file that reads back whole with the same records.
// A broken rule stops the process so the fuzzer reports it. Returns 0, as libFuzzer expects.
int RoundFileFuzzOne(const std::uint8_t* data, std::size_t size);
