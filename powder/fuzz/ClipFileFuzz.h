#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a game clip and checks what must hold for any input: a refused clip leaves the
// recorder that read it unchanged, and an accepted one writes back to the same bytes and answers the
// playback searches over its events. A broken rule stops the process so the fuzzer reports it.
// Returns 0, as libFuzzer expects.
int ClipFileFuzzOne(const std::uint8_t* data, std::size_t size);
