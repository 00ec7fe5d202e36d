/*
 * Feeds a fixed script of stunts, pops and pickups into a scene's scoring, keyed by update number,
 * and keeps the highest combo count seen. The constructor sets up the scene and places the bodies;
 * RunFrame then counts one update, advances the clock, feeds what is due and lets the trophies and
 * the tracker react, until Run has reached the last update. FillTrackers takes another path: it
 * writes stunts straight into trackers without playing the script.
 */
#include "powder/scenes/ScoringScenario.h"

#include "powder/Scene/GameMode.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/ScoreMove.h"
#include "powder/Scoring/Stunt.h"
#include "powder/Trophies/TrophyList.h"

#include <algorithm>

namespace
{
constexpr int kPoolRecords = 64;
constexpr float kOpenSeconds = 3.0f;
constexpr int kPopPoints = 500;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// When each event happens (update numbers).
constexpr int kSlideFrame = 5;
constexpr int kSniperFrame = 15;
constexpr int kSplitFrame = 25;
constexpr int kFirstSplitPopFrame = 30;
constexpr int kRainyDayFrame = 35;
constexpr int kSecondSplitPopFrame = 40;
constexpr int kFirstPodFrame = 45;
// 0.3 s of scene time later: 8 steps of 1/600 s per update.
constexpr int kSecondPodFrame = kFirstPodFrame + 23;
// Ten pops, six updates apart, fall on updates 80, 86 and so on up to 134.
constexpr int kFirstPopFrame = 80;
constexpr int kPopEvery = 6;
// The two pops among the ten that the Rainy Day's Drobble hits.
constexpr int kRainedPops[] = {2, 6};
// Outside Combo Rush the combo ends with the round.
constexpr int kRoundEndFrame = 400;
} // namespace

CScoringScenario::CScoringScenario(int nGameMode)
{
    m_pScene = std::make_unique<CGameScene>();
    m_pManager = std::make_unique<CRecordingGameManager>();
    CGameScene& scene = *m_pScene;
    // Both pools must be set up before the first AddBody, which takes one record from each. The
    // constructor makes 18 bodies, well under the 64 records.
    scene.m_PowderPool.Init(kPoolRecords, 1);
    scene.m_GroupPool.Init(kPoolRecords, 1);
    scene.m_nGameMode = nGameMode;
    scene.m_fLeft = 0.0f;
    scene.m_fRight = 1920.0f;
    scene.m_fBottom = 0.0f;
    scene.m_fTop = 1080.0f;
    m_pHUD = new CRecordingHUD();
    scene.m_pHUD = m_pHUD;
    m_Level.m_nTrophyType[0] = 1;
    m_Level.m_nTrophyValue[0] = 1;
    m_Level.m_nTrophyType[1] = 17;
    m_Level.m_nTrophyValue[1] = 3;
    m_Level.m_nTrophyType[2] = 3;
    m_Level.m_nTrophyValue[2] = 3;
    scene.m_pLevelData = &m_Level;
    m_pManager->trophies.CreateLevelTrophies();
    // This is not a member, so a value left by an earlier run would otherwise carry over into this
    // one.
    gComboWindow = kInitialComboWindow;

    m_pSlider = AddBody(D3DXVECTOR2(300.0f, 200.0f));
    m_pSniper = AddBody(D3DXVECTOR2(900.0f, 700.0f));
    m_pRainer = AddBody(D3DXVECTOR2(1200.0f, 900.0f));
    const float afPartX[] = {300.0f, 900.0f, 1600.0f};
    for (int i = 0; i < 3; ++i)
        m_apParts[i] = AddBody(D3DXVECTOR2(afPartX[i], 500.0f));
    for (CPowderBall*& pPod : m_apPods)
        pPod = AddBody(D3DXVECTOR2(1000.0f, 150.0f));
    for (int i = 0; i < 10; ++i)
        m_apPopped[i] = AddBody(D3DXVECTOR2(200.0f + 150.0f * static_cast<float>(i), 400.0f));
    // The sliding and sniping Drobbles have flown: their trails run back to where they started.
    for (CPowderBall* pFlier : {m_pSlider, m_pSniper})
    {
        CPowderGroup& group = *pFlier->m_pGroup;
        // Six points, 40 apart, run from the centre to the left: for the slider at x = 300 they go
        // 300, 260 and so on down to 100.
        for (int i = 0; i < 6; ++i)
            group.m_Trail.Add(group.m_vCentre - D3DXVECTOR2(40.0f * static_cast<float>(i), 0.0f));
    }
}

CScoringScenario::~CScoringScenario()
{
    // The game manager goes first: trophies and profile are its, the scene stays until its end.
    m_pManager.reset();
    m_pScene.reset();
}

CPowderBall* CScoringScenario::AddBody(const D3DXVECTOR2& vAt)
{
    CGameScene& scene = *m_pScene;
    CPowderBall* pPowder = scene.m_PowderPool.Allocate(1);
    CPowderGroup* pGroup = scene.m_GroupPool.Allocate(1);
    if (!pPowder || !pGroup)
        return nullptr;
    pPowder->Reset();
    pGroup->Reset();
    pPowder->m_vCenter = vAt;
    // The links go both ways: the powder names its group, here also its home group, and the group
    // lists the powder. The scene then lists both.
    pPowder->m_pGroup = pGroup;
    pPowder->m_pHomeGroup = pGroup;
    pGroup->m_vCentre = vAt;
    pGroup->m_Powders.Add(pPowder);
    scene.m_Groups.Add(pGroup);
    scene.m_Powders.Add(pPowder);
    return pPowder;
}

CStunt CScoringScenario::Event(int nType, float fTimeLeft)
{
    return CStunt(nType, fTimeLeft);
}

void CScoringScenario::Pop(CPowderBall* pPowder, CPowderBall* pHitter)
{
    CGameScene& scene = *m_pScene;
    // The hitter is set before the pop is registered, so the tracker can already read it from the
    // powder. Null means that no Drobble caused the pop.
    pPowder->m_pLastHitter = pHitter;
    if (CScoreCombo* pTracker = scene.GetStuntTracker())
        pTracker->RegisterPop(pPowder);
    scene.AddScore(kPopPoints, true, &pPowder->m_vCenter, 1.0f, kWhite);
}

// Events are matched by exact update number, so the caller must pass every number once; a skipped
// number loses its event.
void CScoringScenario::Feed(int nFrame)
{
    CGameScene& scene = *m_pScene;
    if (nFrame == kSlideFrame)
    {
        CStunt slide = Event(SCORE_SLIDE, kOpenSeconds);
        slide.AddActor(m_pSlider);
        slide.m_pSurface = &m_nSurface;
        scene.AddStuntEvent(slide);
    }
    if (nFrame == kSniperFrame)
    {
        CStunt sniper = Event(SCORE_SNIPER, kOpenSeconds);
        sniper.AddActor(m_pSniper);
        scene.AddStuntEvent(sniper);
    }
    if (nFrame == kSplitFrame)
    {
        CStunt split = Event(SCORE_SPLIT, kOpenSeconds);
        // All three parts are targets of the split, but only the first and the last are popped
        // later.
        for (CPowderBall* pPart : m_apParts)
            split.AddTarget(pPart);
        scene.AddStuntEvent(split);
    }
    if (nFrame == kFirstSplitPopFrame)
        Pop(m_apParts[0], nullptr);
    if (nFrame == kSecondSplitPopFrame)
        Pop(m_apParts[2], nullptr);
    if (nFrame == kRainyDayFrame)
    {
        CStunt rain = Event(SCORE_RAINY_DAY, kOpenSeconds);
        rain.AddActor(m_pRainer);
        scene.AddStuntEvent(rain);
    }
    for (int i = 0; i < 2; ++i)
    {
        if (nFrame != (i == 0 ? kFirstPodFrame : kSecondPodFrame))
            continue;
        CScoreMove pickup(SCORE_POD_PICKUP, m_apPods[i], 0);
        scene.AddScoreMove(pickup);
    }
    // Gives the index of the pop: update 92 gives 12 / 6 = 2, which is one of the rained pops.
    const int nPop = (nFrame - kFirstPopFrame) / kPopEvery;
    // The lower bound matters: update 74 would pass the remainder test with index -1. At update
    // 140 the index is 10, past the last body, so the pops stop.
    if (nFrame >= kFirstPopFrame && (nFrame - kFirstPopFrame) % kPopEvery == 0 && nPop < 10)
    {
        const bool bRained =
            std::find(std::begin(kRainedPops), std::end(kRainedPops), nPop) != std::end(kRainedPops);
        Pop(m_apPopped[nPop], bRained ? m_pRainer : nullptr);
    }
    if (nFrame == kRoundEndFrame && scene.m_nGameMode != GAME_MODE_COMBO_RUSH && scene.GetStuntTracker())
        scene.GetStuntTracker()->EndCombo();
}

void CScoringScenario::RunFrame()
{
    CGameScene& scene = *m_pScene;
    ++m_nFrame;
    scene.AdvanceClock();
    Feed(m_nFrame);
    scene.UpdateTrophies();
    if (CScoreCombo* pTracker = scene.GetStuntTracker())
    {
        // Read after the events and before the tracker's own update, so this update's gains count
        // even if the combo ends in it.
        m_nPeakCombo = std::max(m_nPeakCombo, pTracker->m_nComboCount);
        pTracker->Update();
    }
}

void CScoringScenario::Run()
{
    while (!IsOver())
        RunFrame();
}

void CScoringScenario::FillTrackers(int nOpen, int nStored, int nFinished)
{
    CGameScene& scene = *m_pScene;
    // Integer division drops the remainder: 10 stored over 3 finished trackers gives 3 stunts
    // each. Zero trackers must not reach the division.
    const int nPerFinished = nFinished > 0 ? nStored / nFinished : 0;
    for (int f = 0; f < nFinished; ++f)
    {
        auto* pOld = new CScoreCombo();
        for (int i = 0; i < nPerFinished; ++i)
        {
            // The type cycles through nine consecutive values from SCORE_SLIDE on, and the
            // negative time marks the stunt as finished.
            CStunt stunt(SCORE_SLIDE + i % 9, -1.0f);
            stunt.m_nPoints = 100;
            stunt.AddActor(m_apPopped[i % 10]);
            pOld->m_Stunts.Add(stunt);
        }
        scene.m_FinishedCombos.Add(pOld);
    }
    // An existing tracker is kept and added to, so repeated calls pile up stunts.
    if (!scene.m_pStuntTracker)
        scene.m_pStuntTracker = new CScoreCombo();
    CScoreCombo& tracker = *scene.m_pStuntTracker;
    for (int i = 0; i < nStored + nOpen; ++i)
    {
        // Finished stunts come first, open ones last: with 4 stored and 2 open, indexes 4 and 5
        // are open.
        const bool bOpen = i >= nStored;
        // An open stunt gets 1000 seconds, far more than the script's 3, so that it stays open
        // while the work is measured.
        CStunt stunt(bOpen ? SCORE_RAINY_DAY : SCORE_SLIDE + i % 9, bOpen ? 1000.0f : -1.0f);
        stunt.m_nPoints = bOpen ? 0 : 100;
        stunt.AddActor(m_apParts[i % 3]);
        stunt.AddTarget(m_apPopped[i % 10]);
        tracker.m_Stunts.Add(stunt);
    }
}
