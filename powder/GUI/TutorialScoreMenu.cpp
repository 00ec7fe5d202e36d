/*
 * Open builds two picture buttons under the front root, turns the level music down and books the
 * run before the player has chosen anything. Update then waits for the front root's video to stop
 * and turns the accepted line or the back input into one exit, Replay or Leave. Both exits set
 * m_bLeaving, which makes Update ignore input from then on, switch the menu state and start the
 * front root's video segment for the way out.
 */
#include "powder/GUI/TutorialScoreMenu.h"

#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserLevelPerformance.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

namespace
{

constexpr D3DCOLOR kButtonColor = 0xFF505050u;
constexpr float kButtonY = -0.37f;
constexpr int kSoundConfirm = 185;
constexpr int kSoundBack = 186;
constexpr int kSoundToLoading = 163;
constexpr int kSoundToEvents = 158;

void Sound(int nSound)
{
    PlaySceneSound(nSound, 1.0f, 1.0f);
}

bool FrontRootPlaying()
{
    const GameMenu* pMenu = GetGameMenu();
    return pMenu && pMenu->m_pFrontRoot && pMenu->m_pFrontRoot->m_bPlaying;
}

// The end marker is set after the segment starts and before play goes on to the next marker;
// without a front root nothing happens.
void PlayFrontSegment(unsigned nSegment, unsigned nEndMarker)
{
    GameMenu* pMenu = GetGameMenu();
    CGUILayer* pFront = pMenu ? pMenu->m_pFrontRoot : nullptr;
    if (!pFront)
        return;
    pFront->PlayVideoSegment(nSegment, 0);
    pFront->SetVideoSegmentEnd(nEndMarker, 0);
    pFront->PlayToNextMarker(0);
}

} // namespace

void CTutorialScoreMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    if (CGameManager* pManager = gGlobalGameManager)
        pManager->ClearPendingSerials(0);
    Initialize(u"Summary");
    m_dwFlags = (m_dwFlags | MENUF_HORIZONTAL) &
                ~(MENUF_GRID_2X2 | MENUF_GRID_2X3 | MENUF_VERTICAL | MENUF_SPATIAL | MENUF_NO_SELECTION);
    AddLine(u"Replay Level");
    AddLine(u"Continue");
    // The lines serve for selection only: at scale zero their text takes no size, and the pictures
    // below stand for them.
    m_fTextScale = 0.0f;
    m_pRoot = pMenu ? pMenu->m_pFrontRoot : nullptr;
    // Created in the order of the lines, so that item 0 is kLineReplay and item 1 is
    // kLineContinue.
    CreateButton(GUITEX_SUMMARY_REPLAY_BW, -0.2f);
    CreateButton(GUITEX_SUMMARY_CONTINUE, 0.2f);
    if (IGameAudio* pAudio = GetGameAudio())
        pAudio->SetLevelMusicTarget(0.0f, 5.0f, 1.0f, 5.0f);
    m_bLeaving = 0;
    RecordRun();
}

void CTutorialScoreMenu::CreateButton(int nPicture, float x)
{
    GameMenu* pMenu = GetGameMenu();
    CGUILayer* pButton = CGUILayer::Create();
    if (!pButton)
        return;
    pButton->SetTexture(pMenu ? pMenu->GetTexture(static_cast<EGUITexture>(nPicture)) : nullptr);
    pButton->SetTransform(D3DXVECTOR3(x, kButtonY, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f), kGUIReferenceWidth,
                          kGUIReferenceHeight, 0);
    pButton->SetColor(kButtonColor);
    pButton->Hide();
    if (m_pRoot)
        m_pRoot->AddChild(pButton);
    m_OwnedLayers.Add(pButton);
    m_ItemLayers.Add(pButton);
}

// A finished tutorial earns its first star, also when it was earned before; the profile commits and
// saves it.
void CTutorialScoreMenu::RecordRun()
{
    IUserInformation* pProfile = gGlobalGameManager ? gGlobalGameManager->GetUserInfo() : nullptr;
    if (!pProfile)
        return;
    pProfile->OnEventFinished();
    // The star goes into the current record before the merge and the commit; set later, it would
    // miss both.
    if (CUserLevelPerformance* pRecord = pProfile->GetCurrentLevelRecord())
        pRecord->RunStar1 = 1;
    pProfile->MergeLevelStars();
    pProfile->CommitLevelResults(1);
}

int CTutorialScoreMenu::Update()
{
    if (IGameAudio* pAudio = GetGameAudio())
        pAudio->SetMenuMusicTarget(1.0f, 1.0f, 1.0f, 10.0f);
    for (CGUILayer* pLayer : m_OwnedLayers)
        if (pLayer)
            pLayer->Show();
    // The buttons above are shown even while the video runs, but input counts only once it has
    // stopped.
    if (m_bLeaving || FrontRootPlaying())
        return 0;
    if (m_bAccepted && m_nSelection == kLineReplay)
        Replay();
    else if (m_bAccepted && m_nSelection == kLineContinue)
    {
        Sound(kSoundConfirm);
        Leave();
    }
    else if (IsBackPressed())
    {
        Sound(kSoundBack);
        Leave();
    }
    return 0;
}

void CTutorialScoreMenu::Replay()
{
    m_bLeaving = 1;
    Sound(kSoundConfirm);
    if (CGameManager* pManager = gGlobalGameManager)
    {
        if (CGameScene* pScene = pManager->GetCurrentScene())
            pScene->RequestRestart();
        pManager->m_fBlurAmount = 1.0f;
    }
    if (GameMenu* pMenu = GetGameMenu())
        pMenu->SetState(GMS_LOADING, 1);
    PlayFrontSegment(6, 7);
    Sound(kSoundToLoading);
}

// Shared exit of Continue and back: the caller plays its own sound first, and this adds the one
// for the way to the events.
void CTutorialScoreMenu::Leave()
{
    m_bLeaving = 1;
    if (GameMenu* pMenu = GetGameMenu())
        pMenu->SetState(GMS_EVENTS, 0);
    PlayFrontSegment(1, 2);
    Sound(kSoundToEvents);
}
