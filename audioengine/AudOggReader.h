#pragma once

// The Ogg Vorbis reader, on libvorbisfile: a sample source of 16-bit PCM from a data source.

struct AudDataSource;
struct AudSampleSource;

// Null, with the thread's refusal saying why (AudRefusal.h), when the decoder cannot open the stream
// or it has no or more than two channels or no usable rate. It holds a reference to the data source. A
// chained stream whose later link changes the channel count or the rate ends where that link begins.
AudSampleSource* AudSampleSourceCreateOgg(AudDataSource* source);

// The int16 of one decoded float sample: v x 32768 truncated toward zero, clamped to -32768 .. 32767
// (NaN gives 0).
short AudOggSampleToInt16(float value);
