/*
 * Builds decoded sounds and playable voices by stacking creators: a data source, the reader its
 * extension names, a loop when the caller asks for one, for the streamed voices a buffered stream,
 * and a mixer handle on top. Each layer keeps the one below it alive, so the code here drops its
 * own creation reference once the next layer exists. A null from one step runs through the helpers
 * to the result. In the streamed voices the loop lies beneath the stream, so the jump back is
 * decoded ahead; in the others the handle plays the loop directly.
 */
#include "audioengine/AudShortcuts.h"

#include "audioengine/AudDataSource.h"
#include "audioengine/AudLoopSource.h"
#include "audioengine/AudMemory.h"
#include "audioengine/AudMixer.h"
#include "audioengine/AudMutex.h"
#include "audioengine/AudOggReader.h"
#include "audioengine/AudRefusal.h"
#include "audioengine/AudSampleSource.h"
#include "audioengine/AudSound.h"
#include "audioengine/AudStream.h"
#include "audioengine/AudWavReader.h"

#include <strings.h>

namespace
{

// Times a frame size of 1, 2 or 4 bytes this stays a power of two, as a buffered stream requires:
// 131072 * 4 = 524288 bytes.
constexpr std::int32_t kStreamFrames = 131072;

// A loop source over the whole of `inner` (whose creation reference it takes over); null on failure,
// with inner released.
AudSampleSource* LoopOver(AudSampleSource* inner)
{
    AudSampleSource* loop = AudSampleSourceCreateLoop(inner);
    // Released whether or not the loop was made: a loop holds its own reference to inner, and on
    // failure nothing else would free it.
    AudSampleSourceRelease(inner);
    if (loop)
        AudLoopSourceSetRange(loop, -1, 0);
    return loop;
}

// A handle on the outermost source, with the loop (when asked for) handed to the caller; every
// creation reference not handed out is dropped.
AudHandle* HandleOver(AudMixer* mixer, AudSampleSource* source, AudHandleCallback callback, void* context,
                      AudSampleSource** loop)
{
    if (loop)
        *loop = nullptr;
    if (!source)
        return nullptr;
    // The mixer is used only past the null check, so AudHandleCreateMemory may come here with a
    // null mixer: it then has no source either.
    AudHandle* handle = AudMixerCreateHandle(mixer, source);
    if (!handle)
    {
        AudSampleSourceRelease(source);
        return nullptr;
    }
    // The creation reference becomes the caller's or is dropped; the handle holds its own.
    if (loop)
        *loop = source;
    else
        AudSampleSourceRelease(source);
    AudHandleSetCallback(handle, callback, context);
    return handle;
}

AudSampleSource* MaybeLoop(AudSampleSource* inner, AudSampleSource** loop)
{
    return inner && loop ? LoopOver(inner) : inner;
}

} // namespace

AudSampleSource* AudSampleSourceCreateForExtension(AudDataSource* source, const char* extension)
{
    if (source && extension && strcasecmp(extension, "ogg") == 0)
        return AudSampleSourceCreateOgg(source);
    if (source && extension && strcasecmp(extension, "wav") == 0)
        return AudSampleSourceCreateWav(source);
    // A null source is reported as unreadable even when the extension is unknown as well.
    AudSetRefusal(source ? kAudRefusalUnknownKind : kAudRefusalUnreadable);
    return nullptr;
}

AudSound* AudSoundLoadFile(const char* path, const char* extension)
{
    AudDataSource* data = AudDataSourceCreateFile(path);
    if (!data)
    {
        AudSetRefusal(kAudRefusalUnreadable);
        return nullptr;
    }
    AudSampleSource* reader = AudSampleSourceCreateForExtension(data, extension);
    // A reader that opened keeps its own reference to the data; after a failure this drops the
    // last one.
    AudDataSourceRelease(data);
    if (!reader)
        return nullptr;
    AudSound* sound = AudSoundCreateFromSampleSource(reader);
    AudSampleSourceRelease(reader);
    return sound;
}

AudMemory* AudMemoryLoadFile(const char* path)
{
    AudDataSource* data = AudDataSourceCreateFile(path);
    if (!data)
        return nullptr;
    AudMemory* block = AudMemoryCreateFromDataSource(data);
    AudDataSourceRelease(data);
    return block;
}

AudHandle* AudHandleCreate(AudMixer* mixer, AudSound* sound, AudHandleCallback callback, void* context,
                           AudSampleSource** loop)
{
    if (!mixer || !sound)
    {
        if (loop)
            *loop = nullptr;
        return nullptr;
    }
    return HandleOver(mixer, MaybeLoop(AudSampleSourceCreateSound(sound), loop), callback, context, loop);
}

AudHandle* AudHandleCreateMemory(AudMixer* mixer, AudMemory* block, const char* extension,
                                 AudHandleCallback callback, void* context, AudSampleSource** loop)
{
    AudDataSource* data = mixer ? AudDataSourceCreateMemory(block) : nullptr;
    AudSampleSource* reader = AudSampleSourceCreateForExtension(data, extension);
    AudDataSourceRelease(data);
    return HandleOver(mixer, MaybeLoop(reader, loop), callback, context, loop);
}

AudHandle* AudHandleCreateBufferedDataSource(AudMixer* mixer, AudStreamManager* streams,
                                             AudDataSource* source, const char* extension,
                                             AudHandleCallback callback, void* context,
                                             AudSampleSource** loop)
{
    if (loop)
        *loop = nullptr;
    AudSampleSource* reader =
        mixer && streams ? AudSampleSourceCreateForExtension(source, extension) : nullptr;
    AudSampleSource* inner = MaybeLoop(reader, loop);
    if (!inner)
        return nullptr;
    // The stream and the handle hold their own references; the loop goes to the caller when asked for.
    AudSampleSource* stream = AudSampleSourceCreateStream(streams, inner, kStreamFrames);
    // Null is passed for the loop because the outermost source here is the stream, while the
    // caller is owed the loop beneath it.
    AudHandle* handle = HandleOver(mixer, stream, callback, context, nullptr);
    // Handed out only along with a live handle; otherwise *loop keeps the null set at the top.
    if (loop && handle)
        *loop = inner;
    else
        AudSampleSourceRelease(inner);
    return handle;
}

AudHandle* AudHandleCreateBufferedFile(AudMixer* mixer, AudStreamManager* streams, const char* path,
                                       const char* extension, AudHandleCallback callback, void* context,
                                       AudSampleSource** loop)
{
    AudDataSource* data = AudDataSourceCreateFile(path);
    AudHandle* handle =
        AudHandleCreateBufferedDataSource(mixer, streams, data, extension, callback, context, loop);
    AudDataSourceRelease(data);
    return handle;
}
