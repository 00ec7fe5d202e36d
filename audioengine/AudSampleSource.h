#pragma once

// A source of PCM frames in a known format: the WAV and Ogg readers, decoded sounds, loops and
// buffered streams all play through this one contract.

#include "audioengine/AudFormat.h"

#include <cstdint>

struct AudMutex;
struct AudSampleSource;

// Reported by a source whose position jumped inside a read: (frames delivered so far in this read,
// jump in frames, context).
using AudSeekCallback = void (*)(std::int32_t framesSoFar, std::int32_t jump, void* context);

struct AudSampleSource
{
    std::int32_t (*read)(AudSampleSource* source, void* destination, std::int32_t frames,
                         AudSeekCallback callback, void* callbackContext);
    int (*end)(AudSampleSource* source);
    int (*ready)(AudSampleSource* source, std::int32_t frames);
    int (*seek)(AudSampleSource* source, std::int32_t frame);
    std::int32_t (*tell)(AudSampleSource* source, std::int32_t* total);
    void (*close)(AudSampleSource* source);
    AudFormat format;
    std::int32_t refs;
    AudMutex* mutex;
    std::int32_t flags;
    void* context;
};

std::int32_t AudSampleSourceRead(AudSampleSource* source, void* destination, std::int32_t frames,
                                 AudSeekCallback callback, void* callbackContext);
int AudSampleSourceEnd(AudSampleSource* source);
// 1 when the source has no ready operation.
int AudSampleSourceReady(AudSampleSource* source, std::int32_t frames);
// -1 when the source cannot seek.
int AudSampleSourceSeek(AudSampleSource* source, std::int32_t frame);
// The current frame, and the total when asked; -1 for both when the source cannot tell.
std::int32_t AudSampleSourceTell(AudSampleSource* source, std::int32_t* total);
int AudSampleSourceFlags(const AudSampleSource* source);
void AudSampleSourceGetFormat(const AudSampleSource* source, AudFormat* format);
void AudSampleSourceAcquire(AudSampleSource* source);
void AudSampleSourceRelease(AudSampleSource* source);

// For the kinds: a record with the reference count 1 and its mutex, everything else zero; null when
// memory runs out.
AudSampleSource* AudSampleSourceCreateRecord();
// Frees a record whose kind never finished setting up (no close runs).
void AudSampleSourceFreeRecord(AudSampleSource* source);
