#pragma once

// SDL's own mixing routine, as a comparator for the audio engine's mixer benchmark (the engine and its
// benchmarks do not include SDL themselves).

#include <cstdint>

// SDL_MixAudioFormat of `bytes` bytes of signed 16-bit samples into `destination` at full volume.
void SdlMixSigned16(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t bytes);
