#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as "savegame.dat" and checks what must hold for any input: the reader accepts
// exactly what the soundness check accepts, a refused input leaves the profile that read it
// unchanged, and an accepted one written back and read again gives the same profile. A broken rule
// stops the process so the fuzzer reports it. Returns 0, as libFuzzer expects.
int SaveGameFuzzOne(const std::uint8_t* data, std::size_t size);
