/*
 * Turns command-line words into a set of voices and works those voices through a run. ParseOptions
 * fills the options from which StartVoices creates one engine handle per voice; after that the
 * caller may apply the halfway change, ask whether all have finished, and hands the vector to
 * DestroyVoices at the end. The vector owns the handles and loop sources. Each entry also keeps
 * the pitch and pan last set on its handle, and later changes are computed from these copies.
 */
#include "tools/audioplay/PlaybackScenario.h"

#include "audioengine/AudHandle.h"
#include "audioengine/AudSampleSource.h"
#include "audioengine/AudShortcuts.h"

#include <cmath>
#include <cstdlib>

namespace audioplay
{

namespace
{

// Accepts only text that strtod consumes to its end and that gives a finite value, so "1.5x", "",
// "inf" and "1e999" all fail. value is overwritten even then.
bool ReadNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

} // namespace

std::string UsageText()
{
    return "usage: re-audioplay FILE [--pitch P] [--pan X] [--loop] [--voices N] [--seconds S]\n"
           "                    [--output sdl|null|wav:FILE]\n"
           "Plays a WAV or Ogg Vorbis file through the audio engine (4 buffers of 512 frames, own mix and\n"
           "stream threads). Voice k of N plays at pitch P x (1 + k/4) and pan X (mirrored for odd k);\n"
           "halfway through a timed run the pans mirror and the pitches drop to three quarters.\n";
}

std::string ParseOptions(const std::vector<std::string>& args, PlaybackOptions& options)
{
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        double number = 0.0;
        // The number check comes before the branches that use the number, so they can cast it and
        // step over its word. That step also keeps a value such as "-0.5" from being read as an
        // argument of its own.
        if (arg == "--loop")
            options.loop = true;
        else if ((arg == "--pitch" || arg == "--pan" || arg == "--voices" || arg == "--seconds") &&
                 (!hasValue || !ReadNumber(args[i + 1], number)))
            return "option " + arg + " needs a number";
        else if (arg == "--pitch")
            options.pitch = static_cast<float>(number), ++i;
        else if (arg == "--pan")
            options.pan = static_cast<float>(number), ++i;
        else if (arg == "--voices")
            options.voices = static_cast<int>(number), ++i;
        else if (arg == "--seconds")
            options.seconds = number, ++i;
        else if (arg == "--output" && hasValue)
            options.output = args[++i];
        else if (arg.rfind("--", 0) == 0)
            return "unknown option " + arg;
        else if (options.file.empty())
            options.file = arg;
        else
            return "more than one file given";
    }
    if (options.file.empty())
        return "no file given";
    // The cast to int has already dropped any fraction: 2.9 counts as 2 voices, and 0.5 is refused
    // as 0.
    if (options.voices < 1 || options.voices > 1024)
        return "--voices must be 1 to 1024";
    if (!(options.pitch > 0.0f) || options.seconds < 0.0)
        return "--pitch must be above 0 and --seconds not below 0";
    return {};
}

std::vector<PlayingVoice> StartVoices(AudMixer* mixer, AudSound* sound, const PlaybackOptions& options)
{
    std::vector<PlayingVoice> voices;
    for (int k = 0; k < options.voices; ++k)
    {
        PlayingVoice voice;
        // At pitch 1.25 and pan -0.5, voices 0, 1 and 2 get pitches 1.25, 1.5625 and 1.875 and
        // pans -0.5, 0.5 and -0.5.
        voice.pitch = options.pitch * (1.0f + static_cast<float>(k) / 4.0f);
        voice.pan = k % 2 == 0 ? options.pan : -options.pan;
        voice.handle = AudHandleCreate(mixer, sound, nullptr, nullptr, options.loop ? &voice.loop : nullptr);
        if (!voice.handle)
        {
            DestroyVoices(voices);
            return {};
        }
        AudHandleSetParam(voice.handle, kAudParamPitch, voice.pitch);
        AudHandleSetParam(voice.handle, kAudParamPan, voice.pan);
        voices.push_back(voice);
    }
    // Started in a second pass, so nothing has begun to play if a later voice cannot be created.
    for (PlayingVoice& voice : voices)
        AudHandlePlay(voice.handle);
    return voices;
}

void ApplyHalfwayChange(std::vector<PlayingVoice>& voices)
{
    for (PlayingVoice& voice : voices)
    {
        // Works from the stored values, so a second call would restore the pan but lower the pitch
        // again: 1.25, 0.9375, 0.703125.
        voice.pan = -voice.pan;
        voice.pitch *= 0.75f;
        AudHandleSetParam(voice.handle, kAudParamPan, voice.pan);
        AudHandleSetParam(voice.handle, kAudParamPitch, voice.pitch);
    }
}

bool AllFinished(const std::vector<PlayingVoice>& voices)
{
    // An empty vector counts as finished.
    for (const PlayingVoice& voice : voices)
    {
        if (!AudHandleIsFinished(voice.handle))
            return false;
    }
    return true;
}

void DestroyVoices(std::vector<PlayingVoice>& voices)
{
    for (PlayingVoice& voice : voices)
    {
        // The handle goes before the loop source it was created with; loop stays null for voices
        // that do not loop.
        AudHandleDestroy(voice.handle);
        AudSampleSourceRelease(voice.loop);
    }
    voices.clear();
}

long long TimedRunBuffers(double seconds)
{
    // One second is 86.13 buffers, rounded up to 87 and then to the next multiple of 8: (87 + 7) /
    // 8 * 8 = 88.
    const double buffers = std::ceil(seconds * 44100.0 / 512.0);
    const auto whole = static_cast<long long>(buffers);
    return (whole + 7) / 8 * 8;
}

} // namespace audioplay
