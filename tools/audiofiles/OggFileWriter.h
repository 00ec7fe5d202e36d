#pragma once

// Encodes Ogg Vorbis with libvorbisenc: any channel count Vorbis allows, and chained streams (links
// one after another, each its own logical stream).

#include <string>
#include <vector>

namespace audiofiles
{

struct OggClip
{
    int rate = 44100;
    int channels = 2;
    // Interleaved, -1..1.
    std::vector<float> samples;
};

// One logical stream (quality -0.1 .. 1.0); empty when the encoder refuses the setup.
std::string OggVorbisBytes(const OggClip& clip, float quality = 0.4f, int serial = 1);
// The links one after another, serials 1, 2, 3 ...; empty when any link fails.
std::string ChainedOggVorbisBytes(const std::vector<OggClip>& links, float quality = 0.4f);

// A clip of a sine tone (frequency in Hz, amplitude 0..1), the channels a little apart in phase.
OggClip SineClip(int rate, int channels, int frames, float frequency, float amplitude);

} // namespace audiofiles
