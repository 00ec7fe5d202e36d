// The sample source that plays a decoded sound from memory.

#include "audioengine/AudAllocator.h"
#include "audioengine/AudDataSource.h"
#include "audioengine/AudMemory.h"
#include "audioengine/AudMutex.h"
#include "audioengine/AudSampleSource.h"
#include "audioengine/AudSound.h"

#include <algorithm>
#include <cstring>

namespace
{

// One playing position over a shared sound. Only position changes after creation, and the source's
// mutex guards it; the other fields can be read without the lock.
struct SoundContext
{
    AudSound* sound;
    std::int32_t frameSize;
    std::int32_t totalFrames;
    std::int32_t position;
};

SoundContext* Sound(AudSampleSource* source)
{
    return static_cast<SoundContext*>(source->context);
}

std::int32_t SoundRead(AudSampleSource* source, void* destination, std::int32_t frames, AudSeekCallback,
                       void*)
{
    SoundContext* sound = Sound(source);
    std::int32_t from = 0;
    {
        // The range is claimed under the lock, so two readers never get the same frames. With 1000
        // frames in total and position 900, a request for 256 becomes 100 and the position moves
        // to 1000; the next read returns 0.
        AudLock lock(source->mutex);
        from = sound->position;
        frames = std::min(frames, sound->totalFrames - from);
        if (frames <= 0)
            return 0;
        sound->position += frames;
    }
    // The sound's PCM never changes after creation, so it is copied outside the lock.
    std::memcpy(destination, AudMemoryGetData(sound->sound->block) + std::int64_t{from} * sound->frameSize,
                static_cast<std::size_t>(frames) * static_cast<std::size_t>(sound->frameSize));
    return frames;
}

int SoundEnd(AudSampleSource* source)
{
    SoundContext* sound = Sound(source);
    AudLock lock(source->mutex);
    return sound->position >= sound->totalFrames ? 1 : 0;
}

int SoundSeek(AudSampleSource* source, std::int32_t frame)
{
    SoundContext* sound = Sound(source);
    // The total itself is a valid target and puts the source at its end. A refused seek leaves the
    // position alone.
    if (frame < 0 || frame > sound->totalFrames)
        return -1;
    AudLock lock(source->mutex);
    sound->position = frame;
    return 0;
}

std::int32_t SoundTell(AudSampleSource* source, std::int32_t* total)
{
    SoundContext* sound = Sound(source);
    if (total)
        *total = sound->totalFrames;
    AudLock lock(source->mutex);
    return sound->position;
}

// Gives back the reference taken at creation; the PCM stays for other sources that play the same
// sound.
void SoundClose(AudSampleSource* source)
{
    SoundContext* sound = Sound(source);
    AudSoundRelease(sound->sound);
    AudDelete(sound);
}

} // namespace

AudSampleSource* AudSampleSourceCreateSound(AudSound* sound)
{
    if (!sound)
        return nullptr;
    AudSampleSource* source = AudSampleSourceCreateRecord();
    auto* context =
        source
            ? AudNew<SoundContext>(SoundContext{sound, AudFormatFrameSize(&sound->format), sound->frames, 0})
            : nullptr;
    // The sound has not been acquired yet, so a failure has only the record to undo.
    if (!context)
    {
        AudSampleSourceFreeRecord(source);
        return nullptr;
    }
    // Paired with the release in SoundClose; it lets the caller drop its own reference while the
    // source still plays.
    AudSoundAcquire(sound);
    source->context = context;
    source->format = sound->format;
    source->flags = kAudFlagSeekable | kAudFlagThreadSafe;
    source->read = SoundRead;
    source->end = SoundEnd;
    source->seek = SoundSeek;
    source->tell = SoundTell;
    source->close = SoundClose;
    return source;
}
