#pragma once

// The one object that keeps every effect voice PlaySound started until it ends, moves the effects'
// pitch with the music's, and runs the two music layers with their loop choice, loading and hand-overs.
// Main thread only (music loads run on the worker pool and report through completion events).

#include "coreengine/Audio/MusicLayer.h"
#include "coreengine/Audio/MusicRotation.h"
#include "coreengine/Audio/SoundTable.h"
#include "coreengine/Templates/DynArray.h"
#include "platform/win32/Win32.h"

class CMySound;

class CSoundManipulator
{
public:
    CSoundManipulator();
    // Releases what it still holds (without stopping: the game is ending).
    ~CSoundManipulator();
    CSoundManipulator(const CSoundManipulator&) = delete;
    CSoundManipulator& operator=(const CSoundManipulator&) = delete;

    // One update step: effect pitches follow the music, tracked voices that ended leave, the music
    // layers move, and the music state machine runs.
    void Update();
    void SetWindowActive(int bActive);
    // Empties both layers, then stops and releases every tracked voice.
    void StopAll();
    // Keeps the voice (one more reference) until it finishes, with the pitch it started with.
    void Track(CMySound* pVoice, float fPitch);
    int GetTrackedCount() const { return m_aVoices.GetSize(); }

    // --- Music
    void SetMenuMusicTarget(float fVolume, float fVolumeRate, float fTargetPitch, float fPitchRate);
    void SetLevelMusicTarget(float fVolume, float fVolumeRate, float fTargetPitch, float fPitchRate);
    void StartLevelMusic();
    int IsLevelMusicHeld() const { return m_LevelLayer.m_bHold; }
    // Kind 0: the menu loop after the current one (0 first); kinds 2 and 3 and any other: the next level
    // loop of their ring (the kind is remembered as the last one).
    int ChooseNextTrack(int nKind);
    void ChangeLevelTrack(int nLoop);
    void ChangeMenuTrack(int nLoop);
    void SelectMenuTrack(int nLoop);
    void SelectLevelTrack(int nKind, int nLoop);
    void HandleDynamicallyLoadedMusic();
    // The menu music has been asked for (a menu loop plays or is on its way).
    int IsMenuMusicOn() const;
    int GetPendingLoadCount() const { return m_aPendingLoads.GetSize(); }

    int m_bContinuousMusic = 0;
    int m_bRestartMusic = 0;
    float m_fMusicPitchMultiplier = 1.0f;
    float m_fWindowActiveFactor = 1.0f;
    int m_nPendingLevelLoop = kNoMusicLoop;
    int m_nCurrentLevelLoop = kNoMusicLoop;
    int m_nLevelPassCount = 0;
    int m_bLevelPassFlag = 0;
    int m_nPendingMenuLoop = kNoMusicLoop;
    int m_nCurrentMenuLoop = kNoMusicLoop;
    int m_nMenuPassCount = 0;
    int m_bMenuPassFlag = 0;
    int m_nLastLevelKind = 1;
    CMusicLayer m_MenuLayer;
    CMusicLayer m_LevelLayer;
    DynArray<HANDLE> m_aPendingLoads;
    CMusicRotation m_Rotation;

private:
    float MusicPitch() const;
    void UpdateTrackedVoices(float fMusicPitch);
    // Queues the loop's load on the worker pool; runs it here when the pool refuses it.
    void QueueMusicLoad(int nLoop);
    void CollectFinishedLoads();
    void StartPendingLevelLoop();
    void StartPendingMenuLoop();
    void FollowMenuLoop();
    void FollowLevelLoop();
    void UnloadUnusedLoops();

    DynArray<CMySound*> m_aVoices;
    DynArray<float> m_aPitchFactors;
};

// The global manipulator (exists for the program's life).
CSoundManipulator* GetSoundManipulator();

// The level music's position in beats (with the loop's beat offset) over 2^n; 0 without level music.
float GetMusicBeatPosition(int n);
