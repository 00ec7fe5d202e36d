// One frame of a stream: its audio payload, user bytes, change bitmaps, motion data and coefficient
// stream, each checked against the format's limits before any pixel of the picture changes.

#include "videocodec/VidAudio.h"
#include "videocodec/VidBlocks.h"
#include "videocodec/VidDecoderState.h"
#include "videocodec/VidIdct.h"
#include "videocodec/VidInflate.h"

#include <cstring>

namespace
{
// Bounded little-endian reads over a frame's bytes.
struct TByteReader
{
    const std::uint8_t* p;
    std::uint32_t left;

    // The length is tested before anything moves, so a failed read leaves both members and `*out`
    // as they were. The pointer handed out refers to the frame's own bytes, not to a copy, and n =
    // 0 succeeds even at the end.
    bool Take(std::uint32_t n, const std::uint8_t** out)
    {
        if (n > left)
            return false;
        *out = p;
        p += n;
        left -= n;
        return true;
    }
    bool U8(std::uint32_t* v)
    {
        const std::uint8_t* b = nullptr;
        if (!Take(1, &b))
            return false;
        *v = b[0];
        return true;
    }
    bool U16(std::uint32_t* v)
    {
        const std::uint8_t* b = nullptr;
        if (!Take(2, &b))
            return false;
        *v = zvd::ReadU16(b);
        return true;
    }
    bool U32(std::uint32_t* v)
    {
        const std::uint8_t* b = nullptr;
        if (!Take(4, &b))
            return false;
        *v = zvd::ReadU32(b);
        return true;
    }
};

// 65535 / 2 = 32767 coded bytes, which become at most 65534 bytes of samples and so fit the
// decoded limit.
constexpr std::uint32_t kMaxCodedAudioInput = zvd::kMaxDecodedAudio / 2; // bytes that decode to 2 each

// Clears the length first, so a payload that fails to decode leaves no stale count behind. A
// stream without audio and an empty payload both succeed with length 0.
int DecodeAudio(TVidDecoder* d, const std::uint8_t* payload, std::uint32_t length)
{
    d->nAudioLength = 0;
    if (!d->bAudio || length == 0)
        return 1;
    const std::uint8_t coding = d->Header[zvd::kAudioCodingOffset];
    const std::uint8_t bits = d->Header[zvd::kAudioBitsOffset];
    TVidWorkspace* work = VidAcquireWorkspace(d);
    std::uint32_t produced = 0;
    int ok = 1;
    if (coding == zvd::kAudioPcm)
    {
        ok = VidInflate(work->pInflater, payload, length, d->pAudio, zvd::kMaxDecodedAudio, &produced);
    }
    else if (coding == zvd::kAudioMuLaw || coding == zvd::kAudioAdpcm)
    {
        std::uint32_t inflated = 0;
        ok = VidInflate(work->pInflater, payload, length, d->pAudioSecond, kMaxCodedAudioInput, &inflated) &&
             VidAudioDecodeChunk(d->pAudioSecond, inflated, reinterpret_cast<std::int16_t*>(d->pAudio),
                                 zvd::kMaxDecodedAudio, &produced, bits,
                                 coding == zvd::kAudioMuLaw ? kVidAudioModeMuLaw : kVidAudioModeAdpcm);
    }
    else
    {
        // Any other coding value is taken as raw bytes. `length` was read from a 16-bit field, so
        // it cannot exceed 65535, the capacity the PCM branch gives for the same buffer.
        std::memcpy(d->pAudio, payload, length);
        produced = length;
    }
    // Released before `ok` is looked at, so the failure path gives the workspace back too.
    VidReleaseWorkspace(d);
    if (!ok)
        return 0;
    d->nAudioLength = static_cast<std::uint16_t>(produced);
    return 1;
}

// Unpacks one bitmap, least significant bit first, into one byte per block; returns its 0 bits.
std::uint32_t UnpackBitmap(const std::uint8_t* bits, std::uint32_t count, std::uint8_t* out)
{
    // The 0 bits are the blocks that carry coefficients, hence the count of zeros. Byte 0x05 with
    // count 4 unpacks to 1, 0, 1, 0 and returns 2.
    std::uint32_t zeros = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        out[i] = (bits[i / 8] >> (i % 8)) & 1;
        zeros += out[i] ^ 1u;
    }
    return zeros;
}

// Reads four 16-bit block counts, a 16-bit compressed length and the deflated bitmaps, in the
// plane order luma, Cb, Cr, alpha that DecodePlanes also uses. The maps are overwritten while
// checking, so after a failure they may be half new; the next picture decode fills them again.
int ReadChangeMaps(TVidDecoder* d, TByteReader& r, TVidWorkspace* work)
{
    std::uint32_t counts[4];
    std::uint32_t compressed = 0;
    const std::uint8_t* bytes = nullptr;
    for (std::uint32_t& count : counts)
        if (!r.U16(&count))
            return 0;
    if (!r.U16(&compressed) || compressed > d->nMaxChunk || !r.Take(compressed, &bytes))
        return 0;
    const zvd::TPlaneGeometry& g = d->Geometry;
    const std::uint32_t totals[4] = {g.lumaBlocks, g.chromaBlocks, g.chromaBlocks,
                                     d->bAlpha ? g.lumaBlocks : 0};
    // Each bitmap is rounded up to whole bytes on its own. A 64x64 picture has 64 luma and 16 + 16
    // chroma blocks, so it needs 8 + 2 + 2 = 12 bytes, or 20 with alpha.
    std::uint32_t expected = 0;
    for (std::uint32_t total : totals)
        expected += zvd::BitmapBytes(total);
    std::uint32_t produced = 0;
    // The size has to match exactly: the loop below walks the bitmaps without further bounds
    // checks.
    if (!VidInflate(work->pInflater, bytes, compressed, work->pBuffer, work->nSize, &produced) ||
        produced != expected)
        return 0;
    const std::uint8_t* bits = work->pBuffer;
    for (int plane = 0; plane < 4; ++plane)
    {
        if (totals[plane] == 0)
        {
            if (counts[plane] != 0)
                return 0;
            continue;
        }
        // The stated count must equal the zeros in the map, because later stages use the count to
        // unpack blocks and the map to place them.
        if (UnpackBitmap(bits, totals[plane], d->ChangeMaps[plane]) != counts[plane])
            return 0;
        d->CodedCounts[plane] = static_cast<std::uint16_t>(counts[plane]);
        bits += zvd::BitmapBytes(totals[plane]);
    }
    return 1;
}

// A key frame carries no bitmaps: every block is coded. This fills the same counts and maps as
// ReadChangeMaps, so DecodePicture can treat both frame kinds alike; an alpha count of 0 makes
// DecodePlanes skip that plane.
void SetKeyMaps(TVidDecoder* d)
{
    const zvd::TPlaneGeometry& g = d->Geometry;
    d->CodedCounts[0] = static_cast<std::uint16_t>(g.lumaBlocks);
    d->CodedCounts[1] = static_cast<std::uint16_t>(g.chromaBlocks);
    d->CodedCounts[2] = static_cast<std::uint16_t>(g.chromaBlocks);
    d->CodedCounts[3] = static_cast<std::uint16_t>(d->bAlpha ? g.lumaBlocks : 0);
    std::memset(d->ChangeMaps[0], 0, g.lumaBlocks);
    std::memset(d->ChangeMaps[1], 0, g.chromaBlocks);
    std::memset(d->ChangeMaps[2], 0, g.chromaBlocks);
    if (d->bAlpha)
        std::memset(d->ChangeMaps[3], 0, g.lumaBlocks);
}

// Each byte packs two components, high nibble first, stored as 8 minus the value, which gives a
// range of -7..8. 0x88 is no movement, and 0x3A gives 5 and -2.
void UnpackMotion(const std::uint8_t* bytes, std::uint32_t count, std::int8_t* motion)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        motion[2 * i] = static_cast<std::int8_t>(8 - (bytes[i] >> 4));
        motion[2 * i + 1] = static_cast<std::int8_t>(8 - (bytes[i] & 15));
    }
}

// The inflated data is one motion byte per luma block, one per chroma block, then a copy bitmap
// for each. A 64x64 picture needs 64 + 16 + 8 + 2 = 90 bytes.
int ReadMotion(TVidDecoder* d, TByteReader& r, TVidWorkspace* work)
{
    std::uint32_t compressed = 0;
    const std::uint8_t* bytes = nullptr;
    if (!r.U16(&compressed) || compressed > d->nMaxChunk || !r.Take(compressed, &bytes))
        return 0;
    const zvd::TPlaneGeometry& g = d->Geometry;
    const std::uint32_t expected =
        g.lumaBlocks + g.chromaBlocks + zvd::BitmapBytes(g.lumaBlocks) + zvd::BitmapBytes(g.chromaBlocks);
    std::uint32_t produced = 0;
    // This reuses the buffer that held the change bitmaps, so it must run after ReadChangeMaps has
    // unpacked them.
    if (!VidInflate(work->pInflater, bytes, compressed, work->pBuffer, work->nSize, &produced) ||
        produced != expected)
        return 0;
    const std::uint8_t* p = work->pBuffer;
    UnpackMotion(p, g.lumaBlocks, d->pMotionLuma);
    p += g.lumaBlocks;
    UnpackMotion(p, g.chromaBlocks, d->pMotionChroma);
    p += g.chromaBlocks;
    UnpackBitmap(p, g.lumaBlocks, d->pCopyLuma);
    p += zvd::BitmapBytes(g.lumaBlocks);
    UnpackBitmap(p, g.chromaBlocks, d->pCopyChroma);
    // Motion is accepted or refused here, while the pictures are still untouched; ApplyCopies
    // makes no check of its own.
    return VidCopiesInside(g.lumaWidth, g.lumaHeight, d->pCopyLuma, d->pMotionLuma) &&
           VidCopiesInside(g.chromaWidth, g.chromaHeight, d->pCopyChroma, d->pMotionChroma);
}

// Copies each plane as one run of width x height bytes, so both pictures need equal dimensions and
// rows without padding.
void CopyPicture(const TVidPicture& from, TVidPicture& to)
{
    const TVidPlane* source[4] = {&from.Luma, &from.Alpha, &from.Cb, &from.Cr};
    TVidPlane* target[4] = {&to.Luma, &to.Alpha, &to.Cb, &to.Cr};
    for (int i = 0; i < 4; ++i)
        std::memcpy(target[i]->pData, source[i]->pData,
                    static_cast<std::size_t>(source[i]->nWidth) * source[i]->nHeight);
}

// The reader moves on from plane to plane, so this order is the order of the coefficient stream.
// The planes share pBlocks, so each has to be placed before the next is unpacked. Alpha uses the
// luma quantisation table.
void DecodePlanes(TVidDecoder* d, TVidCoefficientReader& reader, TVidPicture& target)
{
    TVidPlane* planes[4] = {&target.Luma, &target.Cb, &target.Cr, &target.Alpha};
    const std::uint16_t* quant[4] = {d->LumaQuant, d->ChromaQuant, d->ChromaQuant, d->LumaQuant};
    for (int plane = 0; plane < 4; ++plane)
    {
        const std::uint32_t count = d->CodedCounts[plane];
        if (count == 0)
            continue;
        VidUnpackBlocks(&reader, count, d->pBlocks);
        VidIdctBlocksSse2(d->pBlocks, count, quant[plane]);
        VidPlaceBlocks(d->pBlocks, d->ChangeMaps[plane], planes[plane]);
    }
}

// Alpha has no motion data in the stream and follows the luma maps.
void ApplyCopies(TVidDecoder* d, const TVidPicture& previous, TVidPicture& target)
{
    VidCopyBlocks(&previous.Luma, &target.Luma, d->pCopyLuma, d->pMotionLuma);
    if (d->bAlpha)
        VidCopyBlocks(&previous.Alpha, &target.Alpha, d->pCopyLuma, d->pMotionLuma);
    VidCopyBlocks(&previous.Cb, &target.Cb, d->pCopyChroma, d->pMotionChroma);
    VidCopyBlocks(&previous.Cr, &target.Cr, d->pCopyChroma, d->pMotionChroma);
}

// The coefficient stage: inflate, check, then write the picture.
int DecodePicture(TVidDecoder* d, const std::uint8_t* coefficients, std::uint32_t length, int key,
                  TVidWorkspace* work)
{
    std::uint32_t produced = 0;
    TVidCoefficientReader reader;
    // The smaller of the workspace buffer and the stream's limit applies, so neither can be
    // exceeded.
    const std::uint32_t capacity = work->nSize < d->nMaxInflated ? work->nSize : d->nMaxInflated;
    // The coefficients are checked against the counts set by SetKeyMaps or ReadChangeMaps. All of
    // this must stay ahead of DecodePlanes, which writes pixels and has no way to fail.
    if (!VidInflate(work->pInflater, coefficients, length, work->pBuffer, capacity, &produced) ||
        !VidBeginCoefficients(&reader, work->pBuffer, produced) ||
        !VidCheckCoefficients(&reader, d->CodedCounts))
        return 0;
    // Without inter coding slot 0 is updated in place, so uncoded blocks simply keep their pixels.
    // With it the two pictures take turns as target and reference.
    const int slot = d->bInter ? d->nCurrentPicture : 0;
    TVidPicture& target = d->Pictures[slot];
    DecodePlanes(d, reader, target);
    if (d->bInter)
    {
        TVidPicture& other = d->Pictures[slot ^ 1];
        // A key frame is the reference of both pictures: blocks after it never show older content.
        if (key)
            CopyPicture(target, other);
        else if (d->nCurrentFrame != d->nPreviousFrame)
            ApplyCopies(d, other, target);
        // After writing slot 0 the next picture goes to slot 1, and slot 0 stays intact as its
        // reference and as the shown picture.
        d->nCurrentPicture = static_cast<std::uint8_t>(slot ^ 1);
    }
    d->nShownPicture = static_cast<std::uint8_t>(slot);
    if (d->nFlags & kVidRgbaOutput)
        VidConvertToRgba(&target, d->bAlpha, &d->Rgba);
    return 1;
}

int ReadUserData(TByteReader& r, std::uint32_t* count, const std::uint8_t** entries)
{
    return r.U8(count) && *count <= zvd::kMaxUserEntries && r.Take(*count * zvd::kUserEntrySize, entries);
}
} // namespace

// Parses in stream order: audio, user entries, then maps and motion for non-key frames, then
// coefficients. Audio is finished before the picture is looked at, so a call that returns 0 may
// still have replaced the audio.
int VidDecodeFrameBytes(TVidDecoder* d, const std::uint8_t* bytes, std::uint32_t length, int key, int audio,
                        int wantPicture, int wantAudio)
{
    TByteReader r{bytes, length};
    d->bKeyFrame = static_cast<std::uint8_t>(key ? 1 : 0);
    if (audio)
    {
        std::uint32_t audioLength = 0;
        const std::uint8_t* payload = nullptr;
        // The payload is stepped over even when no audio is wanted, because the picture fields
        // follow it.
        if (!r.U16(&audioLength) || !r.Take(audioLength, &payload))
            return 0;
        if (wantAudio && !DecodeAudio(d, payload, audioLength))
            return 0;
    }
    else if (wantAudio)
        d->nAudioLength = 0;
    if (!wantPicture)
        return 1;

    // Only a pointer is kept for now; the entries are copied at the end, so a bad frame leaves the
    // earlier user data in place.
    std::uint32_t userCount = 0;
    const std::uint8_t* userEntries = nullptr;
    if (!ReadUserData(r, &userCount, &userEntries))
        return 0;

    TVidWorkspace* work = VidAcquireWorkspace(d);
    int ok = 1;
    if (key)
        SetKeyMaps(d);
    else
        ok = ReadChangeMaps(d, r, work) && (!d->bInter || ReadMotion(d, r, work));
    // A length of 0 is valid and means nothing to draw: DecodePicture is skipped, so the shown
    // picture, the slot order and the RGBA output stay as they were.
    std::uint32_t coefficientLength = 0;
    const std::uint8_t* coefficients = nullptr;
    ok = ok && r.U32(&coefficientLength) &&
         (coefficientLength == 0 ||
          (coefficientLength <= d->nMaxChunk && r.Take(coefficientLength, &coefficients)));
    if (ok && coefficientLength != 0)
        ok = DecodePicture(d, coefficients, coefficientLength, key, work);
    // Success and failure both come through here, so the workspace acquired above is released once
    // on either path.
    VidReleaseWorkspace(d);
    if (!ok)
        return 0;
    d->nCoefficientLength = coefficientLength;
    d->nUserCount = static_cast<std::uint8_t>(userCount);
    if (userCount)
        std::memcpy(d->UserData, userEntries, userCount * zvd::kUserEntrySize);
    return 1;
}
