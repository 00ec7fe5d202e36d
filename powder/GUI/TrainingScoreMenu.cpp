/*
 * Runs a timed entrance on one shared game timer: Open resets the timer and creates the clip
 * layers, and Update starts it on its first call and shows each clip when its time has passed. The
 * base class supplies the rest of the score screen, so Update ends in the base Update and returns
 * its result. The clips borrow their colour from the first star layer.
 */
#include "powder/GUI/TrainingScoreMenu.h"

#include "powder/App/GameTimer.h"
#include "powder/GUI/GUILayer.h"
#include "powder/Scene/SceneSounds.h"

namespace
{
constexpr int kSoundCompleted = 155;
} // namespace

void CTrainingScoreMenu::Open()
{
    ResetAt(gGameTimers, kTimerScoreMenu4);
    CBaseScoreMenu::Open();
    m_pBoardLayer = CreateClipLayer("Score\\Score_Board.bik", 545, 200);
    m_pSenseiLayer = CreateClipLayer("Score\\Score_Sensei.bik", 470, 235);
    if (m_pSenseiLayer)
    {
        // He stops after his entrance, and goes on from his second part when training is completed.
        m_pSenseiLayer->AddVideoMarker(40, 0);
        m_pSenseiLayer->AddVideoMarker(55, 0);
    }
    m_pCompletedLayer = CreateClipLayer("Score\\Score_Training_Completed.bik", 795, 260);
    CreateStars();
    ShowScreenLayers();
    Hide();
}

int CTrainingScoreMenu::Update()
{
    CGameTimer& clock = gGameTimers[kTimerScoreMenu4];
    if (!clock.IsStarted())
    {
        clock.Start(0.0f, 1);
        clock.UpdateElapsed();
    }
    // Copied on each update, so the three clips follow any colour change of the star layer;
    // without a first star they keep their own colour.
    if (m_pStarLayers[0])
    {
        for (CGUILayer* pLayer : {m_pBoardLayer, m_pSenseiLayer, m_pCompletedLayer})
            if (pLayer)
                pLayer->SetColor(m_pStarLayers[0]->GetColor());
    }
    if (clock.HasPassed(kBoardTime))
    {
        PlayScoreWhoosh(1.0f);
        if (m_pBoardLayer)
        {
            m_pBoardLayer->Show();
            m_pBoardLayer->PlayVideo(0, 0);
        }
    }
    if (clock.HasPassed(kSenseiTime))
    {
        PlayScoreWhoosh(1.2f);
        if (m_pSenseiLayer)
        {
            m_pSenseiLayer->Show();
            m_pSenseiLayer->PlayVideo(0, 0);
            m_pSenseiLayer->SetVideoSegmentEnd(0, 0);
        }
    }
    if (clock.HasPassed(kCompletedTime))
    {
        if (m_pCompletedLayer)
        {
            m_pCompletedLayer->Show();
            m_pCompletedLayer->PlayVideo(0, 0);
        }
        PlaySceneSound(kSoundCompleted, 1.0f, 1.0f);
        if (m_pSenseiLayer)
        {
            m_pSenseiLayer->PlayVideoSegment(1, 0);
            m_pSenseiLayer->PlayToNextMarker(0);
        }
    }
    UpdateStarsAndTrophies();
    // Written again on each update, ahead of the base Update, which thus runs with the star start
    // at 2.0 s.
    m_fStarStart = kStarTime;
    return CBaseScoreMenu::Update();
}
