#pragma once

// Our XAudio2: the engine, mastering and source voices, and the buffer queue, with the API's type,
// constant and method names and values for the subset the audio engine uses. The engine is created
// through COM (CoCreateInstance with CLSID_XAudio2). Sound goes to the output that RE_AUDIO_OUTPUT
// names (see XAudio2Output.h): an SDL2 device, a null output draining on a clock, or a WAV file.
// Only 16-bit PCM at 44100 Hz is played; other formats are refused with XAUDIO2_E_INVALID_CALL.

#include "platform/win32/Unknown.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>

using UINT32 = std::uint32_t;
using UINT64 = std::uint64_t;
using XAUDIO2_PROCESSOR = UINT32;

inline constexpr XAUDIO2_PROCESSOR XAUDIO2_ANY_PROCESSOR = 0xFFFFFFFFu;
inline constexpr XAUDIO2_PROCESSOR XAUDIO2_DEFAULT_PROCESSOR = XAUDIO2_ANY_PROCESSOR;
inline constexpr UINT32 XAUDIO2_COMMIT_NOW = 0;
inline constexpr UINT32 XAUDIO2_VOICE_NOPITCH = 0x0002;
inline constexpr UINT32 XAUDIO2_MAX_QUEUED_BUFFERS = 64;
inline constexpr float XAUDIO2_DEFAULT_FREQ_RATIO = 2.0f;

inline constexpr HRESULT XAUDIO2_E_INVALID_CALL = static_cast<HRESULT>(0x88960001u);
inline constexpr HRESULT XAUDIO2_E_DEVICE_INVALIDATED = static_cast<HRESULT>(0x88960004u);

inline constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

struct XAUDIO2_BUFFER
{
    UINT32 Flags;
    UINT32 AudioBytes;
    const BYTE* pAudioData;
    UINT32 PlayBegin;
    UINT32 PlayLength;
    UINT32 LoopBegin;
    UINT32 LoopLength;
    UINT32 LoopCount;
    void* pContext;
};

struct XAUDIO2_VOICE_STATE
{
    void* pCurrentBufferContext;
    UINT32 BuffersQueued;
    UINT64 SamplesPlayed;
};

// Passed as null by the engine; never dereferenced here.
struct XAUDIO2_BUFFER_WMA;
struct XAUDIO2_VOICE_SENDS;
struct XAUDIO2_EFFECT_CHAIN;
struct IXAudio2VoiceCallback;

struct IXAudio2Voice
{
    virtual void DestroyVoice() = 0;

protected:
    virtual ~IXAudio2Voice() = default;
};

struct IXAudio2MasteringVoice : IXAudio2Voice
{
};

struct IXAudio2SourceVoice : IXAudio2Voice
{
    virtual HRESULT Start(UINT32 Flags, UINT32 OperationSet) = 0;
    virtual HRESULT Stop(UINT32 Flags, UINT32 OperationSet) = 0;
    // Copies nothing: the buffer's bytes must stay valid until it has played (the engine keeps a ring).
    virtual HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* pBuffer,
                                       const XAUDIO2_BUFFER_WMA* pBufferWMA) = 0;
    virtual HRESULT FlushSourceBuffers() = 0;
    virtual void GetState(XAUDIO2_VOICE_STATE* pVoiceState) = 0;
};

struct IXAudio2 : IUnknown
{
    virtual HRESULT Initialize(UINT32 Flags, XAUDIO2_PROCESSOR XAudio2Processor) = 0;
    virtual HRESULT CreateSourceVoice(IXAudio2SourceVoice** ppSourceVoice, const WAVEFORMATEX* pSourceFormat,
                                      UINT32 Flags, float MaxFrequencyRatio, IXAudio2VoiceCallback* pCallback,
                                      const XAUDIO2_VOICE_SENDS* pSendList,
                                      const XAUDIO2_EFFECT_CHAIN* pEffectChain) = 0;
    virtual HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** ppMasteringVoice, UINT32 InputChannels,
                                         UINT32 InputSampleRate, UINT32 Flags, UINT32 DeviceIndex,
                                         const XAUDIO2_EFFECT_CHAIN* pEffectChain) = 0;
    virtual HRESULT StartEngine() = 0;
    virtual void StopEngine() = 0;
};

inline constexpr CLSID CLSID_XAudio2 = {
    0x5A508685, 0xA254, 0x4FBA, {0x9B, 0x82, 0x9A, 0x24, 0xB0, 0x03, 0x06, 0xAF}};
inline constexpr IID IID_IXAudio2 = {
    0x8BCF1F58, 0x9FE7, 0x4583, {0x8A, 0xC6, 0xE2, 0xAD, 0xC4, 0x65, 0xC8, 0xBB}};

// The in-process COM classes this platform serves: XAudio2 only. Other classes give
// REGDB_E_CLASSNOTREG; an outer unknown gives CLASS_E_NOAGGREGATION; a thread that has not called
// CoInitializeEx gives CO_E_NOTINITIALIZED.
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
