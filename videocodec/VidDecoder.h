#pragma once

// The ".zvd" decoder: a plain-function library over an opaque decoder record. A decoder reads one
// stream from a file or a memory block, decodes frame by frame into planar pictures (full-size luma
// and alpha, quarter-size Cb and Cr) or, on request, into 32-bit RGBA, and hands out each frame's
// audio chunk and user bytes. It keeps its own playback clock. Results are 1 for success and 0 (or
// null) for failure; every function accepts a null decoder and fails.
//
// Nothing in a stream is trusted: a frame that breaks a limit of the format fails to decode and
// leaves the picture as it was.

#include <cstdint>

struct TVidDecoder;

// Open flags.
inline constexpr std::uint32_t kVidLoop = 0x01;
inline constexpr std::uint32_t kVidMemorySource = 0x02;
inline constexpr std::uint32_t kVidRgbaOutput = 0x08;
inline constexpr std::uint32_t kVidSpinLock = 0x10;
inline constexpr std::uint32_t kVidPrivateBuffers = 0x20;
// VidSeek's flag: reposition without decoding.
inline constexpr std::uint32_t kVidSeekRepositionOnly = 0x04;

// One image plane; rows are packed (pitch = width x bytes per pixel).
struct TVidPlane
{
    std::uint8_t* pData = nullptr;
    std::uint16_t nWidth = 0;
    std::uint16_t nHeight = 0;
    std::uint8_t nBytesPerPixel = 0;
    std::uint8_t bOwnsData = 0;
};

// A decoded picture: luma, alpha, Cb, Cr, one byte per pixel (the alpha plane exists in every stream).
struct TVidPicture
{
    TVidPlane Luma;
    TVidPlane Alpha;
    TVidPlane Cb;
    TVidPlane Cr;
};

// The byte source of a decoder.
struct TVidStream
{
    void* pFile = nullptr;
    std::uint32_t nLength = 0;
    const std::uint8_t* pMemory = nullptr;
    std::uint32_t nPosition = 0;
};

struct TVidStreamInfo
{
    std::uint32_t nFrameCount;
    std::uint32_t nStreamLength;
    float fFramesPerSecond;
    std::uint16_t nWidth;
    std::uint16_t nHeight;
    std::uint16_t nInfoWord;  // header field at 34, not interpreted
    std::uint8_t nSizeFactor; // header byte 28
    std::uint8_t nQuality;
    std::uint8_t bAlpha;
    std::uint8_t nAudioBits;
    std::uint8_t nInfoByte; // header byte 31, not interpreted
};

struct TVidFrame
{
    std::uint32_t nFrameIndex;
    std::uint32_t nAudioLength;
    std::uint16_t nLumaWidth;
    std::uint16_t nLumaHeight;
    std::uint16_t nLumaPitch;
    std::uint16_t nChromaWidth;
    std::uint16_t nChromaHeight;
    std::uint16_t nChromaPitch;
    const std::uint8_t* pLuma;
    const std::uint8_t* pAlpha;
    const std::uint8_t* pCb;
    const std::uint8_t* pCr;
    const std::uint8_t* pAudio;
    std::uint8_t bKeyFrame;
    std::uint8_t nUserEntries;
    std::uint8_t UserData[34];
};

// Opens a stream: a file path, or with kVidMemorySource a memory block of memorySize bytes that must
// outlive the decoder (its length is the smaller of the header's stream length and memorySize).
// Null when the source cannot be read or the header, sizes or frame index are unusable.
TVidDecoder* VidOpen(const void* source, std::uint32_t flags, std::uint32_t memorySize = 0);
void VidClose(TVidDecoder* decoder);

// Decodes the current frame's audio and picture. 0 past the end or for a bad frame.
int VidDecodeFrame(TVidDecoder* decoder);
// Moves to the next frame without decoding; at the end it wraps to 0 with kVidLoop (returning 0) or
// stays on the last frame.
int VidAdvance(TVidDecoder* decoder);
// Moves to `frame`; without kVidSeekRepositionOnly a frame that is not a key frame is reached by
// decoding forward from the key frame before it, leaving the target for the next VidDecodeFrame.
int VidSeek(TVidDecoder* decoder, std::uint32_t frame, std::uint32_t flags);
// 1 when the playback clock has reached another frame than the current one.
int VidAdvanceByClock(TVidDecoder* decoder);
int VidGetInfo(TVidDecoder* decoder, TVidStreamInfo* info);
// The picture the last decode produced (the zero picture before the first decode).
int VidGetFrame(TVidDecoder* decoder, TVidFrame* frame);

// Plain accessors.
std::uint8_t* VidPlaneData(const TVidPlane* plane);
std::uint16_t VidPlaneWidth(const TVidPlane* plane);
std::uint16_t VidPlaneHeight(const TVidPlane* plane);
std::uint8_t VidPlaneBytesPerPixel(const TVidPlane* plane);
std::uint32_t VidPlanePitch(const TVidPlane* plane);
std::uint8_t VidGetUserEntryCount(TVidDecoder* decoder);
const std::uint8_t* VidGetUserData(TVidDecoder* decoder);
int VidIsRgba(TVidDecoder* decoder);
std::uint32_t VidGetCurrentFrame(TVidDecoder* decoder);
std::uint32_t VidGetAudioLength(TVidDecoder* decoder);
const std::uint8_t* VidGetAudioData(TVidDecoder* decoder);
std::uint8_t VidGetInfoByte(TVidDecoder* decoder);
std::uint8_t VidGetAudioBits(TVidDecoder* decoder);
std::uint16_t VidGetInfoWord(TVidDecoder* decoder);
std::uint32_t VidGetStreamLength(TVidDecoder* decoder);
float VidGetFramesPerSecond(TVidDecoder* decoder);
// The byte size of the current picture's luma plane plus 96.
std::uint32_t VidGetFrameBytes(TVidDecoder* decoder);
void VidPauseClock(TVidDecoder* decoder);
void VidResumeClock(TVidDecoder* decoder);
