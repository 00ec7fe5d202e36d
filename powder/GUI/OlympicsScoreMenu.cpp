/*
 * Runs the score screen of a coin event from the kTimerScoreMenu4 clock. Open resets that clock
 * and creates the layers, and the first Update starts it. At 0.5 s the panel clip plays to its
 * first marker; once it has stopped and 1 s is past, m_fStarStart is set one second ahead. That
 * value also times the counting up in ShownRunTime. Render draws the result lines and the two coin
 * targets, then hands over to the base class.
 */
#include "powder/GUI/OlympicsScoreMenu.h"

#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/Scene/EventClock.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

namespace
{

constexpr int kSoundChained = 63;
constexpr float kResultScale = 0.0004f;
constexpr float kTargetScale = 0.00036f;
constexpr float kFullFade = 0.999999f;
constexpr int kColorTarget = 10;
constexpr int kColorTargetDimmed = 14;
constexpr unsigned kToTheEnd = 0xFFFFFFFFu;
// Two stars by the 2-star target, three by the 3-star target.
constexpr int kTargetStarX[COlympicsScoreMenu::kTargetStarCount] = {829, 861, 813, 845, 877};
// Both rows are centred on x 845, where Render centres the target texts, and sit 31 pixels above
// them (185 to 216, 285 to 316).
constexpr int kTargetStarY[COlympicsScoreMenu::kTargetStarCount] = {185, 185, 285, 285, 285};
constexpr float kTargetStarScale = 0.6f;

const CGameScene* Scene()
{
    return gGlobalGameManager ? gGlobalGameManager->GetCurrentScene() : nullptr;
}

} // namespace

COlympicsScoreMenu::~COlympicsScoreMenu()
{
    // The star layers show instances of their own; the clip they copy goes with the screen.
    delete m_pTargetStarVideo;
    m_pTargetStarVideo = nullptr;
}

void COlympicsScoreMenu::Open()
{
    // Update starts the clock when it finds it stopped, so the reset makes the screen's time begin
    // at its first update, not at Open.
    ResetAt(gGameTimers, kTimerScoreMenu4);
    CBaseScoreMenu::Open();
    CreateStars();
    CreateTrophyRow();
    ShowScreenLayers();
    m_pPanelLayer = CreateClipLayer("Score\\Score_AS_Olympics.bik", 475, 235);
    if (m_pPanelLayer)
    {
        for (unsigned nFrame : {35u, 59u, 80u})
            m_pPanelLayer->AddVideoMarker(nFrame, 0);
    }
    m_pSlotFrameLayer = m_pPanelLayer;
    m_pIconFrameLayer = nullptr;
    // The clip is loaded once and kept until the destructor, so opening the screen again reuses
    // it.
    if (CGameManager* pManager = gGlobalGameManager; pManager && !m_pTargetStarVideo)
        pManager->LoadGUIVideo(String("Score\\Score_Star.bik"), &m_pTargetStarVideo, 1, 0, 0);
    for (CGUILayer*& pStar : m_apTargetStars)
    {
        // The layers are created without a clip or a place: the shared star clip is set just below
        // and PlaceTargetStars gives the position and scale.
        pStar = CreateClipLayer(nullptr, 0, 0);
        if (!pStar)
            continue;
        if (m_pTargetStarVideo)
            pStar->SetVideoObject(m_pTargetStarVideo, 0);
        pStar->PlayVideo(0, 0);
    }
    PlaceTargetStars();
    Hide();
}

void COlympicsScoreMenu::PlaceTargetStars()
{
    for (int i = 0; i < kTargetStarCount; ++i)
    {
        if (m_apTargetStars[i])
            m_apTargetStars[i]->SetPixelCentre(kTargetStarX[i], kTargetStarY[i], kTargetStarScale);
    }
}

int COlympicsScoreMenu::Update()
{
    PlaceTargetStars();
    CGameTimer& clock = gGameTimers[kTimerScoreMenu4];
    if (!clock.IsStarted())
    {
        clock.Start(0.0f, 1);
        clock.UpdateElapsed();
    }
    const float t = clock.GetElapsedTime();
    const bool bPanelPlaying = m_pPanelLayer && m_pPanelLayer->m_bPlaying;
    // Waiting for the panel to stop as well as for the time keeps the first segment from being cut
    // short. The unset check lets this step run once per opening, because the block itself sets
    // m_fStarStart.
    if (t > kPanelRestTime && !bPanelPlaying && m_fStarStart == kScoreTimeUnset)
    {
        m_fStarStart = t + kStarsAfterPanel;
        if (m_pPanelLayer)
        {
            // On from where the first segment stopped, through to the clip's end.
            m_pPanelLayer->PlayToNextMarker(0);
            m_pPanelLayer->SetVideoSegmentEnd(kToTheEnd, 0);
        }
        // The random part varies the last argument between 1.5 and about 1.9.
        PlaySceneSound(kSoundChained, 1.0f, 1.5f + 0.4f * DCR_GetRandomUnit());
    }
    UpdateStarsAndTrophies();
    // The body restarts the clip from its beginning, so it has to run on the one update that
    // crosses 0.5 s and not on those after it.
    if (clock.HasPassed(kPanelTime))
    {
        PlayScoreWhoosh(1.0f);
        if (m_pPanelLayer)
        {
            m_pPanelLayer->Show();
            m_pPanelLayer->PlayVideo(0, 0);
            m_pPanelLayer->SetVideoSegmentEnd(0, 0);
        }
    }
    return CBaseScoreMenu::Update();
}

float COlympicsScoreMenu::ShownRunTime() const
{
    const CGameScene* pScene = Scene();
    const float fRun = pScene ? std::max(0.0f, EventRunTime(*pScene)) : 0.0f;
    // The factor is 0 until one second before the star time and reaches 1 half a second later.
    // With a star time of 2.5 it is 0 at 1.5, 0.5 at 1.75 and 1 from 2.0 on, so the time shown
    // stands still before the stars begin.
    const float k = std::clamp((ScoreClockTime() - m_fStarStart + 1.0f) * 2.0f, 0.0f, 1.0f);
    return fRun * k;
}

void COlympicsScoreMenu::ResultLines(String& first, String& second) const
{
    const CGameScene* pScene = Scene();
    const int nPicked = pScene ? pScene->m_nPops : 0;
    const int nTotal = pScene ? static_cast<int>(pScene->m_nLevelCoins) : 0;
    // Equal counts decide for the success text. Without a scene both are 0, which takes this
    // branch too and shows a time of zero.
    if (nPicked == nTotal)
    {
        int nMinutes = 0;
        int nSeconds = 0;
        int nHundredths = 0;
        SplitClockTime(ShownRunTime(), nMinutes, nSeconds, nHundredths);
        first.Format("Picked Up All %d Coins!", nPicked);
        second.Format("Your Time %02d:%02d:%02d", nMinutes, nSeconds, nHundredths);
        return;
    }
    first = "Time's Up!";
    second.Format("Picked Up %d Coins", nPicked);
}

void COlympicsScoreMenu::Render(float fAlpha)
{
    GameMenu* pMenu = GetGameMenu();
    if (pMenu && pMenu->m_pMenuText)
    {
        CTextObject& text = *pMenu->m_pMenuText;
        // A fade argument just short of 1 already counts as dimmed, which picks other palette
        // colours besides lowering the alpha.
        const bool bDimmed = fAlpha < kFullFade;
        const D3DCOLOR dwResult = FadedMenuColor(bDimmed ? kGUIColorWarning : kGUIColorHighlight, fAlpha);
        String first;
        String second;
        ResultLines(first, second);
        DrawMenuTextAtPixel(text, first, 475, 135, kMenuTextCentred, kResultScale, dwResult);
        DrawMenuTextAtPixel(text, second, 475, 160, kMenuTextCentred, kResultScale, dwResult);
        const D3DCOLOR dwTarget = FadedMenuColor(bDimmed ? kColorTargetDimmed : kColorTarget, fAlpha);
        const CGameManager* pManager = gGlobalGameManager;
        const CGameLevelData* pEvent = pManager ? pManager->GetCurrentLevelData() : nullptr;
        const int anTargetY[2] = {216, 316};
        for (int i = 0; i < 2; ++i)
        {
            String target;
            // Entries 1 and 2 hold the targets of the second and third star, so entry 0 is passed
            // over. Without level data the line reads 0.
            target.Format("Pickup %d Coins", pEvent ? pEvent->m_nScoreTarget[1 + i] : 0);
            DrawMenuTextAtPixel(text, target, 845, anTargetY[i], kMenuTextCentred, kTargetScale, dwTarget);
        }
    }
    CBaseScoreMenu::Render(fAlpha);
}
