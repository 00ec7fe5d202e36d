#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a render-object geometry file, into a render object without a device: a file
// the reader takes must hold exactly what its header says, with every index inside the vertices, and
// the object must then hold those vertices and indices; a refused file must leave the object as it
// was. A broken rule stops the process so the fuzzer reports it. Returns 0, as libFuzzer expects.
int RenderGeometryFuzzOne(const std::uint8_t* data, std::size_t size);
