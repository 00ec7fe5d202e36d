#pragma once

class CMySound;

// The level world's way to play effect sounds. Every sound is a sound slot played once at the
// effects volume times a factor, with a pitch factor and pan 0. A held voice comes with a reference
// that its holder gives back with ReleaseVoice; volumes of held voices are set as factors of the
// effects volume too.
//
// The game's sound manager installs the player when its sound system starts. While none is installed
// (tests, tools, a game without audio) nothing plays and no voice is handed out, so nothing that
// counts playing voices can leak.
class ISceneSoundPlayer
{
public:
    virtual ~ISceneSoundPlayer() = default;

    // With bHold the caller receives the voice (or null when it did not start); else null.
    virtual CMySound* Play(int nSoundId, float fVolumeFactor, float fPitch, bool bHold) = 0;
    virtual void SetVolume(CMySound* pVoice, float fVolumeFactor) = 0;
    virtual float GetVolume(CMySound* pVoice) = 0;
    virtual void SetPan(CMySound* pVoice, float fPan) = 0;
    virtual bool IsFinished(CMySound* pVoice) = 0;
    virtual void Stop(CMySound* pVoice) = 0;
    // Drops the holder's reference; the voice plays on unless it was stopped.
    virtual void Release(CMySound* pVoice) = 0;
};

// Installs the player (null removes it); returns the previous one.
ISceneSoundPlayer* SetSceneSoundPlayer(ISceneSoundPlayer* pPlayer);
ISceneSoundPlayer* GetSceneSoundPlayer();

void PlaySceneSound(int nSoundId, float fVolumeFactor, float fPitch);
// A held voice, or null without a player.
CMySound* HoldSceneSound(int nSoundId, float fVolumeFactor, float fPitch);
void SetVoiceVolume(CMySound* pVoice, float fVolumeFactor);
float GetVoiceVolume(CMySound* pVoice);
void SetVoicePan(CMySound* pVoice, float fPan);
// A voice without a player has finished.
bool IsVoiceFinished(CMySound* pVoice);
// Drops the reference and clears the holder's pointer; the voice plays on.
void ReleaseVoice(CMySound*& pVoice);
// Stops the voice, drops the reference and clears the pointer.
void StopAndReleaseVoice(CMySound*& pVoice);
