/*
 * Plays mixed samples through one XAudio2 source voice fed from a ring of equally sized buffers.
 * Opening checks the arguments, starts COM, creates the engine and voices, and allocates the ring;
 * a failure after COM has started goes through the same closing function as a normal close. In
 * use, the owner asks AudDeviceGetFreeBuffers for the room left and calls AudDeviceQueue at most
 * that many times. Nothing here locks, so calls on one device must not overlap.
 */
#include "audioengine/AudDevice.h"

#include "audioengine/AudAllocator.h"
#include "platform/win32/ReleaseAndClear.h"
#include "platform/xaudio2/XAudio2.h"

#include <cstring>

namespace
{

constexpr std::int32_t kMostFramesPerBuffer = 1 << 16;

bool IsOutputFormat(const AudFormat* format)
{
    return format && format->rate == 44100 && format->bits == 16 && format->channels == 2;
}

// Copes with a ring that was only partly allocated: AllocateBuffers zeroes the pointers first, and
// AudFree ignores null.
void FreeBuffers(AudDevice* device)
{
    if (!device->buffers)
        return;
    for (std::int32_t i = 0; i < device->bufferCount; ++i)
        AudFree(device->buffers[i]);
    AudFree(device->buffers);
    device->buffers = nullptr;
}

// Undoes whatever of the opening was done, in the opening's reverse order, and frees the record.
void AudDeviceCloseXAudio2(AudDevice* device)
{
    if (device->sourceVoice)
    {
        // The voice is silenced, emptied and destroyed before FreeBuffers runs, because XAudio2
        // plays from the submitted memory itself.
        device->sourceVoice->Stop(0, XAUDIO2_COMMIT_NOW);
        device->sourceVoice->FlushSourceBuffers();
        device->sourceVoice->DestroyVoice();
    }
    if (device->engine)
        device->engine->StopEngine();
    if (device->masteringVoice)
        device->masteringVoice->DestroyVoice();
    if (device->engine)
        device->engine->Release();
    // Balances the CoInitializeEx in AudDeviceOpenXAudio2 and must follow the engine's Release,
    // which still needs COM.
    CoUninitialize();
    FreeBuffers(device);
    AudDelete(device);
}

bool CreateEngine(AudDevice* device)
{
    void* engine = nullptr;
    if (FAILED(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &engine)))
        return false;
    device->engine = static_cast<IXAudio2*>(engine);
    if (FAILED(device->engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR)))
    {
        // Clearing the pointer keeps AudDeviceCloseXAudio2 from stopping and releasing an engine
        // that never initialized.
        ReleaseAndClear(device->engine);
        return false;
    }
    return true;
}

bool CreateVoices(AudDevice* device)
{
    // The mastering voice comes first because the source voice, given no send list, plays into it.
    if (FAILED(device->engine->CreateMasteringVoice(&device->masteringVoice, 2, 44100, 0, 0, nullptr)))
        return false;
    // A frame is 2 channels x 2 bytes = 4 bytes, and 44100 x 4 = 176400 bytes a second. These
    // figures must agree with IsOutputFormat, which admits no other format.
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 18};
    if (FAILED(device->engine->CreateSourceVoice(&device->sourceVoice, &format, XAUDIO2_VOICE_NOPITCH,
                                                 XAUDIO2_DEFAULT_FREQ_RATIO, nullptr, nullptr, nullptr)))
    {
        return false;
    }
    return SUCCEEDED(device->engine->StartEngine()) &&
           SUCCEEDED(device->sourceVoice->Start(0, XAUDIO2_COMMIT_NOW));
}

bool AllocateBuffers(AudDevice* device)
{
    device->buffers =
        static_cast<std::uint8_t**>(AudAllocArray(std::size_t(device->bufferCount), sizeof(std::uint8_t*)));
    if (!device->buffers)
        return false;
    // Without zeroing, a failure partway through the loop would leave FreeBuffers freeing garbage
    // pointers.
    std::memset(device->buffers, 0, sizeof(std::uint8_t*) * std::size_t(device->bufferCount));
    const std::size_t bytes = std::size_t(device->frameSize) * std::size_t(device->framesPerBuffer);
    for (std::int32_t i = 0; i < device->bufferCount; ++i)
    {
        if (!(device->buffers[i] = static_cast<std::uint8_t*>(AudAlloc(bytes))))
            return false;
    }
    return true;
}

AudDevice* AudDeviceOpenXAudio2(std::int32_t bufferCount, std::int32_t framesPerBuffer,
                                const AudFormat* format)
{
    auto* device = AudNew<AudDevice>();
    if (!device)
        return nullptr;
    *device = AudDevice{
        kAudDeviceXAudio2,          bufferCount, framesPerBuffer, *format, nullptr, nullptr, nullptr,
        AudFormatFrameSize(format), 0,           nullptr};
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
    {
        // COM did not start, so the record is deleted directly; AudDeviceCloseXAudio2 would call
        // CoUninitialize without a matching start.
        AudDelete(device);
        return nullptr;
    }
    if (!CreateEngine(device) || !CreateVoices(device) || !AllocateBuffers(device))
    {
        AudDeviceCloseXAudio2(device);
        return nullptr;
    }
    return device;
}

} // namespace

AudDevice* AudDeviceOpen(int type, std::int32_t bufferCount, std::int32_t framesPerBuffer,
                         const AudFormat* format)
{
    if (type != kAudDeviceDefault && type != kAudDeviceXAudio2)
        return nullptr;
    // The null check in IsOutputFormat also covers the later copy of *format. The upper bound on
    // the count keeps the whole ring within what one XAudio2 voice can queue.
    if (!IsOutputFormat(format) || bufferCount < 1 ||
        bufferCount > std::int32_t(XAUDIO2_MAX_QUEUED_BUFFERS) || framesPerBuffer < 1 ||
        framesPerBuffer > kMostFramesPerBuffer)
    {
        return nullptr;
    }
    return AudDeviceOpenXAudio2(bufferCount, framesPerBuffer, format);
}

int AudDeviceClose(AudDevice* device)
{
    if (!device)
        return -1;
    if (device->type == 2)
        return 0;
    if (device->type != kAudDeviceXAudio2)
        return -1;
    AudDeviceCloseXAudio2(device);
    return 1;
}

namespace
{

int AudDeviceGetFreeBuffersXAudio2(AudDevice* device)
{
    XAUDIO2_VOICE_STATE state{};
    device->sourceVoice->GetState(&state);
    // BuffersQueued includes the buffer now playing, so with 4 buffers and 3 queued, 1 is free.
    const int free = device->bufferCount - static_cast<int>(state.BuffersQueued);
    return free > 0 ? free : 0;
}

} // namespace

int AudDeviceGetFreeBuffers(AudDevice* device)
{
    if (!device || device->type != kAudDeviceXAudio2)
        return -1;
    return AudDeviceGetFreeBuffersXAudio2(device);
}

namespace
{

// Call this only while a buffer is free. Buffers finish in the order they were queued, so the next
// slot is the oldest; with the whole ring queued, the copy would overwrite samples still waiting
// or playing.
int AudDeviceQueueXAudio2(AudDevice* device, const void* samples)
{
    std::uint8_t* buffer = device->buffers[device->nextBuffer];
    // With 4 buffers the index runs 0, 1, 2, 3, 0. It moves on even when the submit below is
    // refused.
    device->nextBuffer = (device->nextBuffer + 1) % device->bufferCount;
    const auto bytes = static_cast<UINT32>(device->frameSize * device->framesPerBuffer);
    std::memcpy(buffer, samples, bytes);
    XAUDIO2_BUFFER submit{};
    submit.AudioBytes = bytes;
    submit.pAudioData = buffer;
    return SUCCEEDED(device->sourceVoice->SubmitSourceBuffer(&submit, nullptr)) ? 1 : -1;
}

} // namespace

int AudDeviceQueue(AudDevice* device, const void* samples)
{
    if (!device || device->type != kAudDeviceXAudio2)
        return -1;
    return AudDeviceQueueXAudio2(device, samples);
}
