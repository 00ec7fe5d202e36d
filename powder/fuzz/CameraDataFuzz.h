#pragma once

#include <cstddef>
#include <cstdint>

// One input for the readers of the camera and the cut-out meshes. Its first byte chooses: 'C' the rest is
// a "CamPosition.XML", 'B' a tracked box file, 'M' outlines to triangulate (little-endian 16-bit words:
// an outline's point count, then its x y pairs, outline after outline, as far as the words go). Checks
// what must hold for any input; a broken rule stops the process so the fuzzer reports it. Returns 0.
int CameraDataFuzzOne(const std::uint8_t* data, std::size_t size);
