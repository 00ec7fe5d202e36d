/*
 * Sets both music targets to zero in Open, then polls the front root's video in Update and hands
 * over to the theme state once; m_bLeft keeps later calls from repeating the hand-over.
 */
#include "powder/GUI/ThemeUnlockVideoMenu.h"

#include "powder/App/GameAudio.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"

void CThemeUnlockVideoMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    Initialize(u"Playing");
    m_pRoot = pMenu ? pMenu->m_pFrontRoot : nullptr;
    m_bLeft = 0;
    if (IGameAudio* pAudio = GetGameAudio())
    {
        pAudio->SetLevelMusicTarget(0.0f, 5.0f, 1.0f, 2.5f);
        pAudio->SetMenuMusicTarget(0.0f, 5.0f, 1.0f, 2.5f);
    }
}

int CThemeUnlockVideoMenu::Update()
{
    GameMenu* pMenu = GetGameMenu();
    CGUILayer* pFront = pMenu ? pMenu->m_pFrontRoot : nullptr;
    // A missing front root counts as a finished clip, so the menu then leaves on its first update.
    if (m_bLeft || !pMenu || (pFront && pFront->m_bPlaying))
        return m_bAccepted;
    m_bLeft = 1;
    if (pFront)
    {
        pFront->PlayVideoSegment(1, 0);
        pFront->StopVideo(0);
    }
    // Ending the transition replaces this menu: nothing of it is touched afterwards.
    pMenu->SetState(GMS_THEMES, 1);
    pMenu->EndTransition();
    pMenu->m_fGUIAlpha = 1.0f;
    return 0;
}
