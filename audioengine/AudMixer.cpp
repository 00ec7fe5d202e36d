/*
 * Sums the playing handles into a 32-bit buffer and converts that to the output format, while a
 * separate dispatch pass runs finish callbacks and frees destroyed handles. Each handle is put in
 * two lists, each with its own mutex. The mix unlinks a handle once it is finished or destroyed,
 * and the dispatch frees it only after that, so the mix does not meet a freed handle. Mixing walks
 * a snapshot, so the list mutex is not held while sources are read. The dispatch takes the mix
 * mutex inside its own; keep that order.
 */
#include "audioengine/AudMixer.h"

#include "audioengine/AudAllocator.h"
#include "audioengine/AudMixSamples.h"
#include "audioengine/AudMutex.h"
#include "audioengine/AudSampleSource.h"

#include <algorithm>
#include <cstring>

namespace
{

// A voice asking for more source frames than this in one mix (absurd pitch) is silent for that mix.
constexpr double kMostFramesPerFetch = 1 << 22;

bool InMixList(AudMixer* mixer, AudHandle* handle)
{
    // AudListUnlink clears next, so null means that the mix has let go of the handle. The lock
    // keeps this from seeing an unlink half done.
    AudLock lock(mixer->mixMutex);
    return handle->mixLink.next != nullptr;
}

void FreeHandle(AudHandle* handle)
{
    AudSampleSourceRelease(handle->source);
    AudMutexDestroy(handle->mutex);
    AudDelete(handle);
}

bool GrowSnapshot(AudMixer* mixer, std::int32_t needed)
{
    if (needed <= mixer->snapshotCapacity)
        return true;
    // At least doubles, so that adding handles one by one seldom reallocates: a capacity of 8 with
    // 9 handles becomes 16.
    const std::int32_t capacity = std::max(needed, mixer->snapshotCapacity * 2);
    auto* grown = static_cast<AudHandle**>(AudRealloc(mixer->snapshot, sizeof(AudHandle*) * capacity));
    if (!grown)
        return false;
    mixer->snapshot = grown;
    mixer->snapshotCapacity = capacity;
    return true;
}

// The handles of this mix, front to back. Taken under the list's mutex so that handles added at the
// same time from another thread are either in this mix or in the next.
std::int32_t TakeSnapshot(AudMixer* mixer)
{
    AudLock lock(mixer->mixMutex);
    std::int32_t count = 0;
    for (AudLink* link = mixer->mixHead.next; link != &mixer->mixHead; link = link->next)
        ++count;
    // If growing fails, the old capacity limits this mix to the handles nearest the front, which
    // are the newest; the others sit it out.
    if (!GrowSnapshot(mixer, count))
        count = mixer->snapshotCapacity;
    std::int32_t taken = 0;
    for (AudLink* link = mixer->mixHead.next; link != &mixer->mixHead && taken < count; link = link->next)
        mixer->snapshot[taken++] = static_cast<AudHandle*>(link->data);
    return taken;
}

std::uint8_t* SourceScratch(AudMixer* mixer, std::size_t bytes)
{
    // The buffer is kept between mixes and only grows. When growing fails, the old buffer and its
    // size stay valid for smaller requests.
    if (bytes <= mixer->sourceFramesBytes)
        return mixer->sourceFrames;
    auto* grown = static_cast<std::uint8_t*>(AudRealloc(mixer->sourceFrames, bytes));
    if (!grown)
        return nullptr;
    mixer->sourceFrames = grown;
    mixer->sourceFramesBytes = bytes;
    return grown;
}

double Ratio(float pitch, const AudFormat& source, const AudFormat& mixer)
{
    return static_cast<double>(pitch) * (static_cast<double>(source.rate) / mixer.rate);
}

void Convert(const AudMixer* mixer, void* out)
{
    const std::int32_t samples = mixer->frames * mixer->format.channels;
    const std::int32_t* sum = mixer->mixBuffer;
    if (mixer->format.bits == 16)
    {
        auto* to = static_cast<std::int16_t*>(out);
        // Loud sums clip instead of wrapping: 40000 becomes 32767, where a plain cast would give
        // -25536.
        for (std::int32_t i = 0; i < samples; ++i)
            to[i] = static_cast<std::int16_t>(std::clamp(sum[i], -32768, 32767));
    }
    else if (mixer->format.bits == 8)
    {
        auto* to = static_cast<std::int8_t*>(out);
        for (std::int32_t i = 0; i < samples; ++i)
            to[i] = static_cast<std::int8_t>(std::clamp(sum[i], -128, 127));
    }
}

} // namespace

std::int32_t AudMixerFramesNeeded(std::int32_t frames, double ratio)
{
    const double exact = frames * ratio;
    // The negated tests also turn away NaN, and the limit keeps the value within int32 for the
    // cast below.
    if (!(ratio > 0.0) || !(exact < kMostFramesPerFetch))
        return 0;
    // Finds the fewest source frames that cover the output. For 3 frames at ratio 1.5, 4.5
    // truncates to 4, which covers only 2.67, so the answer is 5; for 512 at 0.5 it is exactly
    // 256.
    auto need = static_cast<std::int32_t>(exact);
    if (need / ratio < frames)
        ++need;
    return need;
}

AudMixer* AudMixerCreate(const AudFormat* format, std::int32_t frames)
{
    if (!format || format->channels != 2 || (format->bits != 8 && format->bits != 16) || format->rate <= 0 ||
        frames <= 0 || frames > (1 << 20))
    {
        return nullptr;
    }
    auto* mixer = AudNew<AudMixer>();
    if (!mixer)
        return nullptr;
    *mixer = AudMixer{};
    mixer->format = *format;
    mixer->mixFormat = AudFormat{format->rate, 32, format->channels};
    mixer->frames = frames;
    mixer->mixBuffer =
        static_cast<std::int32_t*>(AudAllocArray(std::size_t(frames) * 2, sizeof(std::int32_t)));
    mixer->dispatchMutex = AudMutexCreate();
    mixer->mixMutex = AudMutexCreate();
    if (!mixer->mixBuffer || !mixer->dispatchMutex || !mixer->mixMutex)
    {
        AudMixerDestroy(mixer);
        return nullptr;
    }
    AudListInit(&mixer->dispatchHead);
    AudListInit(&mixer->mixHead);
    return mixer;
}

void AudMixerDestroy(AudMixer* mixer)
{
    if (!mixer)
        return;
    // Null when creation failed before the list heads were set up; the emptiness test would then
    // follow a null link.
    if (mixer->dispatchHead.next)
    {
        // Frees the remaining handles whatever their state, so no mix may be running and no owner
        // may use its handle afterwards.
        while (!AudListIsEmpty(&mixer->dispatchHead))
        {
            auto* handle = static_cast<AudHandle*>(mixer->dispatchHead.next->data);
            AudListUnlink(&handle->dispatchLink);
            FreeHandle(handle);
        }
    }
    AudMutexDestroy(mixer->dispatchMutex);
    AudMutexDestroy(mixer->mixMutex);
    AudFree(mixer->mixBuffer);
    AudFree(mixer->snapshot);
    AudFree(mixer->sourceFrames);
    AudDelete(mixer);
}

AudHandle* AudMixerCreateHandle(AudMixer* mixer, AudSampleSource* source)
{
    if (!mixer || !source)
        return nullptr;
    AudMutex* mutex = AudMutexCreate();
    auto* handle = mutex ? AudNew<AudHandle>() : nullptr;
    if (!handle)
    {
        AudMutexDestroy(mutex);
        return nullptr;
    }
    handle->mixer = mixer;
    handle->callback = nullptr;
    handle->callbackContext = nullptr;
    handle->state.store(kAudStateInitial);
    handle->gain.store(1.0f);
    handle->pitch.store(1.0f);
    handle->pan.store(0.0f);
    handle->dispatchLink = AudLink{};
    handle->mixLink = AudLink{};
    handle->mutex = mutex;
    handle->source = source;
    handle->unused = 0;
    // The handle's own reference, given back by FreeHandle; the caller keeps its reference.
    AudSampleSourceAcquire(source);
    {
        AudLock lock(mixer->mixMutex);
        AudListLink(&mixer->mixHead, &handle->mixLink, handle);
    }
    {
        AudLock lock(mixer->dispatchMutex);
        AudListLink(&mixer->dispatchHead, &handle->dispatchLink, handle);
    }
    return handle;
}

void AudMixerMixHandle(AudMixer* mixer, AudHandle* handle, std::int32_t frames)
{
    AudSampleSource* source = handle->source;
    // Asked before the state, so that a stopped voice whose source has ended becomes finished too.
    if (AudSampleSourceEnd(source))
    {
        AudLock lock(handle->mutex);
        // Relies on the order of the state numbers: a handle already destroyed (5) must not fall
        // back to finished (4), or the dispatch would not free it.
        if (handle->state.load() < kAudStateFinished)
            handle->state.store(kAudStateFinished);
        return;
    }
    if (handle->state.load() != kAudStatePlaying)
        return;
    const float firstPitch = handle->pitch.load();
    std::int32_t need = AudMixerFramesNeeded(frames, Ratio(firstPitch, source->format, mixer->format));
    // A source that is not ready yet is silent for this mix only: the state stays playing and no
    // frames are consumed.
    if (need <= 0 || !AudSampleSourceReady(source, need))
        return;
    float gain = 1.0f;
    float pan = 0.0f;
    float pitch = 1.0f;
    {
        AudLock lock(handle->mutex);
        gain = handle->gain.load();
        pan = handle->pan.load();
        pitch = handle->pitch.load();
    }
    // The pitch may have changed since the first load. The need is then worked out again, so that
    // the frames fetched match the pitch they are mixed with.
    if (pitch != firstPitch)
    {
        need = AudMixerFramesNeeded(frames, Ratio(pitch, source->format, mixer->format));
        if (need <= 0 || !AudSampleSourceReady(source, need))
            return;
    }
    const int frameSize = AudFormatFrameSize(&source->format);
    std::uint8_t* fetched = frameSize > 0 ? SourceScratch(mixer, std::size_t(need) * frameSize) : nullptr;
    if (!fetched)
        return;
    // May deliver fewer frames than needed, for instance near the end. The voice then adds only
    // the output frames these cover and leaves the rest of the buffer as it is.
    const std::int32_t got = AudSampleSourceRead(source, fetched, need, nullptr, nullptr);
    AudMixerMixSamples(reinterpret_cast<const std::int16_t*>(fetched), got, &source->format, mixer->mixBuffer,
                       frames, &mixer->format, gain, pan, pitch);
}

int AudMixerMix(AudMixer* mixer, void* out)
{
    // Voices add to what is there, so each mix starts from silence. The 2 is the channel count
    // that AudMixerCreate insists on.
    std::memset(mixer->mixBuffer, 0, sizeof(std::int32_t) * 2 * std::size_t(mixer->frames));
    const std::int32_t count = TakeSnapshot(mixer);
    for (std::int32_t i = 0; i < count; ++i)
    {
        AudHandle* handle = mixer->snapshot[i];
        AudMixerMixHandle(mixer, handle, mixer->frames);
        if (handle->state.load() >= kAudStateFinished)
        {
            // This must be the last use of the handle: as soon as the lock is released, a dispatch
            // on another thread may free a destroyed one.
            AudLock lock(mixer->mixMutex);
            AudListUnlink(&handle->mixLink);
        }
    }
    Convert(mixer, out);
    return 1;
}

int AudMixerDispatch(AudMixer* mixer)
{
    // Held for the whole pass, callbacks included; a thread creating a handle meanwhile waits at
    // the same mutex.
    AudLock lock(mixer->dispatchMutex);
    AudLink* link = mixer->dispatchHead.next;
    while (link != &mixer->dispatchHead)
    {
        // Saved first, because the link lies inside the handle that may be freed below.
        AudLink* next = link->next;
        auto* handle = static_cast<AudHandle*>(link->data);
        // Read once per pass, so a handle that its own callback destroys is freed by a later pass,
        // not by this one.
        const int state = handle->state.load();
        if (state == kAudStateFinished)
        {
            AudHandleCallback callback = nullptr;
            void* context = nullptr;
            {
                AudLock handleLock(handle->mutex);
                // Swapping in null makes the callback fire once, although later passes meet the
                // finished handle again until it is destroyed. It is called after the handle's
                // mutex is released, so it can use functions that take that mutex.
                std::swap(callback, handle->callback);
                std::swap(context, handle->callbackContext);
            }
            if (callback)
                callback(handle, context);
        }
        else if (state == kAudStateDestroyed && !InMixList(mixer, handle))
        {
            AudListUnlink(&handle->dispatchLink);
            FreeHandle(handle);
        }
        link = next;
    }
    return 1;
}

void AudMixerGetFormat(const AudMixer* mixer, AudFormat* format)
{
    *format = mixer->format;
}

std::int32_t AudMixerGetNumFrames(const AudMixer* mixer)
{
    return mixer->frames;
}
