/*
 * Ends the program from the menus: Open sets up an invisible menu, and Update waits for the
 * transition before it leaves the scene and requests the quit.
 */
#include "powder/GUI/EndVideoMenu.h"

#include "powder/App/GameManager.h"
#include "powder/GUI/GameMenu.h"

void CEndVideoMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    Initialize(u"Main Menu");
    // Invisible lines (text scale 0): the screen shows only the fading menus.
    AddLine(u" Play ");
    AddLine(u" Talents ");
    m_vLineOrigin[0] = 0.2f;
    m_vLineOrigin[1] = 0.4f;
    m_fTextScale = 0.0f;
    m_fLineSpacing = -0.4f;
    m_pRoot = pMenu ? pMenu->m_pFrontRoot : nullptr;
    Show();
}

int CEndVideoMenu::Update()
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = gGlobalGameManager;
    if (!pMenu || !pManager || pMenu->m_bTransition)
        return 0;
    if (pManager->GetCurrentScene())
    {
        // The still has to be taken while the scene exists, so it comes before the exit.
        pMenu->CaptureSceneStill();
        pManager->ScheduleExitToMenus();
        pManager->ExitToMenus();
    }
    pManager->RequestQuit();
    return 0;
}
