#pragma once

// A fully decoded piece of PCM with its format, shared by reference count; sound sources play it from
// memory, each with its own position, so one sound can play in many voices at once.

#include "audioengine/AudFormat.h"

#include <cstdint>

struct AudMemory;
struct AudMutex;
struct AudSampleSource;

struct AudSound
{
    AudMemory* block;
    AudFormat format;
    std::int32_t frames;
    std::int32_t refs;
    AudMutex* mutex;
};

// Over a block (acquired); null when the format has no whole byte per frame or memory runs out.
AudSound* AudSoundCreate(AudMemory* block, const AudFormat* format);
// Every frame the source delivers. A total the source reports is trusted only to size the first
// allocation within a sane bound and never beyond what was read; a source that stops delivering ends
// the sound. Null when a sound of that length does not fit in memory (the thread's refusal says which:
// AudRefusal.h).
AudSound* AudSoundCreateFromSampleSource(AudSampleSource* source);
std::int32_t AudSoundGetFrames(const AudSound* sound);
void AudSoundGetFormat(const AudSound* sound, AudFormat* format);
void AudSoundAcquire(AudSound* sound);
void AudSoundRelease(AudSound* sound);

// A sample source playing the sound from frame 0 (it holds a reference to the sound).
AudSampleSource* AudSampleSourceCreateSound(AudSound* sound);
