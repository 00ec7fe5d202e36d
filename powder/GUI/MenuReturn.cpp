/*
 * Takes the menus back to the pause or the main state. Both ways set the state, send the front
 * root along its own stretch of the clip and finish with a sound. The pause way first selects the
 * remembered event, so that the pause state is entered with that event already current.
 */
#include "powder/GUI/MenuReturn.h"

#include "powder/App/GameManager.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/SceneSounds.h"

namespace
{

constexpr int kSoundBackToPause = 165;
constexpr int kSoundBackToMain = 167;
constexpr unsigned kFrontToPauseSegment = 8;
constexpr unsigned kFrontToPauseEnd = 9;
constexpr unsigned kFrontToMainSegment = 11;
constexpr unsigned kFrontToMainEnd = 12;

// The front root's travel: from the segment's start on to the next marker past it.
void TravelFront(CGUILayer& front, unsigned nSegment, unsigned nEnd)
{
    front.PlayVideoSegment(nSegment, 0);
    front.SetVideoSegmentEnd(nEnd, 0);
    front.PlayToNextMarker(0);
}

} // namespace

void ReturnToPauseMenu(GameMenu& menu)
{
    // If the theme, stage or event is negative, none of the three is selected and the manager
    // keeps its current choice; the return itself still takes place.
    if (CGameManager* pManager = gGlobalGameManager;
        pManager && menu.m_nReturnTheme >= 0 && menu.m_nReturnStage >= 0 && menu.m_nReturnEvent >= 0)
    {
        pManager->SelectTheme(menu.m_nReturnTheme);
        pManager->SelectStage(menu.m_nReturnStage);
        pManager->SelectEvent(menu.m_nReturnEvent);
    }
    menu.SetState(GMS_PAUSE, 0);
    if (menu.m_pPauseRoot)
    {
        menu.m_pPauseRoot->PlayVideo(0, 0);
        menu.m_pPauseRoot->SetVideoSegmentEnd(0, 0);
    }
    if (menu.m_pFrontRoot)
        TravelFront(*menu.m_pFrontRoot, kFrontToPauseSegment, kFrontToPauseEnd);
    PlaySceneSound(kSoundBackToPause, 1.0f, 1.0f);
}

void ReturnToMainMenu(GameMenu& menu)
{
    menu.SetState(GMS_MAIN, 0);
    if (menu.m_pFrontRoot)
        TravelFront(*menu.m_pFrontRoot, kFrontToMainSegment, kFrontToMainEnd);
    PlaySceneSound(kSoundBackToMain, 1.0f, 1.0f);
}
