#pragma once

// Ties the engine together: the output device, the mixer and the stream manager, and who does the
// periodic work. Policy 1: the owner's update mixes, queues and fills. Policy 2: a mix thread keeps
// the device's buffers full (every 5 ms) and a stream thread fills the buffered streams (every 50 ms);
// the update then only dispatches (finish callbacks, freeing of destroyed handles).

#include "audioengine/AudFormat.h"

#include <atomic>
#include <cstdint>

struct AudDevice;
struct AudMixer;
struct AudStreamManager;
struct AudThread;

inline constexpr int kAudPolicyCallerPumped = 1;
inline constexpr int kAudPolicyThreads = 2;

struct AudManager
{
    std::int32_t policy;
    AudThread* mixThread;
    AudThread* streamThread;
    AudDevice* device;
    AudMixer* mixer;
    AudStreamManager* streamManager;
    std::int32_t frameSize;
    std::int16_t* output;
    AudFormat format;
    std::atomic<std::int32_t> stop;
};

// Null only when memory runs out or a thread cannot be started; a device that cannot be opened leaves
// the manager without one (nothing is mixed then, but voices still change state and are cleaned up).
AudManager* AudManagerCreate(int deviceType, int policy, std::int32_t bufferCount,
                             std::int32_t framesPerBuffer);
// (-1, 1, 4, 512).
AudManager* AudManagerCreateDefault();
void AudManagerUpdate(AudManager* manager);
AudMixer* AudManagerGetMixer(const AudManager* manager);
AudStreamManager* AudManagerGetStreamManager(const AudManager* manager);
AudDevice* AudManagerGetDevice(const AudManager* manager);
// Stops and joins both threads (policy 2), then frees everything. Returns after both threads ended.
void AudManagerDestroy(AudManager* manager);

// The mix and stream threads' entry functions (context: the manager).
int AudMixThreadProc(void* context);
int AudStreamThreadProc(void* context);
// One pass of each thread's work.
void AudManagerMixIntoDevice(AudManager* manager);
