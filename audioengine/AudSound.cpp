/*
 * Decodes a sample source into one block of PCM and wraps it, with its format and frame count, in
 * a counted record. PcmBuffer gathers the frames, in a single read when the reported total is
 * believable and in growing chunks otherwise, is cut to what really arrived, and then gives its
 * memory to an AudMemory block. The record has its own mutex, which guards only the reference
 * count: block, format and frame count are not written after creation, so the getters take no
 * lock.
 */
#include "audioengine/AudSound.h"

#include "audioengine/AudAllocator.h"
#include "audioengine/AudMemory.h"
#include "audioengine/AudMutex.h"
#include "audioengine/AudRefCount.h"
#include "audioengine/AudRefusal.h"
#include "audioengine/AudSampleSource.h"

#include <algorithm>
#include <limits>

namespace
{

// A reported total above this many bytes is not believed for the first allocation: the sound is then
// read in chunks and grows with what really comes.
constexpr std::int64_t kTrustedTotalBytes = std::int64_t{64} << 20;
// Byte sizes are handed on as 32-bit integers, so a larger sound could not be described.
constexpr std::int64_t kLargestSoundBytes = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kLargestChunkFrames = 1 << 20;

// A growing PCM buffer in engine memory.
struct PcmBuffer
{
    std::uint8_t* data = nullptr;
    std::int64_t capacityFrames = 0;
    std::int64_t frames = 0;
    int frameSize = 0;

    // Sets the capacity to totalFrames, keeping the frames already read. On failure the old buffer
    // stays in data, and the caller has to free it.
    bool Reserve(std::int64_t totalFrames)
    {
        if (totalFrames * frameSize > kLargestSoundBytes)
        {
            AudSetRefusal(kAudRefusalTooLong);
            return false;
        }
        auto* grown =
            static_cast<std::uint8_t*>(AudRealloc(data, static_cast<std::size_t>(totalFrames * frameSize)));
        if (!grown)
        {
            AudSetRefusal(kAudRefusalOutOfMemory);
            return false;
        }
        data = grown;
        capacityFrames = totalFrames;
        return true;
    }
    void ShrinkToFrames()
    {
        if (frames == 0)
        {
            AudFree(data);
            data = nullptr;
        }
        else if (frames < capacityFrames)
        {
            // A failed shrink is harmless: the larger buffer stays in use.
            if (auto* shrunk = static_cast<std::uint8_t*>(
                    AudRealloc(data, static_cast<std::size_t>(frames * frameSize))))
                data = shrunk;
        }
        capacityFrames = frames;
    }
    std::int32_t ReadFrom(AudSampleSource* source, std::int32_t count)
    {
        const std::int32_t got =
            AudSampleSourceRead(source, data + frames * frameSize, count, nullptr, nullptr);
        // A negative result is passed back to the caller but must not move the fill position.
        frames += std::max(got, 0);
        return got;
    }
};

bool ReadWhole(AudSampleSource* source, PcmBuffer& pcm, std::int32_t total)
{
    if (!pcm.Reserve(total))
        return false;
    pcm.ReadFrom(source, total);
    return true;
}

bool ReadInChunks(AudSampleSource* source, PcmBuffer& pcm, std::int32_t rate)
{
    // Two seconds of sound: 44100 Hz gives 88200 frames. Clamping before doubling keeps a huge
    // rate from overflowing and turns a rate of 0 into 2 frames.
    const std::int32_t chunk = std::clamp(rate, 1, kLargestChunkFrames / 2) * 2;
    while (!AudSampleSourceEnd(source))
    {
        // Counted from the frames read, not from the capacity, so the room left by a short read is
        // used again.
        if (!pcm.Reserve(pcm.frames + chunk))
            return false;
        // A source that delivers nothing without reporting its end would keep this loop going forever.
        if (pcm.ReadFrom(source, chunk) <= 0)
            break;
    }
    return true;
}

} // namespace

AudSound* AudSoundCreate(AudMemory* block, const AudFormat* format)
{
    const int frameSize = block && format ? AudFormatFrameSize(format) : 0;
    if (frameSize <= 0)
        return nullptr;
    AudMutex* mutex = AudMutexCreate();
    if (!mutex)
        return nullptr;
    // Division drops an incomplete last frame: 1003 bytes of 4-byte frames give 250. The count of
    // 1 is the caller's reference.
    auto* sound = AudNew<AudSound>(AudSound{block, *format, AudMemoryGetSize(block) / frameSize, 1, mutex});
    if (!sound)
    {
        AudMutexDestroy(mutex);
        return nullptr;
    }
    AudMemoryAcquire(block);
    return sound;
}

AudSound* AudSoundCreateFromSampleSource(AudSampleSource* source)
{
    if (!source)
        return nullptr;
    PcmBuffer pcm;
    pcm.frameSize = AudFormatFrameSize(&source->format);
    if (pcm.frameSize <= 0)
        return nullptr;
    std::int32_t total = 0;
    const bool told = AudSampleSourceTell(source, &total) >= 0;
    // With 4-byte frames, a total of 10000000 (40000000 bytes) is read whole, while 20000000
    // (80000000 bytes) exceeds the bound of 67108864 and goes in chunks.
    const bool whole = told && total > 0 && std::int64_t{total} * pcm.frameSize <= kTrustedTotalBytes;
    const bool read = whole ? ReadWhole(source, pcm, total) : ReadInChunks(source, pcm, source->format.rate);
    if (!read)
    {
        AudFree(pcm.data);
        return nullptr;
    }
    pcm.ShrinkToFrames();
    AudMemory* block =
        AudMemoryCreateFromData(pcm.data, static_cast<std::int32_t>(pcm.frames * pcm.frameSize), 0);
    // A created block owns the buffer, so it is freed here only when there is no block.
    if (!block)
    {
        AudSetRefusal(kAudRefusalOutOfMemory);
        AudFree(pcm.data);
        return nullptr;
    }
    AudSound* sound = AudSoundCreate(block, &source->format);
    // The sound acquired the block for itself; if creating it failed, this frees the PCM.
    AudMemoryRelease(block);
    return sound;
}

std::int32_t AudSoundGetFrames(const AudSound* sound)
{
    return sound->frames;
}

void AudSoundGetFormat(const AudSound* sound, AudFormat* format)
{
    *format = sound->format;
}

void AudSoundAcquire(AudSound* sound)
{
    AudAddRef(sound->mutex, sound->refs);
}

void AudSoundRelease(AudSound* sound)
{
    if (!sound)
        return;
    if (!AudDropRef(sound->mutex, sound->refs))
        return;
    AudMemoryRelease(sound->block);
    AudMutexDestroy(sound->mutex);
    AudDelete(sound);
}
