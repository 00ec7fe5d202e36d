/*
 * Declares the adapter through which the game manager reaches the sound code; it has no fields, so
 * one instance can serve the whole game.
 */
#pragma once

// The game manager's sound seam served by the sound bank, the sound system and the manipulator.

#include "powder/App/GameAudio.h"

class CGameAudioAdapter final : public IGameAudio
{
public:
    void LoadStartupSounds() override;
    void LoadSoundEffects() override;
    void PlaySound(int nSoundId, float fVolumeFactor, float fPitch, float fPan) override;
    // Read fSeconds and nVariant only after a true result; on false they keep the caller's values.
    bool PlayVoiceLine(int nSoundId, float fPitch, float& fSeconds, int& nVariant) override;
    void SetEngineVolumes(float fMusic, float fEffects) override;
    int IsMenuMusicOn() const override;
    int ChooseNextTrack(int nKind) override;
    void ChangeMenuTrack(int nLoop) override;
    void SetMenuMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate) override;
    void SetLevelMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate) override;
    void ChangeLevelTrack(int nLoop) override;
    // Allocates a new crowd on each call; the adapter keeps no pointer to it, so deleting it falls
    // to the receiver.
    ICrowdSoundManager* CreateCrowd() override;
    void SetMusicSpeed(float fFactor) override;
    void SetInPlay(int bInPlay) override;
    void SetWindowVolume(float fFactor) override;
    void Update() override;
    void ReleaseSounds() override;
};
