#pragma once

#include <cstddef>
#include <cstdint>

// The bodies of the WAV and Ogg fuzz targets: the bytes decoded from memory into a sound (the game's
// loading path), which is then checked and played through a mixer. A broken rule stops the process
// so the fuzzer reports it. Return 0, as libFuzzer expects.
int WavFuzzOne(const std::uint8_t* data, std::size_t size);
int OggFuzzOne(const std::uint8_t* data, std::size_t size);
