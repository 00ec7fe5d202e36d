/*
 * Parses a RIFF/WAVE header and plays its data chunk as a sample source. AudWavReadHeader walks
 * the chunks until both "fmt " and "data" are known and leaves the data source at the first PCM
 * byte; AudSampleSourceCreateWav then checks the format, cuts the size to what is present and
 * installs the callbacks. Reads go straight to the data source, so its position and the frame
 * position must move together, both under the sample source's mutex. Offsets count from the start
 * of the data source, where parsing has to begin. Failures while parsing leave a reason in the
 * thread's refusal.
 */
#include "audioengine/AudWavReader.h"

#include "audioengine/AudAllocator.h"
#include "audioengine/AudDataSource.h"
#include "audioengine/AudMutex.h"
#include "audioengine/AudRefusal.h"
#include "audioengine/AudSampleSource.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{

constexpr std::int64_t kDiscardPiece = 256;

// True only for the full count; after a short read the source has still moved.
bool ReadBytes(AudDataSource* source, void* destination, std::int64_t count)
{
    return AudDataSourceRead(source, destination, 1, count) == count;
}

// Put together byte by byte, so the result does not depend on the machine's byte order. The top
// byte is widened to unsigned first, as shifting it by 24 could overflow an int.
bool ReadU32(AudDataSource* source, std::uint32_t* value)
{
    std::uint8_t b[4];
    if (!ReadBytes(source, b, 4))
        return false;
    *value = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
    return true;
}

std::uint16_t U16At(const std::uint8_t* b)
{
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t U32At(const std::uint8_t* b)
{
    return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
}

bool Seekable(AudDataSource* source)
{
    return (AudDataSourceFlags(source) & kAudFlagSeekable) != 0;
}

// Moves forward by count bytes, by seeking where possible and otherwise by reading into a scrap
// buffer. Success after a seek does not prove that the bytes exist, since a seek may go past the
// end; WhyChunksEnded checks for that later.
bool Skip(AudDataSource* source, std::int64_t count)
{
    if (count <= 0)
        return true;
    if (Seekable(source))
        return AudDataSourceSeek(source, count, 1) == 0;
    std::uint8_t discard[kDiscardPiece];
    while (count > 0)
    {
        // 600 bytes are dropped as 256, 256 and 88.
        const std::int64_t piece = std::min(count, kDiscardPiece);
        if (!ReadBytes(source, discard, piece))
            return false;
        count -= piece;
    }
    return true;
}

int Refuse(AudRefusal refusal)
{
    AudSetRefusal(refusal);
    return -1;
}

bool ReadFmt(AudDataSource* source, std::uint32_t size, AudWavHeader* header)
{
    std::uint8_t b[16];
    // The fields read here fill 16 bytes. A longer chunk is accepted, and the caller skips the
    // rest.
    if (size < 16)
    {
        AudSetRefusal(kAudRefusalShortFormat);
        return false;
    }
    if (!ReadBytes(source, b, 16))
    {
        AudSetRefusal(kAudRefusalChunkPastEnd);
        return false;
    }
    header->fmtSize = size;
    header->formatTag = U16At(b);
    header->channels = U16At(b + 2);
    header->sampleRate = U32At(b + 4);
    header->byteRate = U32At(b + 8);
    header->blockAlign = U16At(b + 12);
    header->bitsPerSample = U16At(b + 14);
    return true;
}

// The playing state of one WAV source. It owns a reference to data; position and ranOut change
// under the source's mutex.
struct WavContext
{
    AudDataSource* data;
    AudWavHeader header;
    std::int32_t frameSize;
    std::int32_t totalFrames;
    std::int32_t position;
    // A read came back short: the file ends before its header said.
    bool ranOut;
};

WavContext* Wav(AudSampleSource* source)
{
    return static_cast<WavContext*>(source->context);
}

std::int32_t WavRead(AudSampleSource* source, void* destination, std::int32_t frames, AudSeekCallback, void*)
{
    WavContext* wav = Wav(source);
    AudLock lock(source->mutex);
    // Limited to the declared data, so that chunks following it are never played as sound.
    const std::int32_t wanted = std::min(frames, wav->totalFrames - wav->position);
    if (wanted <= 0)
        return 0;
    const auto got =
        static_cast<std::int32_t>(AudDataSourceRead(wav->data, destination, wav->frameSize, wanted));
    wav->position += got;
    // Without this a file cut short would never reach totalFrames, and a loop waiting for the end
    // would not stop.
    if (got < wanted)
        wav->ranOut = true;
    return got;
}

int WavEnd(AudSampleSource* source)
{
    WavContext* wav = Wav(source);
    AudLock lock(source->mutex);
    return wav->position >= wav->totalFrames || wav->ranOut ? 1 : 0;
}

int WavSeek(AudSampleSource* source, std::int32_t frame)
{
    WavContext* wav = Wav(source);
    AudLock lock(source->mutex);
    if (frame < 0 || frame > wav->totalFrames)
        return -1;
    // Widened before multiplying, as large files exceed 32 bits. Frame 100 of 4-byte frames with
    // data at 44 lies at byte 444.
    const std::int64_t offset = std::int64_t{frame} * wav->frameSize + wav->header.dataOffset;
    const int result = AudDataSourceSeek(wav->data, offset, 0);
    // The position follows only a seek that worked. A short read earlier no longer counts, as
    // there may be data at the new place.
    if (result == 0)
    {
        wav->position = frame;
        wav->ranOut = false;
    }
    return result;
}

std::int32_t WavTell(AudSampleSource* source, std::int32_t* total)
{
    WavContext* wav = Wav(source);
    AudLock lock(source->mutex);
    if (total)
        *total = wav->totalFrames;
    return wav->position;
}

void WavClose(AudSampleSource* source)
{
    WavContext* wav = Wav(source);
    AudDataSourceRelease(wav->data);
    AudDelete(wav);
}

// The data size, cut to the bytes the source holds behind the data offset.
std::uint32_t DataBytesPresent(AudDataSource* source, const AudWavHeader& header)
{
    // When the end cannot be found, the header's size stands and a short read marks the end
    // instead.
    if (!Seekable(source) || AudDataSourceSeek(source, 0, 2) != 0)
        return header.dataSize;
    const std::int64_t end = AudDataSourceTell(source);
    // Measuring moved the source to its end; playback needs it back at the first PCM byte, also
    // when the tell failed.
    AudDataSourceSeek(source, header.dataOffset, 0);
    if (end < 0)
        return header.dataSize;
    // With data at 44 and a declared 1000 bytes, a file of 644 bytes leaves 600, and one that ends
    // before the data leaves 0.
    const std::int64_t present = std::max<std::int64_t>(0, end - header.dataOffset);
    return static_cast<std::uint32_t>(std::min<std::int64_t>(header.dataSize, present));
}

// Why the chunks ended where the next chunk header should be (at `offset`, read `got` of its 8 bytes).
AudRefusal WhyChunksEnded(AudDataSource* source, std::int64_t got, std::uint64_t offset, bool fmtSeen)
{
    // Some bytes of a chunk header arrived, but not all 8.
    if (got > 0)
        return kAudRefusalChunkHeaderCut;
    // A chunk skipped by seeking may have reached beyond the file; its size said more than was there.
    if (Seekable(source) && AudDataSourceSeek(source, 0, 2) == 0)
    {
        const std::int64_t end = AudDataSourceTell(source);
        // A chunk header at 36 that claims 1000 bytes moves offset to 44 + 1000 = 1044; in a file
        // of 100 bytes, that chunk was cut off.
        if (end >= 0 && offset > static_cast<std::uint64_t>(end))
            return kAudRefusalChunkPastEnd;
    }
    return fmtSeen ? kAudRefusalNoData : kAudRefusalNoFormat;
}

} // namespace

int AudWavReadHeader(AudDataSource* source, AudWavHeader* header)
{
    if (!source || !header)
        return Refuse(kAudRefusalUnreadable);
    *header = AudWavHeader{};
    char id[4];
    // The tests run from left to right and each read takes the next bytes: four of id, four of
    // size, four of id.
    if (!ReadBytes(source, id, 4) || std::memcmp(id, "RIFF", 4) != 0 || !ReadU32(source, &header->riffSize) ||
        !ReadBytes(source, id, 4) || std::memcmp(id, "WAVE", 4) != 0)
    {
        return Refuse(kAudRefusalNotWave);
    }
    // Counts the bytes passed so far, here the 12 of the RIFF header. It is kept by hand because a
    // source that cannot seek has to be parsed too, and in 64 bits because chunk sizes can add up
    // beyond 32.
    std::uint64_t offset = 12;
    bool fmtSeen = false;
    bool dataSeen = false;
    bool atData = false;
    while (!(fmtSeen && dataSeen))
    {
        std::uint8_t chunkHeader[8];
        const std::int64_t got = AudDataSourceRead(source, chunkHeader, 1, 8);
        if (got != 8)
            return Refuse(WhyChunksEnded(source, got, offset, fmtSeen));
        std::memcpy(id, chunkHeader, 4);
        const std::uint32_t size = U32At(chunkHeader + 4);
        offset += 8;
        // RIFF pads every odd-sized chunk to an even size.
        const std::uint64_t padded = std::uint64_t{size} + (size & 1u);
        // Only the first "fmt " and the first "data" count; later ones are skipped like unknown
        // chunks.
        if (std::memcmp(id, "fmt ", 4) == 0 && !fmtSeen)
        {
            if (!ReadFmt(source, size, header))
                return -1;
            // ReadFmt took 16 bytes. A size of 18 leaves 2 to skip, and so does 17, which is
            // padded to 18.
            if (!Skip(source, static_cast<std::int64_t>(padded - 16)))
                return Refuse(kAudRefusalChunkPastEnd);
            fmtSeen = true;
            atData = false;
        }
        else if (std::memcmp(id, "data", 4) == 0 && !dataSeen)
        {
            // dataOffset has 32 bits, and a cut-off value would point into the wrong place.
            if (offset > std::numeric_limits<std::uint32_t>::max())
                return Refuse(kAudRefusalChunkPastEnd);
            header->dataSize = size;
            header->dataOffset = static_cast<std::uint32_t>(offset);
            dataSeen = true;
            atData = true;
            // Data before "fmt ": step over it to find the format, and come back later.
            if (!fmtSeen && !Skip(source, static_cast<std::int64_t>(padded)))
                return Refuse(kAudRefusalChunkPastEnd);
        }
        else if (!Skip(source, static_cast<std::int64_t>(padded)))
        {
            return Refuse(kAudRefusalChunkPastEnd);
        }
        offset += padded;
    }
    // The data chunk was passed on the way to the format, and this source cannot go back to it.
    if (!atData && !Seekable(source))
        return Refuse(kAudRefusalDataBeforeFormat);
    if (!atData && AudDataSourceSeek(source, header->dataOffset, 0) != 0)
        return Refuse(kAudRefusalChunkPastEnd);
    return 1;
}

namespace
{

// Why a parsed header describes no playable PCM, or none.
AudRefusal WhyNotPlayable(const AudWavHeader& header, int frameSize)
{
    // The order decides which reason is given when several apply.
    if (header.channels == 0)
        return kAudRefusalNoChannels;
    if (header.channels > 2)
        return kAudRefusalTooManyChannels;
    if (header.sampleRate == 0)
        return kAudRefusalRateZero;
    if (frameSize <= 0)
        return kAudRefusalPartialBytes;
    return kAudRefusalNone;
}

} // namespace

AudSampleSource* AudSampleSourceCreateWav(AudDataSource* source)
{
    if (!source)
        return nullptr;
    // Taken before parsing; each failure below gives it back, and on success the context keeps it
    // until WavClose.
    AudDataSourceAcquire(source);
    AudWavHeader header{};
    AudFormat format{};
    int frameSize = 0;
    const bool parsed = AudWavReadHeader(source, &header) == 1;
    if (parsed)
    {
        // The rate is capped so that it fits the signed field.
        format = AudFormat{static_cast<std::int32_t>(std::min<std::uint32_t>(header.sampleRate, 1u << 30)),
                           header.bitsPerSample, header.channels};
        frameSize = AudFormatFrameSize(&format);
    }
    // A failed parse has already set its reason, so it is read back and both kinds of failure
    // share one exit.
    const AudRefusal refusal = parsed ? WhyNotPlayable(header, frameSize) : AudGetRefusal();
    if (!parsed || refusal != kAudRefusalNone)
    {
        AudSetRefusal(refusal);
        AudDataSourceRelease(source);
        return nullptr;
    }
    // Done before the frame count is worked out, so that the total reported by WavTell matches the
    // bytes present where the source can seek.
    header.dataSize = DataBytesPresent(source, header);
    AudSampleSource* sample = AudSampleSourceCreateRecord();
    auto* wav = sample ? AudNew<WavContext>() : nullptr;
    if (!wav)
    {
        AudSetRefusal(kAudRefusalOutOfMemory);
        AudSampleSourceFreeRecord(sample);
        AudDataSourceRelease(source);
        return nullptr;
    }
    // An incomplete last frame is dropped: 1003 bytes of 4-byte frames give 250. The frame size is
    // above zero here, as WhyNotPlayable refuses others.
    const std::uint32_t frames = header.dataSize / static_cast<std::uint32_t>(frameSize);
    *wav = WavContext{
        source,
        header,
        frameSize,
        static_cast<std::int32_t>(std::min<std::uint32_t>(frames, std::numeric_limits<std::int32_t>::max())),
        0,
        false};
    sample->context = wav;
    sample->format = format;
    sample->flags = kAudFlagThreadSafe;
    sample->read = WavRead;
    sample->end = WavEnd;
    sample->close = WavClose;
    // Seek and tell are offered only when the data source can seek, as WavSeek passes its move on
    // to it.
    if (AudDataSourceFlags(source) & kAudFlagSeekable)
    {
        sample->flags |= kAudFlagSeekable;
        sample->seek = WavSeek;
        sample->tell = WavTell;
    }
    return sample;
}
