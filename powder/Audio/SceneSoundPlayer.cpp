/*
 * Plays the level's sounds and adjusts held voices, converting between the caller's volume factors
 * and real volumes. The voice pointers passed in are used untested and must not be null.
 */
#include "powder/Audio/SceneSoundPlayer.h"

#include "coreengine/Audio/EffectsVolume.h"
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/PlaySound.h"

CMySound* CSceneSoundPlayer::Play(int nSoundId, float fVolumeFactor, float fPitch, bool bHold)
{
    // Stays null unless the caller asked to hold the voice.
    CMySound* voice = nullptr;
    PlaySound(nSoundId, gEffectsVolume * fVolumeFactor, fPitch, 0.0f, bHold ? &voice : nullptr, 0, -1);
    return voice;
}

void CSceneSoundPlayer::SetVolume(CMySound* pVoice, float fVolumeFactor)
{
    pVoice->SetVolume(gEffectsVolume * fVolumeFactor);
}

// Undoes SetVolume's scaling: at effects volume 0.5, factor 0.8 is stored as 0.4 and read back as
// 0.8.
float CSceneSoundPlayer::GetVolume(CMySound* pVoice)
{
    // Held voices speak in factors of the effects volume; with the effects silent every factor is 0.
    return gEffectsVolume > 0.0f ? pVoice->GetVolume() / gEffectsVolume : 0.0f;
}

void CSceneSoundPlayer::SetPan(CMySound* pVoice, float fPan)
{
    pVoice->SetPan(fPan);
}

bool CSceneSoundPlayer::IsFinished(CMySound* pVoice)
{
    return pVoice->IsFinished() || pVoice->IsStopped();
}

void CSceneSoundPlayer::Stop(CMySound* pVoice)
{
    pVoice->Stop();
}

void CSceneSoundPlayer::Release(CMySound* pVoice)
{
    pVoice->Release();
}
