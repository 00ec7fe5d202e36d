/*
 * Forwards the game manager's audio calls to the engine's sound code. Loading goes to the sound
 * bank, effects and voice lines to the free PlaySound function, and music to the sound
 * manipulator. The bank and the sound system may be absent and are tested for; the manipulator is
 * used untested, so it must exist whenever one of its calls arrives.
 */
#include "powder/Audio/GameAudioAdapter.h"

#include "coreengine/Audio/EffectsVolume.h"
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/PlaySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSystem.h"
#include "powder/Audio/CrowdSoundManager.h"

void CGameAudioAdapter::LoadStartupSounds()
{
    if (CSoundBank* bank = GetSoundBank())
        bank->LoadStartupSounds();
}

void CGameAudioAdapter::LoadSoundEffects()
{
    if (CSoundBank* bank = GetSoundBank())
        bank->LoadSoundEffects();
}

// The caller's factor scales the global effects volume; the leading :: is needed because this
// method hides the free function of the same name.
void CGameAudioAdapter::PlaySound(int nSoundId, float fVolumeFactor, float fPitch, float fPan)
{
    ::PlaySound(nSoundId, gEffectsVolume * fVolumeFactor, fPitch, fPan, nullptr, 0, -1);
}

bool CGameAudioAdapter::PlayVoiceLine(int nSoundId, float fPitch, float& fSeconds, int& nVariant)
{
    CMySound* pVoice = nullptr;
    // Started silent: the volume is set once the line's length is known.
    ::PlaySound(nSoundId, 0.0f, fPitch, 0.0f, &pVoice, 0, -1);
    // No voice means nothing was started; both output arguments are left untouched.
    if (!pVoice)
        return false;
    // Pitch changes the playing speed, so a 3 s line at pitch 1.5 lasts 2 s. A pitch of 0 or below
    // falls back to the plain length and avoids the division.
    fSeconds = fPitch > 0.0f ? pVoice->GetLengthSeconds() / fPitch : pVoice->GetLengthSeconds();
    nVariant = pVoice->m_nVariant;
    pVoice->SetVolume(gEffectsVolume);
    // Comes last, as the length, variant and volume all go through this pointer.
    pVoice->Release();
    return true;
}

void CGameAudioAdapter::SetEngineVolumes(float fMusic, float fEffects)
{
    ::SetEngineVolumes(fMusic, fEffects);
}

int CGameAudioAdapter::IsMenuMusicOn() const
{
    return GetSoundManipulator()->IsMenuMusicOn();
}

int CGameAudioAdapter::ChooseNextTrack(int nKind)
{
    return GetSoundManipulator()->ChooseNextTrack(nKind);
}

void CGameAudioAdapter::ChangeMenuTrack(int nLoop)
{
    GetSoundManipulator()->ChangeMenuTrack(nLoop);
}

void CGameAudioAdapter::SetMenuMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate)
{
    GetSoundManipulator()->SetMenuMusicTarget(fVolume, fVolumeRate, fPitch, fPitchRate);
}

void CGameAudioAdapter::SetLevelMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate)
{
    GetSoundManipulator()->SetLevelMusicTarget(fVolume, fVolumeRate, fPitch, fPitchRate);
}

void CGameAudioAdapter::ChangeLevelTrack(int nLoop)
{
    GetSoundManipulator()->ChangeLevelTrack(nLoop);
}

ICrowdSoundManager* CGameAudioAdapter::CreateCrowd()
{
    return new CCrowdSoundManager();
}

void CGameAudioAdapter::SetMusicSpeed(float fFactor)
{
    GetSoundManipulator()->m_fMusicPitchMultiplier = fFactor;
}

void CGameAudioAdapter::SetInPlay(int bInPlay)
{
    GetSoundManipulator()->m_bContinuousMusic = bInPlay;
}

void CGameAudioAdapter::SetWindowVolume(float fFactor)
{
    // The factor shrinks to a flag: 0.3 counts as active just like 1, and 0 or less as inactive.
    GetSoundManipulator()->SetWindowActive(fFactor > 0.0f ? 1 : 0);
}

void CGameAudioAdapter::Update()
{
    // The manipulator is stepped even when no sound system runs.
    if (CSoundSystem* system = GetSoundSystem())
        system->Update();
    GetSoundManipulator()->Update();
}

void CGameAudioAdapter::ReleaseSounds()
{
    GetSoundManipulator()->StopAll();
}
