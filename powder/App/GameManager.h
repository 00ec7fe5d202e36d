#pragma once

#include "coreengine/Templates/DynArray.h"
#include "powder/App/StuntMedia.h"

class CConfettiShape;
class CTrophyList;
class ICrowdSoundManager;
class IComboVideoPlayer;
class IUserInformation;
class CTextureHandle;
class CVideoWrapper;

// The game manager as far as the level world reads it so far: the game clock that the game timers
// count on, the trophy list and the neighbours the bombs' chain detonation reports to. The
// application builds the rest (catalogue, loader, input, menus) around these members.
class CGameManager
{
public:
    // Game updates since start; the game clock of the timers.
    int m_nFrameCount = 0;
    // Seconds per game update.
    float m_fFrameStep = 0.016666668f;
    // Bomb LED clip-ons and their light particles are shown.
    int m_bClipOnsEnabled = 0;
    // The game runs its alternative tuning: the air strike holds its slow motion shorter and sounds
    // different.
    int m_bAlternative = 0;
    // The in-event trophies; the level world empties it when it releases a level.
    CTrophyList* m_pTrophyList = nullptr;
    // Each may be absent (null): the crowd before loading has made it, the others in headless runs.
    ICrowdSoundManager* m_pCrowd = nullptr;
    IComboVideoPlayer* m_pComboVideo = nullptr;
    IUserInformation* m_pUserInformation = nullptr;
    // The confetti shapes of the pops, loaded with the first assets; not owned here.
    DynArray<CConfettiShape*> m_ConfettiShapes;

    // The stunts' and combos' media (GameManagerStuntMedia.cpp): entry i, or null past the end or
    // for an empty entry.
    CVideoWrapper* GetComboClip(int i) const;
    CVideoWrapper* GetStuntCountClip(int i) const;
    CVideoWrapper* GetTargetClip(int i) const;
    CTextureHandle* GetStuntIcon(int i) const;
    // The player the clips are shown through; null until the media is loaded.
    CVideoWrapper* GetClipVideo() const;
    // The floating video of a stunt type, restarted; null (no stunt has one).
    CVideoWrapper* NextFloatingStuntVideo(int nStuntType);
    // The line phase after one step: 3 lower each call, back to 0 below -12.
    float StepLinePhase();
    TStuntMedia m_StuntMedia;
    float m_fLinePhase = 0.0f;
    // Pulse of the in-game look; stunts raise it with the combo's display size.
    float m_fPulse = 0.0f;
};

// The one game manager; null while none runs (in tests, and before the application creates it).
extern CGameManager* gGlobalGameManager;
