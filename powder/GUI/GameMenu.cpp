/*
 * Builds, resets and tears down the menu manager and keeps its small stores: fonts and shared text
 * objects, remembered selections, the state history, the cursor flag and faded colours. The
 * constructor registers the manager with the player controllers, and the destructor puts the
 * earlier front end back. Teardown deletes only the menus, so the game manager can drop its scene
 * while fonts and assets stay until the destructor. Reset serves the constructor as well as later
 * restarts, so it accepts missing menus and layers.
 */
#include "powder/GUI/GameMenu.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "platform/win32/InputMessages.h"
#include "platform/win32/ReleaseAndClear.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/CountryFlagAtlas.h"
#include "powder/GUI/FrontEndState.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUIPalette.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>

namespace
{
constexpr char kLogSource[] = "GUI\\GameMenu.cpp";
// So short that Reset's AnimateTo is in effect a jump back to the origin at scale 1.
constexpr float kResetAnimationSeconds = 1e-6f;
// One flag serves all the selection tables: after the first bad index, later ones are clamped
// without a message.
std::atomic<bool> gBadSelectionLogged{false};

// The shared text objects: a font of the list, drawn through "2DIcon.fx" without a matte.
CTextObject* MakeTextObject(int nFont)
{
    CTextObject* pText = new CTextObject();
    if (!pText)
        return nullptr;
    pText->SetFont(nFont);
    pText->SetEffectByName("2DIcon.fx");
    if (CBaseEffect* pEffect = pText->GetEffect())
        pText->SetOwnTechnique(pEffect->GetTechniqueByName("NoMatte"));
    return pText;
}

// Brings an index into 0 .. nCount - 1: with 6 themes, 7 becomes 5 and -2 becomes 0. nCount must
// be at least 1.
int ClampedIndex(int nIndex, int nCount, const char* pszTable)
{
    if (nIndex >= 0 && nIndex < nCount)
        return nIndex;
    if (!gBadSelectionLogged.exchange(true))
        DebugLogAt("GameMenu::SelectionOf", kLogSource, __LINE__, "%s index %d is outside 0 .. %d", pszTable,
                   nIndex, nCount - 1);
    return std::clamp(nIndex, 0, nCount - 1);
}
} // namespace

GameMenu* GetGameMenu()
{
    // The cast gives null when the manager holds another IGameMenu, so callers must test the
    // result.
    return gGlobalGameManager ? dynamic_cast<GameMenu*>(gGlobalGameManager->m_pGameMenu) : nullptr;
}

GameMenu::GameMenu()
{
    if (gGlobalGameManager)
    {
        m_nPointerX = gGlobalGameManager->m_nMouseX;
        m_nPointerY = gGlobalGameManager->m_nMouseY;
    }
    m_pMessageBoxMenu = new CBaseMenu();
    // The earlier front end is kept for the destructor and must still exist then.
    m_pPreviousFrontEnd = SetControllerFrontEnd(&m_ControllerFrontEnd);
    Reset();
    if (CGraphicsDevice* pDevice = GetGraphicsDevice())
        m_pEffect = pDevice->GetEffect("DivXVideo.fx");
    CreateFontsAndTextObjects();
}

void GameMenu::CreateFontsAndTextObjects()
{
    m_nFontSAF88 = AddFont("SAF", 88, 88, 0.0f);
    m_pMenuText = MakeTextObject(m_nFontSAF88);
    m_nFontSAF42 = AddFont("SAF", 42, 42, 0.0f);
    m_pLabelText = MakeTextObject(m_nFontSAF42);
    m_nFontSAF24 = AddFont("SAF", 24, 24, 0.0f);
    m_pSmallText = MakeTextObject(m_nFontSAF24);
    // The front end does not draw with it: the game manager's text printer does.
    m_nFontArial = AddFont("Arial", 16, 9, 0.0f);
}

GameMenu::~GameMenu()
{
    // First, so the controllers no longer ask this object while it is being taken apart.
    SetControllerFrontEnd(m_pPreviousFrontEnd);
    gFrontEndState = TFrontEndState{};
    // After Teardown both menu pointers are already null, and deleting null does nothing.
    delete m_pPendingMenu;
    m_pPendingMenu = nullptr;
    delete m_pMenu;
    m_pMenu = nullptr;
    for (int nFont : {m_nFontSAF24, m_nFontSAF42, m_nFontSAF88})
        RemoveFont(nFont);
    ReleaseAssets();
    // The box's menu only borrows the buttons in its item list: the game menu destroys them, once.
    if (m_pMessageBoxMenu)
        m_pMessageBoxMenu->m_ItemLayers.RemoveAll();
    for (CGUILayer** ppLayer : {&m_pMessageButtonRight, &m_pMessageButtonLeft, &m_pTipLayer, &m_pTrophyCursor,
                                &m_pPanelIcon, &m_pPanelButton})
    {
        CGUILayer::Destroy(*ppLayer);
        *ppLayer = nullptr;
    }
    for (CTextObject** ppText : {&m_pMenuText, &m_pLabelText, &m_pSmallText})
    {
        delete *ppText;
        *ppText = nullptr;
    }
    ReleaseAndClear(m_pEffect);
    delete m_pMessageBoxMenu;
    m_pMessageBoxMenu = nullptr;
    m_History.RemoveAll();
}

void GameMenu::Teardown()
{
    // A save asked for by SaveNextStep is written now instead of waiting for another step.
    SaveWaiting();
    gFrontEndState = TFrontEndState{};
    // The menus may hold layers over the scene's clips: they go before the game manager's scene.
    delete m_pPendingMenu;
    m_pPendingMenu = nullptr;
    delete m_pMenu;
    m_pMenu = nullptr;
    // The flag atlas's texture goes with the device.
    GetCountryFlagAtlas()->Release();
}

void GameMenu::Reset()
{
    SaveWaiting();
    if (gGlobalGameManager && gGlobalGameManager->AreAssetsReady())
    {
        // Must come before the lines below, which overwrite the states and the transition fields
        // whatever this call leaves in them.
        SetState(GMS_NONE, 1);
        for (CGUILayer* pRoot : {m_pFrontRoot, m_pPauseRoot})
        {
            if (!pRoot)
                continue;
            pRoot->PlayVideo(0, 0);
            pRoot->Update();
            pRoot->PlayVideo(0, 0);
            pRoot->StopVideo(0);
        }
    }
    delete m_pMenu;
    m_pMenu = nullptr;
    delete m_pPendingMenu;
    m_pPendingMenu = nullptr;
    // Fade 1 with GUI alpha 1 makes GetMenuAlpha 1, so the menus are fully opaque.
    m_fMessageBoxFade = 1.0f;
    m_fGUIAlpha = 1.0f;
    m_nLastTheme = m_nLastStage = m_nLastEvent = -1;
    m_bMessageBoxOpen = 0;
    m_nMessageBoxButtons = 0;
    m_bMessageBoxAnswer = 0;
    m_bMessageBoxAnswered = 0;
    m_anScoreShared[0] = m_anScoreShared[1] = 0;
    m_nLeaderboardBoard = -1;
    m_nLeaderboardFilter = 3;
    m_nCountdown = 0;
    m_fTransitionClock = 0.0f;
    m_bTransition = 0;
    ClearSelectionMemory();
    m_eBackState = m_eState = m_eNextState = GMS_NONE;
    m_bPauseVisible = 0;
    m_fPauseClock = 0.0f;
    if (m_pFrontRoot)
    {
        D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
        m_pFrontRoot->AnimateTo(origin, D3DXVECTOR3(1.0f, 1.0f, 1.0f), kResetAnimationSeconds);
    }
    m_bShowMenus = 0;
}

void GameMenu::ShowCursor()
{
    // Win32 counts the calls to ShowCursor, so the flag lets through one call per change and keeps
    // the count balanced.
    if (m_bCursorShown)
        return;
    ::ShowCursor(TRUE);
    m_bCursorShown = 1;
}

void GameMenu::HideCursor()
{
    if (m_bCursorShown)
    {
        ::ShowCursor(FALSE);
        m_bCursorShown = 0;
    }
    if (gGlobalGameManager)
    {
        m_nPointerX = gGlobalGameManager->m_nMouseX;
        m_nPointerY = gGlobalGameManager->m_nMouseY;
    }
}

void GameMenu::ClearSelectionMemory()
{
    std::fill(std::begin(m_SavedSelection), std::end(m_SavedSelection), 0);
    std::fill(std::begin(m_StageSelection), std::end(m_StageSelection), 0);
    std::fill(std::begin(m_EventSelection), std::end(m_EventSelection), 0);
}

int& GameMenu::SavedSelectionOf(int nState)
{
    // Returns a reference for reading and writing. A state of 25 is clamped and so shares slot 21.
    return m_SavedSelection[ClampedIndex(nState, kGameMenuStateCount, "state")];
}

int& GameMenu::StageSelectionOf(int nTheme)
{
    return m_StageSelection[ClampedIndex(nTheme, kFrontEndThemes, "theme")];
}

int& GameMenu::EventSelectionOf(int nTheme, int nStage)
{
    const int theme = ClampedIndex(nTheme, kFrontEndThemes, "theme");
    const int stage = ClampedIndex(nStage, kFrontEndStagesPerTheme, "stage");
    // One row of 20 stages per theme: theme 2, stage 5 is entry 45, and the last pair (5, 19) is
    // entry 119 of 120. Clamping each index by itself keeps a bad stage inside its own theme's
    // row.
    return m_EventSelection[theme * kFrontEndStagesPerTheme + stage];
}

void GameMenu::PushHistory(int nState)
{
    m_History.Add(static_cast<enGameMenuState>(nState));
}

int GameMenu::PopHistory()
{
    // -1 tells an empty history from a stored GMS_NONE, which is 0.
    if (m_History.IsEmpty())
        return -1;
    const int last = *m_History.GetLast();
    m_History.Resize(m_History.GetSize() - 1);
    return last;
}

int GameMenu::IsInHistory(int nState) const
{
    for (enGameMenuState state : m_History)
    {
        if (state == nState)
            return 1;
    }
    return 0;
}

// Multiplies the three factors: 1 x 0.5 x 0.5 gives 0.25 and alpha 63. With a message box fully
// shown the fade is 0, so these colours are transparent.
D3DCOLOR* GameMenu::GetFadedGUIColor(D3DCOLOR* pOut, int nIndex, float fFactor) const
{
    *pOut = WithAlphaFactor(GetGUIPaletteRGB(nIndex), m_fGUIAlpha * m_fMessageBoxFade * fFactor);
    return pOut;
}

D3DCOLOR* GameMenu::GetTimedGUIColor(D3DCOLOR* pOut, int nIndex, float fFactor, int nTimer,
                                     float fDelay) const
{
    GetFadedGUIColor(pOut, nIndex, fFactor);
    // The ramp takes half a second after the delay: with a delay of 0.5 s and 0.75 s elapsed, k is
    // 0.5 and an alpha of 63 becomes 31.
    const float k = std::clamp((GetTimerElapsedSeconds(gGameTimers, nTimer) - fDelay) * 2.0f, 0.0f, 1.0f);
    const auto alpha = static_cast<D3DCOLOR>(static_cast<float>(*pOut >> 24) * k);
    *pOut = (*pOut & 0x00FFFFFFu) | (alpha << 24);
    return pOut;
}
