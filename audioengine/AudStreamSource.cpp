// The sample source a handle plays a buffered stream through.

#include "audioengine/AudDataSource.h"
#include "audioengine/AudSampleSource.h"
#include "audioengine/AudStream.h"

namespace
{

// The context holds the stream's creation reference from AudSampleSourceCreateStream until
// StreamClose drops it.
AudBufferedStream* Stream(AudSampleSource* source)
{
    return static_cast<AudBufferedStream*>(source->context);
}

// The seek callback is ignored: this source reads only from the stream, which keeps the jumps of a
// looping inner source in its own list.
std::int32_t StreamRead(AudSampleSource* source, void* destination, std::int32_t frames, AudSeekCallback,
                        void*)
{
    return AudBufferedStreamRead(Stream(source), destination, frames);
}

int StreamEnd(AudSampleSource* source)
{
    return AudBufferedStreamEnd(Stream(source));
}

int StreamReady(AudSampleSource* source, std::int32_t frames)
{
    return AudBufferedStreamReady(Stream(source), frames);
}

int StreamSeek(AudSampleSource* source, std::int32_t frame)
{
    return AudBufferedStreamSeek(Stream(source), frame);
}

std::int32_t StreamTell(AudSampleSource* source, std::int32_t* total)
{
    return AudBufferedStreamTell(Stream(source), total);
}

void StreamClose(AudSampleSource* source)
{
    AudBufferedStreamRelease(Stream(source));
}

} // namespace

AudSampleSource* AudSampleSourceCreateStream(AudStreamManager* manager, AudSampleSource* inner,
                                             std::int32_t frames)
{
    // A null inner gives frame size 0 and is refused with the rest. Dividing the limit instead of
    // multiplying frames avoids overflow: 4-byte frames allow up to 16777216 of them, 67108864
    // bytes.
    const int frameSize = inner ? AudFormatFrameSize(&inner->format) : 0;
    if (!manager || frameSize <= 0 || frames <= 0 || frames > (1 << 26) / frameSize)
        return nullptr;
    AudSampleSource* source = AudSampleSourceCreateRecord();
    if (!source)
        return nullptr;
    AudBufferedStream* stream = AudBufferedStreamCreate(manager, inner, frames * frameSize);
    // The record has no context or callbacks yet, so it is freed directly instead of being
    // released.
    if (!stream)
    {
        AudSampleSourceFreeRecord(source);
        return nullptr;
    }
    source->context = stream;
    source->format = inner->format;
    // Thread safety is added whatever the inner source offers, since playback meets it only
    // through the stream.
    source->flags = inner->flags | kAudFlagThreadSafe;
    source->read = StreamRead;
    source->end = StreamEnd;
    source->ready = StreamReady;
    source->close = StreamClose;
    // Without a seekable inner source, seek and tell are left unset to match the flags.
    if (inner->flags & kAudFlagSeekable)
    {
        source->seek = StreamSeek;
        source->tell = StreamTell;
    }
    return source;
}
