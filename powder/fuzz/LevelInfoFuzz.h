#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a level description ("LevelInfo.XML"), checks what must hold for any input,
// writes the description back and reads it again; a broken rule stops the process so the fuzzer
// reports it. Returns 0, as libFuzzer expects.
int LevelInfoFuzzOne(const std::uint8_t* data, std::size_t size);
