#pragma once

// Why the engine refused a sound's bytes. A reader or a decoder that gives nothing back sets the
// calling thread's refusal, so that its caller can say why in its log and in its own error; a success
// leaves the refusal as it was, so clear it (AudSetRefusal(kAudRefusalNone)) before the call it should
// describe.
enum AudRefusal
{
    kAudRefusalNone = 0,
    kAudRefusalUnreadable,
    kAudRefusalUnknownKind,
    kAudRefusalNotWave,
    kAudRefusalChunkHeaderCut,
    kAudRefusalShortFormat,
    kAudRefusalChunkPastEnd,
    kAudRefusalNoFormat,
    kAudRefusalNoData,
    kAudRefusalDataBeforeFormat,
    kAudRefusalNoChannels,
    kAudRefusalTooManyChannels,
    kAudRefusalRateZero,
    kAudRefusalRateTooHigh,
    kAudRefusalPartialBytes,
    kAudRefusalNotVorbis,
    kAudRefusalVorbisHeader,
    kAudRefusalVorbisVersion,
    kAudRefusalNoAudio,
    kAudRefusalTooLong,
    kAudRefusalOutOfMemory,
};

// The refusal in words, for a person: "a chunk runs past the file's end".
const char* AudRefusalText(AudRefusal refusal);

void AudSetRefusal(AudRefusal refusal);
AudRefusal AudGetRefusal();
