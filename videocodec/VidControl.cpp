// Moving through a stream and asking about it: decode, advance, seek, the playback clock, the stream
// information and the frame record, and the plain accessors.

#include "videocodec/VidDecoderState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The current frame's bytes: in place for memory sources, read into the frame buffer for files.
bool FrameBytes(TVidDecoder* d, std::uint32_t offset, const std::uint8_t** bytes, std::uint32_t* length)
{
    // Rejecting an offset at or past the end keeps the subtraction below from wrapping and leaves
    // at least one byte available.
    if (offset >= d->nStreamLength)
        return false;
    const std::uint32_t available = d->nStreamLength - offset;
    // The length handed back is an upper bound reaching to the end of the stream, not the size of
    // this frame.
    if (d->Stream.pMemory)
    {
        *bytes = d->Stream.pMemory + offset;
        *length = available;
        return true;
    }
    // Near the end of the stream less than a full buffer remains, and asking for more would make
    // the exact-size read fail. The next file read overwrites these bytes.
    const std::uint32_t size = available < d->nFrameBufferSize ? available : d->nFrameBufferSize;
    auto* file = static_cast<std::FILE*>(d->Stream.pFile);
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(d->pFrameBuffer, 1, size, file) != size)
        return false;
    d->Stream.nPosition = offset + size;
    *bytes = d->pFrameBuffer;
    *length = size;
    return true;
}

// Decodes the frame at the current position without moving on; VidAdvance does that. An index
// entry holds the byte offset together with the key frame and audio bits, which are masked apart
// here.
int DecodeCurrent(TVidDecoder* d, int wantPicture, int wantAudio)
{
    if (d->nCurrentFrame >= d->nFrameCount)
        return 0;
    const std::uint32_t entry = d->pFrameIndex[d->nCurrentFrame];
    const std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    if (!FrameBytes(d, entry & zvd::kOffsetMask, &bytes, &length))
        return 0;
    return VidDecodeFrameBytes(d, bytes, length, (entry & zvd::kKeyFrameBit) != 0,
                               (entry & zvd::kAudioBit) != 0, wantPicture, wantAudio);
}

float Fps(const TVidDecoder* d)
{
    float fps = 0.0f;
    // Copied bytewise because the header is a byte array, with no guarantee of float alignment at
    // this offset.
    std::memcpy(&fps, d->Header + zvd::kFpsOffset, sizeof fps);
    return fps;
}

// Clamped to what a millisecond clock can hold, so no conversion overflows.
std::int64_t RoundHalfAway(double v)
{
    // Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
    const double rounded = v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    return static_cast<std::int64_t>(std::clamp(rounded, -9.0e15, 9.0e15));
}

void RestartClock(TVidDecoder* d)
{
    d->nClockStartMs = VidClockNowMs();
    d->nLastReadingMs = d->nClockStartMs;
}

// Sets the position and the matching playback time together, so the clock agrees with the new
// frame: at 25 frames per second, frame 50 sets 2000 ms. Nothing is decoded.
void Reposition(TVidDecoder* d, std::uint32_t frame)
{
    d->nCurrentFrame = frame;
    d->nElapsedMs = RoundHalfAway(1000.0 / static_cast<double>(Fps(d)) * frame);
    RestartClock(d);
}
} // namespace

int VidDecodeFrame(TVidDecoder* d)
{
    return d ? DecodeCurrent(d, 1, 1) : 0;
}

int VidAdvance(TVidDecoder* d)
{
    if (!d)
        return 0;
    d->nPreviousFrame = d->nCurrentFrame;
    if (d->nCurrentFrame + 1 < d->nFrameCount)
    {
        ++d->nCurrentFrame;
        return 1;
    }
    if (d->nFlags & kVidLoop)
    {
        // The elapsed time returns to zero with the frame; otherwise the clock would still point
        // to the end of the stream.
        d->nCurrentFrame = 0;
        d->nPreviousFrame = 0;
        d->nElapsedMs = 0;
        return 0;
    }
    // The last frame stays current and the result is 1 although nothing moved. The test for zero
    // frames keeps the subtraction from wrapping.
    d->nCurrentFrame = d->nFrameCount ? d->nFrameCount - 1 : 0;
    return 1;
}

int VidSeek(TVidDecoder* d, std::uint32_t frame, std::uint32_t flags)
{
    if (!d || frame >= d->nFrameCount)
        return 0;
    // A key frame can be decoded without earlier pictures, so moving the position is enough.
    if ((flags & kVidSeekRepositionOnly) || (d->pFrameIndex[frame] & zvd::kKeyFrameBit))
    {
        Reposition(d, frame);
        return 1;
    }
    // Walks back to the nearest key frame, stopping at frame 0 so the unsigned index cannot wrap.
    std::uint32_t key = frame;
    while (key > 0 && !(d->pFrameIndex[key] & zvd::kKeyFrameBit))
        --key;
    if (!(d->pFrameIndex[key] & zvd::kKeyFrameBit))
        return 1;
    Reposition(d, key);
    // Reposition set the key frame's time, so it is replaced by the target's.
    d->nElapsedMs = RoundHalfAway(1000.0 / static_cast<double>(Fps(d)) * frame);
    // Decodes every frame before the target, since later pictures may build on them. With key
    // frames at 0 and 30, seeking to 33 decodes 30, 31 and 32 and stops at 33. The target is below
    // the frame count, so VidAdvance always steps forward here and the loop ends.
    while (d->nCurrentFrame < frame)
    {
        DecodeCurrent(d, 1, 1);
        VidAdvance(d);
    }
    // Restarted once more so that the time spent decoding is not counted as playback.
    RestartClock(d);
    return 1;
}

// Updates the elapsed time but leaves the current frame alone; the caller moves it. A difference
// in either direction gives 1.
int VidAdvanceByClock(TVidDecoder* d)
{
    if (!d || d->bClockPaused)
        return 0;
    const std::int64_t now = VidClockNowMs();
    d->nElapsedMs += now - d->nLastReadingMs;
    d->nLastReadingMs = now;
    // Rounds to the nearest frame, so a frame is due half a frame time early: at 40 ms per frame,
    // 50 ms gives frame 1 and 60 ms gives frame 2.
    const std::int64_t frame =
        RoundHalfAway(static_cast<double>(d->nElapsedMs) / (1000.0 / static_cast<double>(Fps(d))));
    return frame != static_cast<std::int64_t>(d->nCurrentFrame) ? 1 : 0;
}

int VidGetInfo(TVidDecoder* d, TVidStreamInfo* info)
{
    if (!d || !info)
        return 0;
    const std::uint8_t* h = d->Header;
    info->nFrameCount = d->nFrameCount;
    info->nStreamLength = d->nStreamLength;
    info->fFramesPerSecond = Fps(d);
    info->nWidth = zvd::ReadU16(h + zvd::kWidthOffset);
    info->nHeight = zvd::ReadU16(h + zvd::kHeightOffset);
    info->nInfoWord = zvd::ReadU16(h + zvd::kInfoWordOffset);
    info->nSizeFactor = h[zvd::kSizeFactorOffset];
    info->nQuality = h[zvd::kQualityOffset];
    info->bAlpha = d->bAlpha;
    info->nAudioBits = h[zvd::kAudioBitsOffset];
    info->nInfoByte = h[zvd::kInfoByteOffset];
    return 1;
}

int VidGetFrame(TVidDecoder* d, TVidFrame* frame)
{
    if (!d || !frame)
        return 0;
    // Clearing first means RGBA output, which returns early, reports null chroma and alpha
    // pointers and zero chroma sizes.
    std::memset(frame, 0, sizeof *frame);
    // Index and key flag describe the current position, while the planes show the last decoded
    // picture. After VidAdvance the two differ until the next decode.
    frame->nFrameIndex = d->nCurrentFrame;
    frame->nAudioLength = d->nAudioLength;
    frame->pAudio = d->pAudio;
    if (d->nCurrentFrame < d->nFrameCount)
        frame->bKeyFrame = (d->pFrameIndex[d->nCurrentFrame] & zvd::kKeyFrameBit) ? 1 : 0;
    frame->nUserEntries = d->nUserCount;
    std::memcpy(frame->UserData, d->UserData, d->nUserCount * zvd::kUserEntrySize);
    if (d->nFlags & kVidRgbaOutput)
    {
        frame->nLumaWidth = d->Rgba.nWidth;
        frame->nLumaHeight = d->Rgba.nHeight;
        frame->nLumaPitch = static_cast<std::uint16_t>(d->Rgba.nWidth * 4u);
        frame->pLuma = d->Rgba.pData;
        return 1;
    }
    // Uses the shown picture, since the current one is where the next decode will write. The
    // pointers refer to the decoder's own planes, so a later decode can change what they show.
    const TVidPicture& p = d->Pictures[d->nShownPicture];
    frame->nLumaWidth = p.Luma.nWidth;
    frame->nLumaHeight = p.Luma.nHeight;
    frame->nLumaPitch = p.Luma.nWidth;
    frame->nChromaWidth = p.Cb.nWidth;
    frame->nChromaHeight = p.Cb.nHeight;
    frame->nChromaPitch = p.Cb.nWidth;
    frame->pLuma = p.Luma.pData;
    frame->pAlpha = p.Alpha.pData;
    frame->pCb = p.Cb.pData;
    frame->pCr = p.Cr.pData;
    return 1;
}

std::uint8_t* VidPlaneData(const TVidPlane* plane)
{
    return plane ? plane->pData : nullptr;
}
std::uint16_t VidPlaneWidth(const TVidPlane* plane)
{
    return plane ? plane->nWidth : 0;
}
std::uint16_t VidPlaneHeight(const TVidPlane* plane)
{
    return plane ? plane->nHeight : 0;
}
std::uint8_t VidPlaneBytesPerPixel(const TVidPlane* plane)
{
    return plane ? plane->nBytesPerPixel : 0;
}
std::uint32_t VidPlanePitch(const TVidPlane* plane)
{
    // Widened to 32 bits, as four bytes per pixel can exceed a 16-bit pitch.
    return plane ? std::uint32_t{plane->nWidth} * plane->nBytesPerPixel : 0;
}
std::uint8_t VidGetUserEntryCount(TVidDecoder* d)
{
    return d ? d->nUserCount : 0;
}
const std::uint8_t* VidGetUserData(TVidDecoder* d)
{
    return d ? d->UserData : nullptr;
}
int VidIsRgba(TVidDecoder* d)
{
    return d && (d->nFlags & kVidRgbaOutput) ? 1 : 0;
}
std::uint32_t VidGetCurrentFrame(TVidDecoder* d)
{
    return d ? d->nCurrentFrame : 0;
}
std::uint32_t VidGetAudioLength(TVidDecoder* d)
{
    return d ? d->nAudioLength : 0;
}
const std::uint8_t* VidGetAudioData(TVidDecoder* d)
{
    return d ? d->pAudio : nullptr;
}
std::uint8_t VidGetInfoByte(TVidDecoder* d)
{
    return d ? d->Header[zvd::kInfoByteOffset] : 0;
}
std::uint8_t VidGetAudioBits(TVidDecoder* d)
{
    return d ? d->Header[zvd::kAudioBitsOffset] : 0;
}
std::uint16_t VidGetInfoWord(TVidDecoder* d)
{
    return d ? zvd::ReadU16(d->Header + zvd::kInfoWordOffset) : 0;
}
std::uint32_t VidGetStreamLength(TVidDecoder* d)
{
    return d ? d->nStreamLength : 0;
}
float VidGetFramesPerSecond(TVidDecoder* d)
{
    return d ? Fps(d) : 0.0f;
}

std::uint32_t VidGetFrameBytes(TVidDecoder* d)
{
    if (!d)
        return 0;
    const TVidPlane& luma = (d->nFlags & kVidRgbaOutput) ? d->Rgba : d->Pictures[d->nShownPicture].Luma;
    // The first factor is widened so the product is unsigned 32-bit. A 640 x 480 plane with 4
    // bytes per pixel gives 1228800 + 96 = 1228896.
    return std::uint32_t{luma.nWidth} * luma.nHeight * luma.nBytesPerPixel + 96;
}

void VidPauseClock(TVidDecoder* d)
{
    // Only sets the flag; time since the last VidAdvanceByClock reading is not added to the
    // elapsed time.
    if (d)
        d->bClockPaused = 1;
}

void VidResumeClock(TVidDecoder* d)
{
    if (!d)
        return;
    d->bClockPaused = 0;
    // A fresh reading keeps the paused span out of the elapsed time, so playback continues from
    // where it stood.
    d->nLastReadingMs = VidClockNowMs();
}
