/*
 * Wraps one audio engine handle as a voice. Create makes the handle and notes the engine run it
 * belongs to; the other methods reach it through LiveHandle, which gives null once that run is
 * over, so an outdated voice falls back to fixed answers. The stopped flag lives in the voice
 * itself and works without a handle.
 */
#include "coreengine/Audio/MySound.h"

#include "audioengine/AudioEngine.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSource.h"
#include "coreengine/Audio/SoundSystem.h"

#include <cfloat>

namespace
{
constexpr std::int32_t kLoopToEnd = -1;
constexpr std::int32_t kLoopBackTo = 0;
} // namespace

CMySound::~CMySound()
{
    // A handle from an earlier engine run was freed with that run, so only a live one is
    // destroyed.
    if (AudHandle* handle = LiveHandle())
        AudHandleDestroy(handle);
    m_pHandle = nullptr;
}

int CMySound::Create(CMySoundSource* pSource, bool bLoop, int)
{
    m_pSource = pSource;
    CSoundSystem* system = GetSoundSystem();
    AudMixer* mixer = system ? system->GetMixer() : nullptr;
    if (!pSource || !pSource->m_pSound || !mixer)
        return 1;
    AudSampleSource* loop = nullptr;
    // The loop source is requested only for a repeating voice; otherwise the pointer stays null
    // and the range step is skipped.
    m_pHandle = AudHandleCreate(mixer, pSource->m_pSound, nullptr, nullptr, bLoop ? &loop : nullptr);
    m_nEngineRun = system->GetEngineRun();
    if (loop)
    {
        AudLoopSourceSetRange(loop, kLoopToEnd, kLoopBackTo);
        AudSampleSourceRelease(loop);
    }
    return 1;
}

AudHandle* CMySound::LiveHandle() const
{
    if (!m_pHandle)
        return nullptr;
    const CSoundSystem* system = GetSoundSystem();
    // A handle made in run 1 is no longer used once the system reports run 2.
    return system && system->GetEngineRun() == m_nEngineRun ? m_pHandle : nullptr;
}

int CMySound::IsStopped() const
{
    return m_bStopped;
}

int CMySound::SetStopped(int nStop)
{
    AudHandle* handle = LiveHandle();
    if (nStop)
    {
        m_bStopped = nStop;
        // The flag has changed even when there is no handle and the result is -1.
        return handle ? AudHandleStop(handle) : -1;
    }
    m_bStopped = 0;
    return handle ? AudHandlePlay(handle) : -1;
}

void CMySound::Stop()
{
    m_bStopped = 1;
    if (AudHandle* handle = LiveHandle())
        AudHandleStop(handle);
}

float CMySound::GetVolume() const
{
    // Returned as it is when there is no live handle.
    float value = 0.0f;
    if (AudHandle* handle = LiveHandle())
        AudHandleGetParam(handle, kAudParamGain, &value);
    return value;
}

void CMySound::SetVolume(float fVolume)
{
    if (AudHandle* handle = LiveHandle())
        AudHandleSetParam(handle, kAudParamGain, fVolume);
}

float CMySound::GetPan() const
{
    float value = 0.0f;
    if (AudHandle* handle = LiveHandle())
        AudHandleGetParam(handle, kAudParamPan, &value);
    return value;
}

void CMySound::SetPan(float fPan)
{
    if (AudHandle* handle = LiveHandle())
        AudHandleSetParam(handle, kAudParamPan, fPan);
}

int CMySound::IsFinished() const
{
    AudHandle* handle = LiveHandle();
    // The null test comes first, so the engine is not asked about a missing handle.
    return !handle || AudHandleIsFinished(handle) || AudHandleIsDestroyed(handle) ? 1 : 0;
}

float CMySound::GetPositionSeconds() const
{
    AudHandle* handle = LiveHandle();
    // The rate check also guards the division below. ReadLoopPosition recognises FLT_MAX as no
    // position.
    if (!handle || !m_pSource || m_pSource->m_nSampleRate <= 0)
        return FLT_MAX;
    const std::int32_t frame = AudHandleTell(handle, 0);
    if (frame < 0)
        return FLT_MAX;
    // Frame 96000 at 48000 frames per second gives 2.0 seconds.
    return static_cast<float>(frame) / static_cast<float>(m_pSource->m_nSampleRate);
}

int CMySound::SetPosition(int nFrame)
{
    AudHandle* handle = LiveHandle();
    if (!handle || !m_pSource)
        return 0;
    AudHandleSeek(handle, nFrame);
    // Reports that the seek was requested; the engine's own answer is not passed on.
    return 1;
}

int CMySound::SetPitch(float fPitch)
{
    if (AudHandle* handle = LiveHandle())
        AudHandleSetParam(handle, kAudParamPitch, fPitch);
    return 1;
}

float CMySound::GetPitch() const
{
    float value = 1.0f;
    if (AudHandle* handle = LiveHandle())
        AudHandleGetParam(handle, kAudParamPitch, &value);
    return value;
}

std::uint32_t CMySound::GetLengthFrames() const
{
    return m_pSource ? m_pSource->m_nLengthFrames : 0;
}

float CMySound::GetLengthSeconds() const
{
    return m_pSource ? m_pSource->m_fLengthSeconds : 0.0f;
}
