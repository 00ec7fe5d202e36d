#pragma once

// Adds one voice's 16-bit frames into the mixer's 32-bit stereo accumulation buffer, stepping through
// the source without interpolation (pitch and rate conversion) and weighting the two output channels
// by pan.
//
// The arithmetic, the same bits on every path:
// - step = (source rate / mixer rate) x pitch in extended precision; the source position advances by
//   step frames per output frame as a 32.32 fixed-point number (the step truncated to 2^-32), and each
//   output frame takes the source frame at the position's integer part;
// - w = (pan + 1) x 0.5 clamped to 0 .. 1; left factor = gain x (1 - w) x 2, right factor = gain x w x
//   2, in float, each limited to +-65535 (NaN gives 0) so that no product leaves the int32 range;
// - each output sample adds trunc(sample x factor), the sum wrapping as 32-bit integers do;
// - output frames stop when the source frames run out or the buffer is full.

#include "audioengine/AudFormat.h"

#include <cstdint>

// Output frames mixed. Sources other than 16-bit, mixers other than stereo, and steps that are not
// positive or beyond 2^31 frames mix nothing.
std::int32_t AudMixerMixSamples(const std::int16_t* source, std::int32_t frames,
                                const AudFormat* sourceFormat, std::int32_t* mix, std::int32_t outFrames,
                                const AudFormat* mixFormat, float gain, float pan, float pitch);
// The same with the plain per-sample loop, which the vector path must equal bit for bit.
std::int32_t AudMixerMixSamplesScalar(const std::int16_t* source, std::int32_t frames,
                                      const AudFormat* sourceFormat, std::int32_t* mix,
                                      std::int32_t outFrames, const AudFormat* mixFormat, float gain,
                                      float pan, float pitch);
