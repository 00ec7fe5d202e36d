#pragma once

#include "powder/App/GameRoundServices.h"
#include "powder/App/GameTextServices.h"
#include "powder/DigitFont.h"
#include "powder/Overlays/GameComboVideo.h"
#include "powder/Overlays/GameControllerBillboard.h"
#include "powder/Overlays/GameStuntSprites.h"
#include "powder/Overlays/GameTargetSprites.h"
#include "powder/Player/GameControllerPresentation.h"
#include "powder/Player/SceneLineBatch.h"

class CGameManager;
class IControllerPresentation;
class IFloatingDigits;
class IStuntLines;

// The game's own answers to the hooks the game manager serves, installed for the wiring's lifetime:
// the rendering layer's game and text services, the game clip's link, the level world's lines on the
// wide-line renderer, the player controllers' cursors and glow, and (once the loader has made it) the
// digit font as the floating scores; the overlays' temporary sprites for the stunts, the round targets,
// the combo videos and the controllers' popups, and how fast digits climb with the sprite they ride on;
// and the round services. The booted game manager holds one from its construction to its end; a tool that
// draws a level through a bare manager makes its own. What was installed before comes back when the
// wiring goes.
class CGameWiring
{
public:
    explicit CGameWiring(CGameManager& manager);
    ~CGameWiring();
    CGameWiring(const CGameWiring&) = delete;
    CGameWiring& operator=(const CGameWiring&) = delete;

    // The digit font becomes the floating digits; null takes it away again (before it is deleted).
    void SetDigitFont(DigitFont* pFont);

private:
    CGameTextServices m_TextServices;
    CSceneLineBatch m_Lines;
    CGameControllerPresentation m_Presentation;
    IStuntLines* m_pPreviousLines = nullptr;
    IControllerPresentation* m_pPreviousPresentation = nullptr;
    IFloatingDigits* m_pPreviousDigits = nullptr;
    CGameStuntSprites m_StuntSprites;
    CGameTargetSprites m_TargetSprites;
    CGameControllerBillboard m_ControllerBillboard;
    CGameRoundServices m_RoundServices;
    CGameComboVideo m_ComboVideo;
    IStuntSprites* m_pPreviousStuntSprites = nullptr;
    IRoundTargetSprites* m_pPreviousTargetSprites = nullptr;
    IControllerBillboard* m_pPreviousControllerBillboard = nullptr;
    IRoundServices* m_pPreviousRoundServices = nullptr;
    IRoundFlowServices* m_pPreviousFlowServices = nullptr;
    IComboVideoPlayer* m_pPreviousComboVideo = nullptr;
    DigitFont::SpriteRiseReader m_pfnPreviousRise = nullptr;
    CGameManager& m_Manager;
    bool m_bDigitsInstalled = false;
};
