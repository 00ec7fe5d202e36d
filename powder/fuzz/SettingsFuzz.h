#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as the options file ("Settings.XML") and checks that every value the game reads
// lies in its range, whatever the bytes. A broken rule stops the process so the fuzzer reports it.
// Returns 0, as libFuzzer expects.
int SettingsFuzzOne(const std::uint8_t* data, std::size_t size);
