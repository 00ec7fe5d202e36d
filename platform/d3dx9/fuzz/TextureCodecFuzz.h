#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a DDS file and as any image file, and checks what must hold for every input: info
// and decoding agree, decoded images are well formed, DDS images survive a write and a re-read, small
// images convert to A8R8G8B8. A broken rule stops the process so the fuzzer reports it. Returns 0, as
// libFuzzer expects.
int TextureCodecFuzzOne(const std::uint8_t* data, std::size_t size);
