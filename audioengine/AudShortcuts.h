#pragma once

// Shortcuts: a whole sound from a file, a voice for a sound, and the streamed voices.

#include <cstdint>

#include "audioengine/AudHandle.h"

struct AudDataSource;
struct AudMemory;
struct AudMixer;
struct AudSampleSource;
struct AudSound;
struct AudStreamManager;

// The reader the extension names ("ogg" or "wav", without regard to case) over the data source; null
// for another extension or a stream that does not open, with the thread's refusal saying why.
AudSampleSource* AudSampleSourceCreateForExtension(AudDataSource* source, const char* extension);
// The whole file decoded; null for a missing file, an extension other than ogg or wav, or an
// undecodable file, with the thread's refusal saying why (AudRefusal.h).
AudSound* AudSoundLoadFile(const char* path, const char* extension);
AudMemory* AudMemoryLoadFile(const char* path);
// A voice for the sound. With `loop` given, a loop source over the whole sound sits in front of it and
// is handed to the caller with one reference.
AudHandle* AudHandleCreate(AudMixer* mixer, AudSound* sound, AudHandleCallback callback, void* context,
                           AudSampleSource** loop);
AudHandle* AudHandleCreateMemory(AudMixer* mixer, AudMemory* block, const char* extension,
                                 AudHandleCallback callback, void* context, AudSampleSource** loop);
// A voice decoding through a buffered stream of 131072 frames filled on the stream thread.
AudHandle* AudHandleCreateBufferedDataSource(AudMixer* mixer, AudStreamManager* streams,
                                             AudDataSource* source, const char* extension,
                                             AudHandleCallback callback, void* context,
                                             AudSampleSource** loop);
AudHandle* AudHandleCreateBufferedFile(AudMixer* mixer, AudStreamManager* streams, const char* path,
                                       const char* extension, AudHandleCallback callback, void* context,
                                       AudSampleSource** loop);
