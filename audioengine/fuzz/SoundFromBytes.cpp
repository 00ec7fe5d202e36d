/*
 * Turns arbitrary bytes into a sound by way of a memory data source and the reader chosen by
 * extension, then checks that sound and plays it through a mixer made for the occasion. Bytes that
 * no reader accepts are an ordinary outcome and end the run quietly, while a broken rule aborts
 * the process. The two entry points differ only in the extension they pass on.
 */
#include "audioengine/fuzz/SoundFromBytes.h"

#include "audioengine/AudioEngine.h"

#include <sanitizer/lsan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// libvorbisfile itself keeps a few bytes of some damaged streams it refuses (its own malloc, not the
// engine's allocator); the leak check passes over that library, and still checks everything of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\n";
}

namespace
{

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "audio reader broke a rule: %s\n", rule);
        std::abort();
    }
}

void CheckSound(AudSound* sound)
{
    const int frameSize = AudFormatFrameSize(&sound->format);
    Require(frameSize > 0, "a sound has whole frames");
    Require(sound->format.channels >= 1 && sound->format.channels <= 2, "one or two channels");
    Require(sound->format.rate > 0, "a positive rate");
    // Widening to 64 bits before the multiplication keeps a large frame count from overflowing
    // int.
    Require(std::int64_t{AudSoundGetFrames(sound)} * frameSize == AudMemoryGetSize(sound->block),
            "the frames fill the block exactly");
    const AudFormat output{44100, 16, 2};
    AudMixer* mixer = AudMixerCreate(&output, 256);
    Require(mixer != nullptr, "a mixer");
    AudSampleSource* loop = nullptr;
    AudHandle* handle = AudHandleCreate(mixer, sound, nullptr, nullptr, &loop);
    Require(handle != nullptr, "a voice for every sound");
    AudHandleSetParam(handle, kAudParamPitch, 1.7f);
    AudHandlePlay(handle);
    // One mix of 256 stereo frames fills 256 * 2 = 512 samples.
    std::vector<std::int16_t> out(512);
    for (int i = 0; i < 3; ++i)
        AudMixerMix(mixer, out.data());
    AudHandleDestroy(handle);
    // The loop source came with a reference for the caller, so it is given back separately from
    // the handle.
    AudSampleSourceRelease(loop);
    AudMixerDispatch(mixer);
    AudMixerDestroy(mixer);
}

int DecodeOne(const std::uint8_t* data, std::size_t size, const char* extension)
{
    // The fuzzer calls this body many times in one process; the static makes the engine start on
    // the first call only.
    static const int initialized = AudInitialize(nullptr);
    (void)initialized;
    // Inputs above 16777216 bytes are skipped, which also keeps the size within the 32-bit cast
    // below.
    if (size > (1u << 24))
        return 0;
    AudMemory* block = AudMemoryCreate(data, static_cast<std::int32_t>(size));
    AudDataSource* source = AudDataSourceCreateMemory(block);
    // The source holds its own reference to the block, so the local one can go at once; the reader
    // and the source are handed over in the same way.
    AudMemoryRelease(block);
    AudSampleSource* reader = AudSampleSourceCreateForExtension(source, extension);
    AudDataSourceRelease(source);
    if (!reader)
        return 0;
    AudSound* sound = AudSoundCreateFromSampleSource(reader);
    AudSampleSourceRelease(reader);
    Require(sound != nullptr, "an opened reader always gives a sound");
    CheckSound(sound);
    AudSoundRelease(sound);
    return 0;
}

} // namespace

int WavFuzzOne(const std::uint8_t* data, std::size_t size)
{
    return DecodeOne(data, size, "wav");
}

int OggFuzzOne(const std::uint8_t* data, std::size_t size)
{
    return DecodeOne(data, size, "ogg");
}
