// re-audioplay: plays a sound file through the audio engine, a development aid for hearing the mixer,
// the output and device loss (unplug the headset while it plays).

#include "audioengine/AudAllocator.h"
#include "audioengine/AudManager.h"
#include "audioengine/AudRefusal.h"
#include "audioengine/AudShortcuts.h"
#include "audioengine/AudSound.h"
#include "platform/xaudio2/XAudio2Output.h"
#include "tools/audioplay/PlaybackScenario.h"

#include <chrono>
#include <cstdio>
#include <strings.h>
#include <thread>

namespace
{

using namespace audioplay;

// The text after the last dot, in the case it was typed; empty when there is no dot.
std::string Extension(const std::string& path)
{
    const auto dot = path.find_last_of('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// The argument is a running total, so callers add their count to the total at their start. There
// is no timeout: the buffer budget must allow that many, or the wait never ends.
void WaitForBuffers(std::uint64_t submitted)
{
    while (XAudio2GetOutputStatus().buffersSubmitted < submitted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A WAV render steps the output by buffer counts, so the file holds exactly the same samples on every
// run: nothing is mixed until every voice plays, and the halfway change lands between two buffers.
void RenderInSteps(AudManager* manager, std::vector<PlayingVoice>& voices, long long buffers)
{
    // Read before the budget is raised, or buffers sent in between would be missed and the wait
    // would aim too high.
    const std::uint64_t start = XAudio2GetOutputStatus().buffersSubmitted;
    // The first half rounds down and the second takes the rest, so 101 buffers run as 50 and 51
    // and none is lost.
    XAudio2SetBufferBudget(buffers / 2);
    WaitForBuffers(start + static_cast<std::uint64_t>(buffers / 2));
    ApplyHalfwayChange(voices);
    XAudio2SetBufferBudget(buffers - buffers / 2);
    WaitForBuffers(start + static_cast<std::uint64_t>(buffers));
    AudManagerUpdate(manager);
}

// With seconds above 0 the run ends on time, whatever the voices do. Otherwise it lasts until
// every voice has finished, and the halfway change isn't made because no halfway point is known.
void PlayInRealTime(AudManager* manager, std::vector<PlayingVoice>& voices, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool changed = false;
    XAudio2OutputStatus last = XAudio2GetOutputStatus();
    for (;;)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        AudManagerUpdate(manager);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // The flag keeps the change to a single time, as this condition stays true for the whole
        // second half.
        if (seconds > 0.0 && !changed && elapsed >= seconds / 2)
        {
            ApplyHalfwayChange(voices);
            changed = true;
        }
        const XAudio2OutputStatus now = XAudio2GetOutputStatus();
        // The status holds counters, so comparing with the previous poll reports a change once;
        // several losses within one 10 ms poll give one message.
        if (now.deviceLosses != last.deviceLosses)
            std::fprintf(stderr, "re-audioplay: output device lost, playing into silence\n");
        if (now.deviceReopens != last.deviceReopens)
            std::fprintf(stderr, "re-audioplay: output device back\n");
        last = now;
        if ((seconds > 0.0 && elapsed >= seconds) || (seconds <= 0.0 && AllFinished(voices)))
            return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    PlaybackOptions options;
    const std::string problem = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options);
    if (!problem.empty())
    {
        std::fprintf(stderr, "re-audioplay: %s\n%s", problem.c_str(), UsageText().c_str());
        return 2;
    }
    // Has to come before the manager is created below, since that is where the output is opened.
    if (!options.output.empty())
        XAudio2SetOutputOverride(options.output);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // "wav:" prefix.
    const bool render = (options.output.empty() ? std::string() : options.output).rfind("wav:", 0) == 0;
    // A time given by the user wins. A loop without one gets 10 seconds, as it would never finish
    // by itself; 0 means playing to the end.
    const double seconds = options.seconds > 0.0 ? options.seconds : (options.loop ? 10.0 : 0.0);
    AudInitialize(nullptr);
    // Clears any earlier reason, so the text printed on failure belongs to this load.
    AudSetRefusal(kAudRefusalNone);
    AudSound* sound = AudSoundLoadFile(options.file.c_str(), Extension(options.file).c_str());
    if (!sound)
    {
        std::fprintf(stderr, "re-audioplay: cannot decode %s (a WAV or Ogg Vorbis file): %s\n",
                     options.file.c_str(), AudRefusalText(AudGetRefusal()));
        return 1;
    }
    // Set before the output exists, so no buffer goes out until RenderInSteps allows it and the
    // render starts from a known point.
    if (render)
        XAudio2SetBufferBudget(0);
    AudManager* manager = AudManagerCreate(3, 2, 4, 512);
    // A manager can exist without a device, so both are checked.
    if (!manager || !AudManagerGetDevice(manager))
    {
        std::fprintf(stderr, "re-audioplay: the audio output could not be opened\n");
        AudManagerDestroy(manager);
        AudSoundRelease(sound);
        return 1;
    }
    std::vector<PlayingVoice> voices = StartVoices(AudManagerGetMixer(manager), sound, options);
    if (render)
    {
        // Without a set time, the length follows from the sound, and a higher pitch shortens it:
        // 88200 frames at 44100 and pitch 2 last one second.
        const double length = seconds > 0.0 ? seconds
                                            : static_cast<double>(AudSoundGetFrames(sound)) /
                                                  sound->format.rate / static_cast<double>(options.pitch);
        RenderInSteps(manager, voices, TimedRunBuffers(length));
    }
    else
    {
        PlayInRealTime(manager, voices, seconds);
    }
    // Counted before the threads stop: the output runs dry while they are joined.
    const XAudio2OutputStatus status = XAudio2GetOutputStatus();
    // Taken down in reverse order of creation: the voices go before the manager whose mixer they
    // were started on, and the sound they play is released last.
    DestroyVoices(voices);
    AudManagerUpdate(manager);
    AudManagerDestroy(manager);
    AudSoundRelease(sound);
    XAudio2SetBufferBudget(-1);
    std::printf("re-audioplay: %llu buffers, %llu underruns, %llu device losses\n",
                static_cast<unsigned long long>(status.buffersSubmitted),
                static_cast<unsigned long long>(status.underruns),
                static_cast<unsigned long long>(status.deviceLosses));
    AudShutdown();
    return 0;
}
