#pragma once

// The sound synthesiser's instruments: short mono sounds at 44100 Hz, each playing a two-note
// signature (the first note, then the second), in the timbre of its kind. Deterministic: the same
// arguments give the same samples on every run.

#include <cstdint>
#include <vector>

namespace soundsynth
{

inline constexpr int kSampleRate = 44100;
using Samples = std::vector<float>;

// A small generator of its own, so the content never depends on the library's random numbers.
class CSynthRandom
{
public:
    explicit CSynthRandom(std::uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t Next();
    // Uniform in [0, 1) and in [-1, 1).
    float Unit();
    float Signed() { return 2.0f * Unit() - 1.0f; }

private:
    std::uint32_t m_state;
};

float NoteFrequency(int midiNote);

// Thumps by size (0 tiny .. 4 huge): a falling sine with a noisy knock.
Samples Thump(float seconds, float firstHz, float secondHz, int size, CSynthRandom& random);
// Noise swept through a band from the first note's height to the second's.
Samples Whoosh(float seconds, float firstHz, float secondHz, CSynthRandom& random);
// A buzzing voice through three formants (vowel 0 "a", 1 "e", 2 "i", 3 "o", 4 "u").
Samples Voice(float seconds, float firstHz, float secondHz, int vowel, CSynthRandom& random);
// Struck bells with inharmonic partials.
Samples Bell(float seconds, float firstHz, float secondHz);
// Two short blips.
Samples Click(float seconds, float firstHz, float secondHz);
// A soft major chord on each note.
Samples Chord(float seconds, float firstHz, float secondHz);

// The crowd: many voices cheering (intensity 0 .. 1 sets density and loudness), an impressed "ooh", a
// laughing group and a disappointed "aww".
Samples Cheer(float seconds, float intensity, CSynthRandom& random);
Samples Impress(float seconds, float pitchHz, CSynthRandom& random);
Samples Laughter(float seconds, float pitchHz, CSynthRandom& random);
Samples Groan(float seconds, float pitchHz, CSynthRandom& random);

// Scales the sound so its loudest sample is `peak`.
void Normalize(Samples& samples, float peak);

} // namespace soundsynth
