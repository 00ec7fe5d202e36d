#pragma once

// The decoder record behind the opaque TVidDecoder, shared by the decoder's source files and the
// writer's reconstruction (which runs the decoder's own frame decode on each frame it writes).

#include "videocodec/VidDecoder.h"
#include "videocodec/VidFormat.h"

#include <cstdint>

struct z_stream_s;

// The inflater and working buffer a frame decode uses: the decoder's own, or the process-wide pair.
struct TVidWorkspace
{
    std::uint8_t* pBuffer = nullptr;
    std::uint32_t nSize = 0;
    z_stream_s* pInflater = nullptr;
};

struct TVidDecoder
{
    std::uint8_t Header[zvd::kHeaderSize];
    std::uint32_t nStreamLength;
    alignas(16) std::uint16_t LumaQuant[64];
    alignas(16) std::uint16_t ChromaQuant[64];

    // File sources read a frame's bytes here; memory sources decode in place.
    std::uint8_t* pFrameBuffer;
    std::uint32_t nFrameBufferSize;
    TVidPicture Pictures[2];
    std::uint8_t nCurrentPicture; // the picture the next decode writes (inter streams alternate)
    std::uint8_t nShownPicture;   // the picture the last decode wrote

    std::uint32_t* pFrameIndex;
    std::uint32_t nFrameCount;
    zvd::TPlaneGeometry Geometry;
    std::uint8_t bKeyFrame;
    std::uint32_t nCoefficientLength;
    std::uint16_t CodedCounts[4]; // luma, Cb, Cr, alpha
    std::uint32_t nMaxChunk;
    std::uint32_t nMaxInflated; // the largest a frame's inflated coefficient stream can be

    // One byte per block, 0 = coded in this frame: luma, Cb, Cr, alpha.
    std::uint8_t* ChangeMaps[4];

    TVidWorkspace Private;
    std::uint32_t nWorkSize;

    std::uint32_t nPreviousFrame;
    std::uint32_t nCurrentFrame;
    std::uint32_t nFlags;
    TVidStream Stream;

    std::uint16_t nAudioLength;
    std::uint8_t* pAudio;
    std::uint8_t* pAudioSecond;
    std::uint32_t nAudioCapacity;

    std::int16_t* pBlocks; // 64 coefficients per block, sized to the luma block total
    std::uint32_t nBlockCapacity;

    std::int64_t nClockStartMs;
    std::uint8_t bClockPaused;
    std::int64_t nElapsedMs;
    std::int64_t nLastReadingMs;

    TVidPlane Rgba; // RGBA output only

    // Inter streams: per block, copy flag (0 = copy) and displacement (dx, dy).
    std::uint8_t* pCopyLuma;
    std::uint8_t* pCopyChroma;
    std::int8_t* pMotionLuma;
    std::int8_t* pMotionChroma;

    std::uint8_t nUserCapacity;
    std::uint8_t nUserCount;
    std::uint8_t UserData[zvd::kMaxUserEntries * zvd::kUserEntrySize];

    std::uint8_t bAlpha;
    std::uint8_t bInter;
    std::uint8_t bAudio;
    std::uint8_t bRegistered; // counted among the users of its workspace
};

// Prepares a zeroed decoder from its header (the frame index and stream are the caller's): tables,
// pictures, buffers and the clock. 0 when a size is unusable or memory runs out; VidClose releases
// whatever was made.
int VidPrepareDecoder(TVidDecoder* decoder);

// Decodes frame bytes (the frame's own span) into the decoder: audio when asked, then the picture.
// 1 on success; 0 for a frame that breaks a limit, with the pictures left as they were.
int VidDecodeFrameBytes(TVidDecoder* decoder, const std::uint8_t* bytes, std::uint32_t length, int key,
                        int audio, int wantPicture, int wantAudio);

// The workspace a decode uses, taken under the spin lock when the decoder asks for it.
TVidWorkspace* VidAcquireWorkspace(TVidDecoder* decoder);
void VidReleaseWorkspace(TVidDecoder* decoder);

// Decoder bookkeeping of the process-wide workspace.
int VidRegisterDecoder(TVidDecoder* decoder);
void VidUnregisterDecoder(TVidDecoder* decoder);

// Plane helpers of the decoder.
int VidAllocPlane(TVidPlane* plane, std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel);
void VidFreePlane(TVidPlane* plane);

// Milliseconds of the steady clock.
std::int64_t VidClockNowMs();
