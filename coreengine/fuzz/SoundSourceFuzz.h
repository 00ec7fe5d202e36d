#pragma once

#include <cstddef>
#include <cstdint>

// The body of the sound source's fuzz target: the bytes loaded as an Ogg Vorbis sound source the way
// the game loads effect files (through an engine memory block), then played once through a voice on
// a caller-pumped engine. Any decoded source must have a sane format and length. Returns 0.
int SoundSourceFuzzOne(const std::uint8_t* data, std::size_t size);
