/*
 * Plays one crowd sound and reports how much of its weight has been used up as it plays. Start
 * creates a silent voice with random pan and pitch; Update, meant to run once per fixed time step,
 * advances the fades, sets the volume and returns the weight consumed since the previous call. If
 * the voice plays to its end without a fade-out, those returns add up to the full weight. FadeOut
 * stops the consumption, and StopVoice brings the object back to a state from which Start works
 * again.
 */
#include "powder/Audio/CrowdSound.h"

#include "coreengine/Audio/EffectsVolume.h"
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/PlaySound.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSource.h"
#include "coreengine/Audio/SoundSystem.h"
#include "coreengine/EngineClock.h"
#include "coreengine/math/Random.h"

#include <algorithm>

namespace
{

// The share of a sound's length over which it consumes its weight.
constexpr float kConsumeShare = 0.8f;
// The crowd plays a little below the effects.
constexpr float kCrowdVolume = 0.45f;
constexpr float kPanSpread = 0.5f;
constexpr float kPitchSpread = 0.4f;
// A fade-out this close to its end has ended.
constexpr float kFadeEnded = 1e-6f;

} // namespace

CCrowdSound::CCrowdSound(const String& dataFolder, const String& name, float fWeight) : m_fWeight(fWeight)
{
    // Without a sound system there is no source; Start then does nothing, and the weight queries
    // give 0.
    if (GetSoundSystem())
        m_pSource = LoadSoundSource(dataFolder + "Sounds\\" + name);
}

CCrowdSound::~CCrowdSound()
{
    // The voice plays from the source, so it is stopped and released, and the sound system updated
    // once, before the source is freed.
    StopVoice();
    if (CSoundSystem* system = GetSoundSystem())
        system->Update();
    if (m_pSource)
        m_pSource->Free();
    delete m_pSource;
    m_pSource = nullptr;
}

void CCrowdSound::StopVoice()
{
    if (m_pVoice)
    {
        m_pVoice->Stop();
        m_pVoice->Release();
    }
    m_pVoice = nullptr;
    m_bPlaying = 0;
    m_fFadeInTime = m_fFadeInLeft = m_fFadeOutTime = m_fFadeOutLeft = 0.0f;
}

float CCrowdSound::ConsumeSpan() const
{
    return m_pSource ? kConsumeShare * m_pSource->m_fLengthSeconds : 0.0f;
}

float CCrowdSound::ConsumedFraction(float fPosition) const
{
    const float span = ConsumeSpan();
    // Covers a missing source and a zero length, which would otherwise divide by zero. For a
    // 10-second sound the span is 8 seconds, so position 2 gives 0.25 and anything from 8 on gives
    // 1.
    if (!(span > 0.0f))
        return 0.0f;
    return std::clamp(fPosition / span, 0.0f, 1.0f);
}

float CCrowdSound::GetRemainingWeight() const
{
    return m_bPlaying ? m_fWeight * (1.0f - ConsumedFraction(m_fLastPosition)) : 0.0f;
}

void CCrowdSound::Start(float fFadeInSeconds)
{
    if (m_bPlaying)
        return;
    m_fLastPosition = 0.0f;
    if (!GetSoundSystem() || !m_pSource)
        return;
    m_pVoice = CreateSoundForSource(m_pSource, 0, 1, 0, 0);
    // A draw of 0 gives pan -0.25 and a draw of 1 gives 0.25; the pitch likewise runs from 1.0 to
    // 1.4, so it is never lowered.
    const float pan = DCR_GetRandomUnit() * kPanSpread - 0.5f * kPanSpread;
    const float pitch = 1.0f + DCR_GetRandomUnit() * kPitchSpread;
    m_pVoice->SetPan(pan);
    m_pVoice->SetPitch(pitch);
    // Silent until the first Update works out the real volume, so a fade-in does not begin with a
    // loud moment.
    m_pVoice->SetVolume(0.0f);
    m_pVoice->SetStopped(0);
    m_bPlaying = 1;
    m_fFadeInTime = m_fFadeInLeft = std::max(fFadeInSeconds, 0.0f);
    m_fFadeOutTime = m_fFadeOutLeft = 0.0f;
}

float CCrowdSound::Update()
{
    if (!m_bPlaying)
        return 0.0f;
    const float before = ConsumedFraction(m_fLastPosition);
    if (!m_pVoice || m_pVoice->IsFinished())
    {
        // Read before StopVoice, which clears the fade times. A voice that ends by itself hands
        // over the weight not yet reported; one that was fading out hands over nothing.
        const bool fading = IsFadingOut();
        StopVoice();
        return fading ? 0.0f : m_fWeight * (1.0f - before);
    }
    AdvanceFades();
    if (IsFadingOut() && m_fFadeOutLeft < kFadeEnded)
    {
        StopVoice();
        return 0.0f;
    }
    const float length = m_pSource ? m_pSource->m_fLengthSeconds : 0.0f;
    const float position = std::min(length, m_pVoice->GetPositionSeconds());
    m_pVoice->SetVolume(gEffectsVolume * kCrowdVolume * GetFadeLevel());
    const float consumed = IsFadingOut() ? 0.0f : m_fWeight * (ConsumedFraction(position) - before);
    m_fLastPosition = position;
    return consumed;
}

void CCrowdSound::FadeOut(float fSeconds)
{
    if (!m_bPlaying || IsFadingOut())
        return;
    // The lower limit keeps the time above zero even for a fade of 0 seconds, so GetFadeLevel can
    // divide by it and the next Update ends the voice.
    const float time = std::max(fSeconds * GetFadeLevel(), kFadeEnded);
    m_fFadeInTime = m_fFadeInLeft = 0.0f;
    m_fFadeOutTime = m_fFadeOutLeft = time;
}

// Multiplies the two fades, and a time of zero means that fade is not in use. A 2-second fade-in
// with 0.5 seconds left gives 1 - 0.5 / 2 = 0.75.
float CCrowdSound::GetFadeLevel() const
{
    float level = 1.0f;
    if (m_fFadeInTime > 0.0f)
        level *= 1.0f - m_fFadeInLeft / m_fFadeInTime;
    if (m_fFadeOutTime > 0.0f)
        level *= m_fFadeOutLeft / m_fFadeOutTime;
    return level;
}

void CCrowdSound::AdvanceFades()
{
    if (m_fFadeInLeft > 0.0f)
        m_fFadeInLeft = std::max(0.0f, m_fFadeInLeft - GetFixedTimeStep());
    if (m_fFadeOutLeft > 0.0f)
        m_fFadeOutLeft = std::max(0.0f, m_fFadeOutLeft - GetFixedTimeStep());
}
