#pragma once

// Where our XAudio2 sends its sound, and the hooks tests and tools use to watch and steer it.
//
// The output is chosen when a mastering voice is created: the override set here when there is one,
// else the environment variable RE_AUDIO_OUTPUT, else "sdl":
//   sdl        the default SDL2 audio device (S16 stereo 44100 Hz, 512-sample device buffer). A lost
//              device (unplugged headset) is closed, its time drained in silence, and the default
//              device is tried again about every 250 ms; when SDL cannot open any device the sound
//              drains in silence the same way and one line is logged.
//   null       nothing is heard; queued buffers drain on a real-time clock (or the test clock).
//   wav:<file> every buffer is appended to a 16-bit stereo 44100 Hz WAV file; buffers drain at once.

#include <cstdint>
#include <string>

// A source of time for the draining outputs, in nanoseconds from any fixed start.
class XAudio2Clock
{
public:
    virtual ~XAudio2Clock() = default;
    virtual std::int64_t NowNanoseconds() = 0;
};

// What the output did so far (all counts since the process started).
struct XAudio2OutputStatus
{
    std::string kind;            // "sdl", "null" or "wav"; empty before the first mastering voice
    bool deviceOpen = false;     // sdl: a real device is playing (false while draining in silence)
    std::uint64_t underruns = 0; // times a started output ran out of queued sound
    std::uint64_t deviceLosses = 0;
    std::uint64_t deviceReopens = 0;
    std::uint64_t deviceRetries = 0; // sdl: tries to open the default device while none is open
    std::uint64_t buffersSubmitted = 0;
    std::uint64_t bytesSubmitted = 0;
};

// The output for mastering voices created from now on ("sdl", "null", "wav:<file>"); empty = from
// the environment again.
void XAudio2SetOutputOverride(const std::string& outputName);
// The clock of the draining outputs; null = the real steady clock. The clock must outlive its use.
void XAudio2SetClockForTests(XAudio2Clock* clock);
// Makes the SDL output behave as if its device had been unplugged, at its next use.
void XAudio2InjectDeviceRemoval();
// Lets only `buffers` more buffers through; once they are spent, source voices report their queue
// full, so a mixer feeding them stops. A negative count lifts the limit (the default). Tools use it to
// render to a WAV file in exact steps.
void XAudio2SetBufferBudget(std::int64_t buffers);
XAudio2OutputStatus XAudio2GetOutputStatus();
