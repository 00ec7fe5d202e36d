#pragma once

// What re-audioplay plays, kept apart from its command line so that a test can play the very same
// voices through the caller-pumped engine and compare the renders.
//
// Voice k of n plays the sound at pitch p x (1 + k / 4) and pan x (mirrored for odd k), looping when
// asked. Halfway through a timed run every voice's pan is mirrored and its pitch goes to three
// quarters, so a listener hears the sides swap and the pitch drop.

#include <string>
#include <vector>

struct AudHandle;
struct AudMixer;
struct AudSampleSource;
struct AudSound;

namespace audioplay
{

struct PlaybackOptions
{
    std::string file;
    float pitch = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    int voices = 1;
    std::string output;   // empty: RE_AUDIO_OUTPUT or sdl
    double seconds = 0.0; // 0: until every voice has finished (looping voices: 10 s)
};

// Reads the command line (arguments after the program's name); an empty string, or the reason it
// could not be read.
std::string ParseOptions(const std::vector<std::string>& args, PlaybackOptions& options);
std::string UsageText();

struct PlayingVoice
{
    AudHandle* handle = nullptr;
    AudSampleSource* loop = nullptr;
    float pitch = 1.0f;
    float pan = 0.0f;
};

// Creates, sets up and starts every voice; empty when a voice cannot be created (those made are
// destroyed).
std::vector<PlayingVoice> StartVoices(AudMixer* mixer, AudSound* sound, const PlaybackOptions& options);
void ApplyHalfwayChange(std::vector<PlayingVoice>& voices);
bool AllFinished(const std::vector<PlayingVoice>& voices);
void DestroyVoices(std::vector<PlayingVoice>& voices);

// Buffers of 512 frames a timed run of `seconds` renders: a multiple of 8, so that the halfway point
// and both halves fall on whole updates of 4 buffers.
long long TimedRunBuffers(double seconds);

} // namespace audioplay
