#pragma once

// The level world's sounds played for real: every sound a slot of the sound table at the effects
// volume times the caller's factor, centred, at a random variant.

#include "powder/Scene/SceneSounds.h"

class CSceneSoundPlayer final : public ISceneSoundPlayer
{
public:
    CMySound* Play(int nSoundId, float fVolumeFactor, float fPitch, bool bHold) override;
    void SetVolume(CMySound* pVoice, float fVolumeFactor) override;
    float GetVolume(CMySound* pVoice) override;
    void SetPan(CMySound* pVoice, float fPan) override;
    bool IsFinished(CMySound* pVoice) override;
    void Stop(CMySound* pVoice) override;
    void Release(CMySound* pVoice) override;
};
