#pragma once

#include <cstddef>
#include <cstdint>

// Opens one input as a ".zvd" stream held in memory (planar and RGBA output), decodes every frame in
// order, seeks to frames the input picks and reads each frame record back. A memory error, undefined
// behaviour or a frame record that points outside its picture stops the process. Returns 0, as
// libFuzzer expects.
int VidOpenFuzzOne(const std::uint8_t* data, std::size_t size);
