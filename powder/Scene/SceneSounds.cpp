/*
 * Forwards the scene's sound calls to the one installed player, held in a global pointer that this
 * code does not own. Each call tests that pointer, and the voice calls also test the voice, so
 * callers need no checks of their own when there is no sound.
 */
#include "powder/Scene/SceneSounds.h"

namespace
{
ISceneSoundPlayer* gSceneSoundPlayer = nullptr;
} // namespace

ISceneSoundPlayer* SetSceneSoundPlayer(ISceneSoundPlayer* pPlayer)
{
    ISceneSoundPlayer* pPrevious = gSceneSoundPlayer;
    gSceneSoundPlayer = pPlayer;
    // Handing back the previous player lets a caller install its own for a while and then restore
    // the old one.
    return pPrevious;
}

ISceneSoundPlayer* GetSceneSoundPlayer()
{
    return gSceneSoundPlayer;
}

void PlaySceneSound(int nSoundId, float fVolumeFactor, float fPitch)
{
    if (gSceneSoundPlayer)
        gSceneSoundPlayer->Play(nSoundId, fVolumeFactor, fPitch, false);
}

CMySound* HoldSceneSound(int nSoundId, float fVolumeFactor, float fPitch)
{
    return gSceneSoundPlayer ? gSceneSoundPlayer->Play(nSoundId, fVolumeFactor, fPitch, true) : nullptr;
}

void SetVoiceVolume(CMySound* pVoice, float fVolumeFactor)
{
    if (gSceneSoundPlayer && pVoice)
        gSceneSoundPlayer->SetVolume(pVoice, fVolumeFactor);
}

float GetVoiceVolume(CMySound* pVoice)
{
    return gSceneSoundPlayer && pVoice ? gSceneSoundPlayer->GetVolume(pVoice) : 0.0f;
}

void SetVoicePan(CMySound* pVoice, float fPan)
{
    if (gSceneSoundPlayer && pVoice)
        gSceneSoundPlayer->SetPan(pVoice, fPan);
}

bool IsVoiceFinished(CMySound* pVoice)
{
    // Without a player or a voice the answer is true, so code that waits for a sound to end does
    // not wait forever.
    return !gSceneSoundPlayer || !pVoice || gSceneSoundPlayer->IsFinished(pVoice);
}

void ReleaseVoice(CMySound*& pVoice)
{
    if (gSceneSoundPlayer && pVoice)
        gSceneSoundPlayer->Release(pVoice);
    pVoice = nullptr;
}

void StopAndReleaseVoice(CMySound*& pVoice)
{
    // The stop has to come first, because ReleaseVoice gives up the reference and nulls the
    // pointer.
    if (gSceneSoundPlayer && pVoice)
        gSceneSoundPlayer->Stop(pVoice);
    ReleaseVoice(pVoice);
}
