/*
 * Builds the device, the mixer and the stream manager, and carries each mixed block through one
 * output buffer to the device. Creation starts the threads last and hands any partial result to
 * AudManagerDestroy. The worker loops share nothing but the manager and poll its stop flag, so
 * destruction sets the flag, joins both threads and only then frees what they use.
 */
#include "audioengine/AudManager.h"

#include "audioengine/AudAllocator.h"
#include "audioengine/AudDevice.h"
#include "audioengine/AudMixer.h"
#include "audioengine/AudStream.h"
#include "audioengine/AudThread.h"

namespace
{

constexpr int kThreadPriorityIndex = 2;
constexpr int kThreadStackBytes = 65536;
constexpr int kMixSleepMs = 5;
constexpr int kStreamSleepMs = 50;

bool StartThreads(AudManager* manager)
{
    manager->mixThread = AudThreadCreate(AudMixThreadProc, manager, kThreadPriorityIndex, kThreadStackBytes);
    if (!manager->mixThread)
        return false;
    manager->streamThread =
        AudThreadCreate(AudStreamThreadProc, manager, kThreadPriorityIndex, kThreadStackBytes);
    if (!manager->streamThread)
        return false;
    // Both threads exist before either runs, so a failed creation leaves none working while the
    // caller tears the manager down.
    AudThreadRun(manager->mixThread);
    AudThreadRun(manager->streamThread);
    return true;
}

} // namespace

AudManager* AudManagerCreate(int deviceType, int policy, std::int32_t bufferCount,
                             std::int32_t framesPerBuffer)
{
    // The upper bound of 65536 frames lies below the 1048576 that AudMixerCreate accepts.
    if (framesPerBuffer <= 0 || framesPerBuffer > (1 << 16))
        return nullptr;
    auto* manager = AudNew<AudManager>();
    if (!manager)
        return nullptr;
    manager->policy = policy;
    manager->mixThread = nullptr;
    manager->streamThread = nullptr;
    // Bytes in one 16-bit stereo frame, 2 x 2; it sizes the output buffer below.
    manager->frameSize = 4;
    manager->format = AudFormat{44100, 16, 2};
    manager->stop.store(0);
    manager->device = AudDeviceOpen(deviceType, bufferCount, framesPerBuffer, &manager->format);
    manager->mixer = AudMixerCreate(&manager->format, framesPerBuffer);
    manager->streamManager = AudStreamManagerCreate();
    manager->output = static_cast<std::int16_t*>(
        AudAllocArray(std::size_t(framesPerBuffer), std::size_t(manager->frameSize)));
    // StartThreads is evaluated last: the thread procedures use the mixer, the stream manager and
    // the output buffer as soon as they run.
    if (!manager->mixer || !manager->streamManager || !manager->output ||
        (policy == kAudPolicyThreads && !StartThreads(manager)))
    {
        AudManagerDestroy(manager);
        return nullptr;
    }
    return manager;
}

AudManager* AudManagerCreateDefault()
{
    // Four buffers of 512 frames are 2048 frames, about 46 ms at 44100 Hz; the owner has to update
    // more often than that to keep the device supplied.
    return AudManagerCreate(kAudDeviceDefault, kAudPolicyCallerPumped, 4, 512);
}

void AudManagerMixIntoDevice(AudManager* manager)
{
    if (!manager->device)
        return;
    const int free = AudDeviceGetFreeBuffers(manager->device);
    for (int i = 0; i < free; ++i)
    {
        AudMixerMix(manager->mixer, manager->output);
        AudDeviceQueue(manager->device, manager->output);
    }
}

void AudManagerUpdate(AudManager* manager)
{
    if (manager->policy == kAudPolicyCallerPumped)
    {
        AudManagerMixIntoDevice(manager);
        AudStreamManagerBuffer(manager->streamManager);
    }
    // Runs on the caller's thread under both policies, so finish callbacks arrive there and not on
    // the mix thread.
    AudMixerDispatch(manager->mixer);
}

AudMixer* AudManagerGetMixer(const AudManager* manager)
{
    return manager->mixer;
}

AudStreamManager* AudManagerGetStreamManager(const AudManager* manager)
{
    return manager->streamManager;
}

AudDevice* AudManagerGetDevice(const AudManager* manager)
{
    return manager->device;
}

void AudManagerDestroy(AudManager* manager)
{
    if (!manager)
        return;
    // Must come before the joins: each loop tests the flag once per pass, so a join waits for the
    // current pass and its sleep.
    manager->stop.store(1);
    // A thread that was created but never started (the other failed) is cancelled by its destroy.
    if (manager->streamThread)
        AudThreadJoin(manager->streamThread);
    if (manager->mixThread)
        AudThreadJoin(manager->mixThread);
    AudThreadDestroy(manager->streamThread);
    AudThreadDestroy(manager->mixThread);
    AudStreamManagerDestroy(manager->streamManager);
    AudMixerDestroy(manager->mixer);
    AudFree(manager->output);
    if (manager->device)
        AudDeviceClose(manager->device);
    AudDelete(manager);
}

int AudMixThreadProc(void* context)
{
    auto* manager = static_cast<AudManager*>(context);
    while (!manager->stop.load())
    {
        AudManagerMixIntoDevice(manager);
        AudThreadSleep(kMixSleepMs);
    }
    return 0;
}

int AudStreamThreadProc(void* context)
{
    auto* manager = static_cast<AudManager*>(context);
    while (!manager->stop.load())
    {
        AudStreamManagerBuffer(manager->streamManager);
        AudThreadSleep(kStreamSleepMs);
    }
    return 0;
}
