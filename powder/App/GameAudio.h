#pragma once

// The game's sound as the game manager drives it: the sound bank's loads, interface sounds, the music
// layers and the manipulator's per-step values. The game's sound manager installs it; without one
// (headless runs, or before the sound exists) the game is silent and nothing else changes.
class ICrowdSoundManager;

class IGameAudio
{
public:
    virtual ~IGameAudio() = default;

    // The sounds needed before loading (navigation, title, intro) and the first music loop.
    virtual void LoadStartupSounds() = 0;
    // Every effect sound; runs on the loader thread.
    virtual void LoadSoundEffects() = 0;
    // One interface sound at the effects volume times the factor.
    virtual void PlaySound(int nSoundId, float fVolumeFactor, float fPitch, float fPan) = 0;
    // A talk bubble's voice line: the effect slot played once at the pitch; its length in seconds (at
    // that pitch) and the variant that played. False when nothing played (no sound, an empty slot).
    virtual bool PlayVoiceLine(int nSoundId, float fPitch, float& fSeconds, int& nVariant)
    {
        (void)nSoundId;
        (void)fPitch;
        (void)fSeconds;
        (void)nVariant;
        return false;
    }
    // The engine's music and effects volume factors.
    virtual void SetEngineVolumes(float fMusic, float fEffects) = 0;

    virtual int IsMenuMusicOn() const = 0;
    virtual int ChooseNextTrack(int nKind) = 0;
    virtual void ChangeMenuTrack(int nLoop) = 0;
    virtual void SetMenuMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate) = 0;
    virtual void SetLevelMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate) = 0;
    // Makes the loop the level music's next one (loading it on the worker pool when needed).
    virtual void ChangeLevelTrack(int) {}
    // The arena's crowd, built on the loader thread; null without sound. The caller owns it.
    virtual ICrowdSoundManager* CreateCrowd() { return nullptr; }

    // Per-step values of the manipulator.
    virtual void SetMusicSpeed(float fFactor) = 0;
    virtual void SetInPlay(int bInPlay) = 0;
    virtual void SetWindowVolume(float fFactor) = 0;
    // The sound system's and the manipulator's updates.
    virtual void Update() = 0;
    // The manipulator lets go of its sounds at the game's exit.
    virtual void ReleaseSounds() = 0;
};

// Installs the sound (owned by the installer); null removes it. Returns the previous one.
IGameAudio* SetGameAudio(IGameAudio* pAudio);
IGameAudio* GetGameAudio();
