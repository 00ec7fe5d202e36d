#pragma once

// The output device: takes finished buffers of mixed 16-bit stereo samples and plays them through
// XAudio2 (type 3, or -1 for the default). It keeps a fixed ring of buffers; the owner asks how many
// are free and queues that many mixes.

#include "audioengine/AudFormat.h"

#include <cstdint>

struct IXAudio2;
struct IXAudio2MasteringVoice;
struct IXAudio2SourceVoice;

inline constexpr int kAudDeviceDefault = -1;
inline constexpr int kAudDeviceXAudio2 = 3;

struct AudDevice
{
    std::int32_t type;
    std::int32_t bufferCount;
    std::int32_t framesPerBuffer;
    AudFormat format;
    IXAudio2* engine;
    IXAudio2MasteringVoice* masteringVoice;
    IXAudio2SourceVoice* sourceVoice;
    std::int32_t frameSize;
    std::int32_t nextBuffer;
    std::uint8_t** buffers;
};

// Types -1 and 3 open XAudio2; other types give null (1 and 2 are reserved). Only 44100 Hz 16-bit
// stereo is played: any other format, a buffer count outside 1 .. 64 or a buffer size outside 1 ..
// 65536 frames gives null, as does an output that cannot be opened.
AudDevice* AudDeviceOpen(int type, std::int32_t bufferCount, std::int32_t framesPerBuffer,
                         const AudFormat* format);
// XAudio2: closes and frees the device, 1. Type 2: 0. Other types: -1.
int AudDeviceClose(AudDevice* device);
// XAudio2: the buffers not queued (never below 0); -1 for other types.
int AudDeviceGetFreeBuffers(AudDevice* device);
// XAudio2: copies one buffer's worth of samples into the next buffer of the ring and queues it, 1 (-1
// when the output refuses it); -1 for other types.
int AudDeviceQueue(AudDevice* device, const void* samples);
