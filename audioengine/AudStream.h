#pragma once

// Buffered streams: a sample source decoded ahead of playback into a ring on the stream thread, read
// by the mix thread through a stream sample source. The stream manager keeps every stream and fills
// them all on each pass.

#include "audioengine/AudFormat.h"
#include "audioengine/AudList.h"

#include <atomic>
#include <cstdint>

struct AudMutex;
struct AudRingBuffer;
struct AudSampleSource;
struct AudBufferedStream;

// Shared between the manager and one stream; the stream pointer is cleared once the stream is gone.
struct AudStreamLink
{
    AudLink link;
    std::int32_t refs;
    AudMutex* fillMutex;
    AudMutex* countMutex;
    AudBufferedStream* stream;
};

struct AudStreamManager
{
    AudLink head;
    AudMutex* mutex;
};

// A position jump reported by a looping inner source: it applies once the reader reaches `frame`
// frames ahead of its position at the time.
struct AudTellJump
{
    AudLink link;
    std::int32_t frame;
    std::int32_t jump;
};

struct AudBufferedStream
{
    AudStreamLink* streamLink;
    AudSampleSource* inner;
    AudRingBuffer* ring;
    AudMutex* produceMutex;
    AudMutex* seekMutex;
    AudMutex* readMutex;
    AudMutex* countMutex;
    std::int32_t refs;
    AudLink tellJumps;
    AudFormat format;
    std::atomic<std::int32_t> seekRequest;
    std::int32_t consumerPosition;
    std::int32_t producerPosition;
    std::atomic<std::int32_t> endFlag;
    std::int32_t innerFlags;
    std::int32_t bufferSize;
    std::int32_t frameSize;
};

// Drops one reference to a link; the last frees it.
void AudStreamLinkRelease(AudStreamLink* link);

AudStreamManager* AudStreamManagerCreate();
void AudStreamManagerDestroy(AudStreamManager* manager);
// Fills every live stream; unlinks and releases the links of streams that are gone.
void AudStreamManagerBuffer(AudStreamManager* manager);

// Null when the byte size is not a power of two or memory runs out. The inner source is acquired.
AudBufferedStream* AudBufferedStreamCreate(AudStreamManager* manager, AudSampleSource* inner,
                                           std::int32_t bytes);
void AudBufferedStreamAcquire(AudBufferedStream* stream);
void AudBufferedStreamRelease(AudBufferedStream* stream);
// One fill from the inner source (the stream thread).
void AudBufferedStreamBuffer(AudBufferedStream* stream);
std::int32_t AudBufferedStreamRead(AudBufferedStream* stream, void* destination, std::int32_t frames);
int AudBufferedStreamReady(AudBufferedStream* stream, std::int32_t frames);
int AudBufferedStreamEnd(AudBufferedStream* stream);
int AudBufferedStreamSeek(AudBufferedStream* stream, std::int32_t frame);
std::int32_t AudBufferedStreamTell(AudBufferedStream* stream, std::int32_t* total);

// A sample source over a new buffered stream of `frames` frames of the inner format.
AudSampleSource* AudSampleSourceCreateStream(AudStreamManager* manager, AudSampleSource* inner,
                                             std::int32_t frames);
