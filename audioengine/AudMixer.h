#pragma once

// Adds every playing handle into one 32-bit accumulation buffer and converts the sum to the output's
// sample width. Mixing runs on one thread (the mix thread, or the owner's update); handles are added
// from any thread.

#include "audioengine/AudFormat.h"
#include "audioengine/AudHandle.h"
#include "audioengine/AudList.h"

#include <cstddef>
#include <cstdint>

struct AudMutex;
struct AudSampleSource;

struct AudMixer
{
    AudFormat format;
    AudFormat mixFormat;
    std::int32_t frames;
    std::int32_t* mixBuffer;
    AudLink dispatchHead;
    AudMutex* dispatchMutex;
    AudLink mixHead;
    AudMutex* mixMutex;
    // The mixing thread's own scratch, grown when needed and kept, so a mix normally allocates
    // nothing: the handles of one mix, and one voice's source frames.
    AudHandle** snapshot;
    std::int32_t snapshotCapacity;
    std::uint8_t* sourceFrames;
    std::size_t sourceFramesBytes;
};

// Null for a mixer that is not stereo, not 8- or 16-bit, or has no frames, or when memory runs out.
AudMixer* AudMixerCreate(const AudFormat* format, std::int32_t frames);
void AudMixerDestroy(AudMixer* mixer);
// A handle in state 1 (gain 1, pitch 1, pan 0) playing the source (acquired); null when memory runs
// out.
AudHandle* AudMixerCreateHandle(AudMixer* mixer, AudSampleSource* source);
// One mix of the mixer's frame count into the output buffer. Returns 1.
int AudMixerMix(AudMixer* mixer, void* out);
// Mixes one handle into the accumulation buffer (the end test, the state, the fetch).
void AudMixerMixHandle(AudMixer* mixer, AudHandle* handle, std::int32_t frames);
// Finish callbacks, and the freeing of destroyed handles that have left the mix list. Returns 1.
int AudMixerDispatch(AudMixer* mixer);
void AudMixerGetFormat(const AudMixer* mixer, AudFormat* format);
std::int32_t AudMixerGetNumFrames(const AudMixer* mixer);

// Source frames the mixer fetches for `frames` output frames at the given ratio (source frames per
// output frame); 0 when the ratio is not positive or the fetch would be unreasonably large.
std::int32_t AudMixerFramesNeeded(std::int32_t frames, double ratio);
