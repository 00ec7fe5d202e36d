/*
 * Fades one music voice: SetTarget only stores the goals, and each Update moves the voice's volume
 * and pitch a step nearer to them. The layer owns one reference to its voice, taken in SetVoice
 * and given back on replacement or destruction.
 */
#include "coreengine/Audio/MusicLayer.h"

#include "coreengine/Audio/MySound.h"
#include "platform/win32/ReleaseAndClear.h"

#include <algorithm>

CMusicLayer::~CMusicLayer()
{
    ReleaseAndClear(m_pVoice);
}

void CMusicLayer::SetTarget(float fTargetVolume, float fVolumeRate, float fTargetPitch, float fPitchRate)
{
    m_fTargetVolume = fTargetVolume;
    m_fVolumeRate = fVolumeRate;
    m_fTargetPitch = fTargetPitch;
    m_fPitchRate = fPitchRate;
    if (m_pVoice && m_fTargetVolume > kMusicAudible && m_pVoice->IsStopped() && !m_pVoice->IsFinished() &&
        !m_bHold)
        m_pVoice->SetStopped(0);
}

float CMusicLayer::GetPitch() const
{
    return m_pVoice ? m_pVoice->GetPitch() : 1.0f;
}

void CMusicLayer::SetVoice(CMySound* pVoice)
{
    // The new voice gains its reference before the old one is released, so passing the voice
    // already held cannot destroy it.
    if (pVoice)
        pVoice->AddRef();
    if (m_pVoice)
    {
        m_pVoice->Stop();
        m_pVoice->Release();
    }
    m_pVoice = pVoice;
}

void CMusicLayer::Update(float fPitchMultiplier)
{
    if (!m_pVoice)
        return;
    const float goal = m_fLevel * m_fTargetVolume;
    if (!m_pVoice->IsStopped())
    {
        const float current = m_pVoice->GetVolume();
        // A rate of 8 covers 8/60, about 13 %, of the remaining way; the cap at 1 keeps a high
        // rate from overshooting.
        const float k = std::min(1.0f, kMusicStepSeconds * m_fVolumeRate);
        float volume = current + (goal - current) * k;
        volume = std::max(std::min(volume, goal), 0.0f);
        m_pVoice->SetVolume(volume);

        const float pitch = m_pVoice->GetPitch();
        float next = pitch + (m_fTargetPitch * fPitchMultiplier - pitch) *
                                 std::min(1.0f, kMusicStepSeconds * m_fPitchRate);
        next = std::max(std::min(next, kMusicPitchCap), kMusicAudible);
        m_pVoice->SetPitch(next);
    }
    if (goal > kMusicAudible && m_pVoice->IsStopped() && !m_bHold)
        m_pVoice->SetStopped(0);
}
