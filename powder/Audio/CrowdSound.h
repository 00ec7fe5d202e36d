#pragma once

// One crowd reaction: a decoded sound file that plays through a voice of its own, with a weight (for a
// cheer, the excitement it costs). A cheer consumes its weight as it plays, in proportion to its
// progress through the first 80 % of its length; a sound that ends early pays the rest at once.
//
// Fades are a facility the crowd keeps switched off: a sound may fade in when started and be faded out,
// and while it fades out it consumes nothing.

#include "coreengine/Templates/String.h"

class CMySound;
class CMySoundSource;

class CCrowdSound
{
public:
    // Loads "<data folder>Sounds\\<name>" (as ".ogg") when a sound system runs.
    CCrowdSound(const String& dataFolder, const String& name, float fWeight);
    ~CCrowdSound();
    CCrowdSound(const CCrowdSound&) = delete;
    CCrowdSound& operator=(const CCrowdSound&) = delete;

    // Starts the sound unless it plays already: silent at first, at a random pan and pitch; it takes
    // its volume at its next update. A fade-in time above 0 fades it in over that time.
    void Start(float fFadeInSeconds = 0.0f);
    // One step; the weight consumed since the last.
    float Update();
    // The weight not yet consumed while it plays; 0 when it does not.
    float GetRemainingWeight() const;
    // Still more than half of its weight to consume.
    bool IsFresh() const { return m_bPlaying && GetRemainingWeight() > 0.5f * m_fWeight; }
    bool IsPlaying() const { return m_bPlaying != 0; }
    float GetWeight() const { return m_fWeight; }

    // A linear fade-out over the time (a sound still fading in takes the time x its current level).
    void FadeOut(float fSeconds);
    bool IsFadingOut() const { return m_fFadeOutTime > 0.0f; }
    // The fades' level now: 1 without fades.
    float GetFadeLevel() const;

    CMySoundSource* m_pSource = nullptr;
    CMySound* m_pVoice = nullptr;
    float m_fWeight = 0.0f;
    float m_fLastPosition = 0.0f;
    int m_bPlaying = 0;

private:
    // How much of the weight a position has consumed: position over the consume span, 0 .. 1. A sound
    // of no length consumes nothing until it ends.
    float ConsumedFraction(float fPosition) const;
    float ConsumeSpan() const;
    void StopVoice();
    void AdvanceFades();

    float m_fFadeInTime = 0.0f;
    float m_fFadeInLeft = 0.0f;
    float m_fFadeOutTime = 0.0f;
    float m_fFadeOutLeft = 0.0f;
};
