#pragma once

// A playing voice inside a mixer: a sample source with the voice's state, gain, pitch and pan. Handles
// are made by the mixer, changed by the main thread, read by the mix thread and freed by the dispatch
// once they are destroyed and out of the mix list.

#include "audioengine/AudFormat.h"
#include "audioengine/AudList.h"

#include <atomic>
#include <cstdint>

struct AudHandle;
struct AudMixer;
struct AudMutex;
struct AudSampleSource;

using AudHandleCallback = void (*)(AudHandle* handle, void* context);

inline constexpr int kAudStateInitial = 1;
inline constexpr int kAudStatePlaying = 2;
inline constexpr int kAudStateStopped = 3;
inline constexpr int kAudStateFinished = 4;
inline constexpr int kAudStateDestroyed = 5;

inline constexpr int kAudParamPan = 1;
inline constexpr int kAudParamPitch = 2;
inline constexpr int kAudParamGain = 3;

struct AudHandle
{
    AudMixer* mixer;
    AudHandleCallback callback;
    void* callbackContext;
    // Written under the handle's mutex; atomic because the mix thread and the queries read them
    // without it.
    std::atomic<std::int32_t> state;
    std::atomic<float> gain;
    std::atomic<float> pitch;
    std::atomic<float> pan;
    AudLink dispatchLink;
    AudLink mixLink;
    AudMutex* mutex;
    AudSampleSource* source;
    std::int32_t unused;
};

// State 5; the mixer frees the handle later, and its owner must not touch it afterwards. Returns 1.
int AudHandleDestroy(AudHandle* handle);
// -1 once finished or destroyed; else state 2 (play) or 3 (stop) and 1.
int AudHandlePlay(AudHandle* handle);
int AudHandleStop(AudHandle* handle);
int AudHandleIsPlaying(const AudHandle* handle);
int AudHandleIsStopped(const AudHandle* handle);
int AudHandleIsFinished(const AudHandle* handle);
int AudHandleIsDestroyed(const AudHandle* handle);
// Index 1 pan, 2 pitch, 3 gain; -1 for any other index.
int AudHandleSetParam(AudHandle* handle, int index, float value);
int AudHandleGetParam(const AudHandle* handle, int index, float* value);
// There are no integer parameters: both return -1.
int AudHandleSetParamInt(AudHandle* handle, int index, std::int32_t value);
int AudHandleGetParamInt(const AudHandle* handle, int index, std::int32_t* value);
int AudHandleSetCallback(AudHandle* handle, AudHandleCallback callback, void* context);
// which 0: the current frame, 1: the total; -1 for another which or a source that cannot tell.
std::int32_t AudHandleTell(AudHandle* handle, int which);
int AudHandleSeek(AudHandle* handle, std::int32_t frame);
int AudHandleReady(AudHandle* handle, std::int32_t frames);
void AudHandleGetFormat(const AudHandle* handle, AudFormat* format);
