#pragma once

// One music layer (menu or level): a voice whose volume and pitch move towards targets every update
// step, at rates given as the fraction of the remaining way per second. A falling volume is reached at
// once, a rising one approached. While held, the layer does not start a stopped voice.

class CMySound;

class CMusicLayer
{
public:
    CMusicLayer() = default;
    // Lets go of the voice (without stopping it: the game is ending).
    ~CMusicLayer();
    CMusicLayer(const CMusicLayer&) = delete;
    CMusicLayer& operator=(const CMusicLayer&) = delete;

    // Stores the targets; starts a stopped, unfinished voice when the new volume is audible and the
    // layer is not held.
    void SetTarget(float fTargetVolume, float fVolumeRate, float fTargetPitch, float fPitchRate);
    // The voice's pitch, 1.0 without a voice.
    float GetPitch() const;
    // Stops and releases the current voice, then keeps the new one (null: none) with a reference.
    void SetVoice(CMySound* pVoice);
    void ReleaseVoice() { SetVoice(nullptr); }
    // One step: volume towards level x target volume, pitch towards target pitch x the multiplier, then
    // a stopped voice starts when the goal is audible and the layer is not held.
    void Update(float fPitchMultiplier);

    CMySound* m_pVoice = nullptr;
    float m_fTargetVolume = 1.0f;
    float m_fTargetPitch = 1.0f;
    float m_fVolumeRate = 1.0f;
    float m_fPitchRate = 1.0f;
    int m_bHold = 1;
    float m_fLevel = 1.0f;
};

inline constexpr float kMusicAudible = 1e-6f;
// The layers move once per game update step of 1/60 s.
inline constexpr float kMusicStepSeconds = 0.016666668f;
inline constexpr float kMusicPitchCap = 5.0f;
