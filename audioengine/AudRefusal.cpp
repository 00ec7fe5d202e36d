/*
 * Keeps the latest refusal in one variable per thread and puts refusals into words. A reader or
 * decoder sets it before returning null, and its caller must fetch it on that same thread, before
 * another failing call there replaces it.
 */
#include "audioengine/AudRefusal.h"

namespace
{
thread_local AudRefusal tRefusal = kAudRefusalNone;
} // namespace

// Returns string literals, which callers must not free. They have no capital at the start of a
// sentence and no full stop, so they fit into a longer message.
const char* AudRefusalText(AudRefusal refusal)
{
    switch (refusal)
    {
    case kAudRefusalNone:
        return "no refusal";
    case kAudRefusalUnreadable:
        return "the file cannot be read";
    case kAudRefusalUnknownKind:
        return "its extension names no sound format the engine reads";
    case kAudRefusalNotWave:
        return "not a RIFF/WAVE file";
    case kAudRefusalChunkHeaderCut:
        return "the file ends inside a chunk header";
    case kAudRefusalShortFormat:
        return "its format chunk is shorter than 16 bytes";
    case kAudRefusalChunkPastEnd:
        return "a chunk runs past the file's end";
    case kAudRefusalNoFormat:
        return "it has no format chunk";
    case kAudRefusalNoData:
        return "it has no data chunk";
    case kAudRefusalDataBeforeFormat:
        return "its data comes before its format in a stream that cannot go back";
    case kAudRefusalNoChannels:
        return "it has no channels";
    case kAudRefusalTooManyChannels:
        return "it has more than two channels";
    case kAudRefusalRateZero:
        return "its sample rate is 0";
    case kAudRefusalRateTooHigh:
        return "its sample rate is above 2^30";
    case kAudRefusalPartialBytes:
        return "its samples are no whole number of bytes";
    case kAudRefusalNotVorbis:
        return "no Ogg Vorbis headers (not an Ogg Vorbis stream, or one cut short in its headers)";
    case kAudRefusalVorbisHeader:
        return "its Vorbis headers are damaged";
    case kAudRefusalVorbisVersion:
        return "its Vorbis version is unknown";
    case kAudRefusalNoAudio:
        return "it holds no audio";
    case kAudRefusalTooLong:
        return "it is longer than 2 GB of samples";
    case kAudRefusalOutOfMemory:
        return "out of memory";
    }
    // Reached for a value outside the enum. With no default in the switch, a compiler that warns
    // about unhandled enumerators can point out one added without its text.
    return "refused for an unknown reason";
}

void AudSetRefusal(AudRefusal refusal)
{
    tRefusal = refusal;
}

AudRefusal AudGetRefusal()
{
    return tRefusal;
}
