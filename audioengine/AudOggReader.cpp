/*
 * Decodes Ogg Vorbis through libvorbisfile and hands it out as interleaved 16-bit frames behind
 * the function pointers of a sample source. The create function takes a reference to the data
 * source, opens the decoder on callbacks that read it, checks the format and then installs the
 * operations. A read pulls planar floats from the decoder, converts them and records the end in
 * the context. Read, end, seek and tell share the decoder and that flag under the sample source's
 * mutex.
 */
#include "audioengine/AudOggReader.h"

#include "audioengine/AudAllocator.h"
#include "audioengine/AudDataSource.h"
#include "audioengine/AudMutex.h"
#include "audioengine/AudRefusal.h"
#include "audioengine/AudSampleSource.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <limits>

namespace
{

// A hole in the stream (lost or damaged pages) is stepped over this many times in a row before the
// read gives up on it.
constexpr int kHolesInARow = 8;

// Must stay at one address while the decoder is open, since libvorbisfile is given the address of
// cell and passes it to the callbacks, which fetch the data source pointer through it. data is the
// reference that OggClose releases.
struct OggContext
{
    AudDataSource* data;
    int endReached;
    OggVorbis_File file;
    vorbis_info* info;
    AudDataSource* cell;
};

OggContext* Ogg(AudSampleSource* source)
{
    return static_cast<OggContext*>(source->context);
}

std::size_t CallbackRead(void* buffer, std::size_t size, std::size_t count, void* cell)
{
    const std::int64_t got =
        AudDataSourceRead(*static_cast<AudDataSource**>(cell), buffer, static_cast<std::int64_t>(size),
                          static_cast<std::int64_t>(count));
    // A failed read is reported as 0 bytes, since a negative count cast to size_t would look like
    // a huge one.
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

int CallbackSeek(void* cell, ogg_int64_t offset, int whence)
{
    if (whence < 0 || whence > 2)
        return -1;
    return AudDataSourceSeek(*static_cast<AudDataSource**>(cell), offset, whence);
}

int CallbackClose(void*)
{
    // The sample source releases the data source itself.
    return 1;
}

long CallbackTell(void* cell)
{
    return static_cast<long>(AudDataSourceTell(*static_cast<AudDataSource**>(cell)));
}

#if defined(__SSE2__)
// Four samples at a time with the same rule as AudOggSampleToInt16: NaN to 0, clamp, truncate.
inline __m128i ConvertFour(const float* in)
{
    __m128 x = _mm_mul_ps(_mm_loadu_ps(in), _mm_set1_ps(32768.0f));
    // The ordered compare gives an all-zero mask for NaN, so the AND turns it into 0. This has to
    // come before the clamp, since _mm_max_ps returns its second operand for a NaN, which would
    // make it -32768.
    x = _mm_and_ps(x, _mm_cmpord_ps(x, x));
    x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
    return _mm_cvttps_epi32(x);
}

// Converts whole SIMD blocks and returns the number of frames done, leaving the rest to
// Interleave's scalar loop: of 7 stereo frames it converts 4, of 7 mono frames none.
long InterleaveFast(float** pcm, int channels, long frames, short* out)
{
    long f = 0;
    if (channels == 2)
    {
        for (; f + 4 <= frames; f += 4)
        {
            const __m128i left = ConvertFour(pcm[0] + f);
            const __m128i right = ConvertFour(pcm[1] + f);
            const __m128i packed =
                _mm_packs_epi32(_mm_unpacklo_epi32(left, right), _mm_unpackhi_epi32(left, right));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * f), packed);
        }
    }
    else if (channels == 1)
    {
        for (; f + 8 <= frames; f += 8)
        {
            const __m128i packed = _mm_packs_epi32(ConvertFour(pcm[0] + f), ConvertFour(pcm[0] + f + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + f), packed);
        }
    }
    return f;
}
#else
long InterleaveFast(float**, int, long, short*)
{
    return 0;
}
#endif

void Interleave(float** pcm, int channels, long frames, short* out)
{
    for (long f = InterleaveFast(pcm, channels, frames, out); f < frames; ++f)
    {
        for (int c = 0; c < channels; ++c)
            out[f * channels + c] = AudOggSampleToInt16(pcm[c][f]);
    }
}

// True when the link the decoder is in plays in the source's format.
bool SameFormat(AudSampleSource* source, OggContext* ogg, int bitstream)
{
    const vorbis_info* info = ov_info(&ogg->file, bitstream);
    return info && info->channels == source->format.channels && info->rate == source->format.rate;
}

// The decoder may return fewer frames than asked, so this loops until the request is full or
// nothing more comes. The lock is retaken for each decode and held through Interleave, because pcm
// points into the decoder's own buffers, which a seek from another thread could change.
std::int32_t OggRead(AudSampleSource* source, void* destination, std::int32_t frames, AudSeekCallback, void*)
{
    OggContext* ogg = Ogg(source);
    auto* out = static_cast<short*>(destination);
    const int channels = source->format.channels;
    std::int32_t delivered = 0;
    int holes = 0;
    while (delivered < frames)
    {
        AudLock lock(source->mutex);
        float** pcm = nullptr;
        int bitstream = 0;
        const long got = ov_read_float(&ogg->file, &pcm, frames - delivered, &bitstream);
        // The ninth hole in a row fails this test and ends the read without setting endReached, so
        // a later read starts with a fresh count and may go on.
        if (got == OV_HOLE && ++holes <= kHolesInARow)
            continue;
        if (got <= 0 || !SameFormat(source, ogg, bitstream))
        {
            // The end, a damaged stream, or a chained link in another format: nothing more comes.
            if (got != OV_HOLE)
                ogg->endReached = 1;
            break;
        }
        holes = 0;
        const long take = std::min<long>(got, frames - delivered);
        Interleave(pcm, channels, take, out + static_cast<std::ptrdiff_t>(delivered) * channels);
        delivered += static_cast<std::int32_t>(take);
    }
    return delivered;
}

// The flag is set by a read that finds nothing more, so a read that takes exactly the last frames
// still leaves this at 0 until the next one.
int OggEnd(AudSampleSource* source)
{
    AudLock lock(source->mutex);
    return Ogg(source)->endReached;
}

int OggSeek(AudSampleSource* source, std::int32_t frame)
{
    OggContext* ogg = Ogg(source);
    AudLock lock(source->mutex);
    const int result = ov_pcm_seek(&ogg->file, frame);
    ogg->endReached = 0;
    return result;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, while libvorbisfile's small
// negative error codes pass unchanged.
std::int32_t ClampToI32(ogg_int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<ogg_int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
}

std::int32_t OggTell(AudSampleSource* source, std::int32_t* total)
{
    OggContext* ogg = Ogg(source);
    AudLock lock(source->mutex);
    if (total)
        *total = ClampToI32(ov_pcm_total(&ogg->file, -1));
    return ClampToI32(ov_pcm_tell(&ogg->file));
}

// Also used by the create function when the format is refused. The context goes last, since the
// decoder state lives inside it; the record is left to the caller.
void OggClose(AudSampleSource* source)
{
    OggContext* ogg = Ogg(source);
    ov_clear(&ogg->file);
    AudDataSourceRelease(ogg->data);
    AudDelete(ogg);
}

// Why libvorbisfile did not open the stream.
AudRefusal WhyNotOpened(int result)
{
    switch (result)
    {
    case OV_EREAD:
        return kAudRefusalUnreadable;
    case OV_EVERSION:
        return kAudRefusalVorbisVersion;
    case OV_EBADHEADER:
        return kAudRefusalVorbisHeader;
    default:
        return kAudRefusalNotVorbis;
    }
}

// Why the stream's first link plays in no format the engine takes, or none.
AudRefusal WhyNotPlayable(const vorbis_info* info)
{
    if (!info)
        return kAudRefusalVorbisHeader;
    if (info->channels < 1)
        return kAudRefusalNoChannels;
    if (info->channels > 2)
        return kAudRefusalTooManyChannels;
    if (info->rate <= 0)
        return kAudRefusalRateZero;
    if (info->rate > (1l << 30))
        return kAudRefusalRateTooHigh;
    return kAudRefusalNone;
}

} // namespace

short AudOggSampleToInt16(float value)
{
    const float scaled = value * 32768.0f;
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    // NaN fails both comparisons above and has to be caught before the cast to int, which is
    // undefined for it.
    if (scaled != scaled)
        return 0;
    return static_cast<short>(static_cast<int>(scaled));
}

AudSampleSource* AudSampleSourceCreateOgg(AudDataSource* source)
{
    if (!source)
        return nullptr;
    AudDataSourceAcquire(source);
    AudSampleSource* sample = AudSampleSourceCreateRecord();
    auto* ogg = sample ? AudNew<OggContext>() : nullptr;
    if (!ogg)
    {
        AudSetRefusal(kAudRefusalOutOfMemory);
        AudSampleSourceFreeRecord(sample);
        AudDataSourceRelease(source);
        return nullptr;
    }
    sample->context = ogg;
    ogg->data = source;
    ogg->cell = source;
    ogg->endReached = 0;
    const bool seekable = (AudDataSourceFlags(source) & kAudFlagSeekable) != 0;
    const ov_callbacks callbacks{CallbackRead, seekable ? CallbackSeek : nullptr, CallbackClose,
                                 seekable ? CallbackTell : nullptr};
    const int opened = ov_open_callbacks(&ogg->cell, &ogg->file, nullptr, 0, callbacks);
    // ov_open_callbacks cleans up its own state when it fails, so ov_clear is not called, and the
    // data source reference is released here.
    if (opened != 0)
    {
        AudSetRefusal(WhyNotOpened(opened));
        AudDelete(ogg);
        AudSampleSourceFreeRecord(sample);
        AudDataSourceRelease(source);
        return nullptr;
    }
    ogg->info = ov_info(&ogg->file, -1);
    if (seekable)
        ov_pcm_seek(&ogg->file, 0);
    const AudRefusal refusal = WhyNotPlayable(ogg->info);
    if (refusal != kAudRefusalNone)
    {
        AudSetRefusal(refusal);
        OggClose(sample);
        AudSampleSourceFreeRecord(sample);
        return nullptr;
    }
    sample->format = AudFormat{static_cast<std::int32_t>(ogg->info->rate), 16, ogg->info->channels};
    sample->flags = kAudFlagThreadSafe | (seekable ? kAudFlagSeekable : 0);
    sample->read = OggRead;
    sample->end = OggEnd;
    sample->close = OggClose;
    // Left null otherwise, which makes AudSampleSourceSeek and AudSampleSourceTell return -1.
    if (seekable)
    {
        sample->seek = OggSeek;
        sample->tell = OggTell;
    }
    return sample;
}
