#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as the flag atlas's index ("BigFlagTex.IDX") and checks that a refused file stores
// nothing, that an accepted one holds no more cells than the atlas and no more codes than its bytes,
// and that writing the codes back gives the file's own leading bytes. A broken rule stops the process
// so the fuzzer reports it. Returns 0, as libFuzzer expects.
int FlagIndexFuzzOne(const std::uint8_t* data, std::size_t size);
