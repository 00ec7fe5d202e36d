#pragma once

#include "coreengine/Templates/DynArray.h"
#include "powder/Effects/FacePool.h"

class CConfettiShape;
class CJellyFace;
class CTrophyList;
class ICrowdSoundManager;
class IComboVideoPlayer;
class IUserInformation;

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
    // The faces of the bodies; null in headless runs, where no body gets a face.
    IFacePool* m_pFacePool = nullptr;

    // A face from the pool; null without a pool or when it has none left.
    CJellyFace* AllocateFace() { return m_pFacePool ? m_pFacePool->AllocateFace() : nullptr; }
};

// The one game manager; null while none runs (in tests, and before the application creates it).
extern CGameManager* gGlobalGameManager;
