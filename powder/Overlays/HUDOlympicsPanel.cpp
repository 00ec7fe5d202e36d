// The Diz Eduvor Oruzivoz panel: the strip with the clock clip running down the time limit, the time
// left as text, and the stars the pops have earned, the newest popping in.
#include "coreengine/Graphics/Text/DirectTextPass.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/HUDParts.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
constexpr D3DCOLOR kTransparentWhite = 0x00FFFFFFu;
constexpr int kSoundThirdStar = 61;
constexpr int kSoundSecondStar = 62;
constexpr float kTimeTextScale = 0.001f;
constexpr int kCentredText = 0x1400;
constexpr int kStarX = 150;
constexpr int kStarStep = 42;
constexpr int kStarY = 65;
constexpr float kStarPopPeak = 1.15f;
// Shares of the pop's one second: 0.7 to grow and 0.3 to settle. They must add up to 1 for the
// star to start at scale 0.
constexpr float kStarPopGrow = 0.7f;
constexpr float kStarPopSettle = 0.3f;

float TimeLimit(const CGameScene& scene)
{
    return scene.m_fAirStrikeTimeLimit;
}

// The time left, never below 0 (an event without a time limit shows 00:00:00).
float TimeLeft(const CGameScene& scene)
{
    const float limit = TimeLimit(scene);
    return std::max(0.0f, limit - EventRunTime(scene));
}

CGUILayer* MakeLayer()
{
    CGUILayer* pLayer = CGUILayer::Create();
    // White with zero alpha: the layer appears only as UpdateOlympicsPanel blends it in.
    if (pLayer)
        pLayer->m_dwColor = kTransparentWhite;
    return pLayer;
}

void PlayHUDSound(int nSound)
{
    PlaySceneSound(nSound, 1.0f, 1.0f);
}
} // namespace

void CGameHUD::BuildOlympicsPanel()
{
    m_bHasOlympicsPanel = 1;
    if (CGameManager* pManager = gGlobalGameManager)
    {
        pManager->LoadGUITexture("HUD\\ASOlympic_Strip.dds", &m_pOlympicsStripTexture, 0);
        pManager->LoadGUIVideo("HUD\\Combo_Counter.bik", &m_pOlympicsClockVideo, 0, 0, 1);
    }
    if (m_pOlympicsClockVideo)
    {
        m_pOlympicsClockVideo->SetPlayMode(CVideoWrapper::kPlayLoop);
        m_pOlympicsClockVideo->Update(0);
        // Paused because the clip's time is set by hand from the time left.
        m_pOlympicsClockVideo->Pause();
    }
    m_pOlympicsStripLayer = MakeLayer();
    if (m_pOlympicsStripLayer)
        m_pOlympicsStripLayer->SetTexture(m_pOlympicsStripTexture);
    m_pOlympicsClockLayer = MakeLayer();
    if (m_pOlympicsClockLayer)
    {
        m_pOlympicsClockLayer->SetVideoObject(m_pOlympicsClockVideo, 1);
        m_pOlympicsClockLayer->Show();
    }
    for (CGUILayer*& pStar : m_apOlympicsStarLayers)
    {
        pStar = MakeLayer();
        // The star texture is not loaded here, so it has to be set before this method runs.
        if (pStar)
            pStar->SetTexture(m_pStarTexture);
    }
    // Cleared so that each star can sound and pop again in a new event.
    m_bOlympicsStar2 = 0;
    m_bOlympicsStar3 = 0;
}

void CGameHUD::UpdateOlympicsPanel()
{
    const bool live = IsLive();
    // The fades come before the early return, so the layers can still fade out once the HUD is no
    // longer live. The clock and the stars then keep their last state.
    BlendHUDLayer(m_pOlympicsStripLayer, live);
    BlendHUDLayer(m_pOlympicsClockLayer, live);
    for (CGUILayer* pStar : m_apOlympicsStarLayers)
        BlendHUDLayer(pStar, live);
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!live || !pScene)
        return;
    const float limit = TimeLimit(*pScene);
    // Rounded down, so the clock clip moves in steps of a second while the text shows hundredths.
    const float secondsLeft = std::floor(TimeLeft(*pScene));
    if (m_pOlympicsClockVideo)
    {
        // Without a time limit the clock stands run out.
        const float share = limit > 0.0f ? 1.0f - secondsLeft / limit : 1.0f;
        // With 45.3 of 60 seconds left, 45 counts and the share is 0.25; a clip of 10 seconds then
        // stands at 9 * 0.25 = 2.25. The clip's last second is left out, and a clip shorter than a
        // second stays at 0.
        m_pOlympicsClockVideo->SetTime(std::max(0.0f, m_pOlympicsClockVideo->GetDuration() - 1.0f) * share);
        m_pOlympicsClockVideo->Update(0);
    }
    const CGameLevelData* pLevel = pScene->m_pLevelData;
    if (!pLevel)
        return;
    // The second and third stars depend on the pops reaching score targets 1 and 2. The first star
    // has no condition and is drawn from the beginning.
    const int earned2 = pScene->m_nPops >= pLevel->m_nScoreTarget[1] ? 1 : 0;
    const int earned3 = pScene->m_nPops >= pLevel->m_nScoreTarget[2] ? 1 : 0;
    // Compared with the state of the previous update, so the sound and the pop come only at the
    // moment a star is earned. If both are earned in one update both sounds are started, and the
    // shared timer simply starts over.
    if (!m_bOlympicsStar3 && earned3)
    {
        PlayHUDSound(kSoundThirdStar);
        gGameTimers[kTimerHUD2].Reset();
        gGameTimers[kTimerHUD2].Start(0.0f, 1);
    }
    if (!m_bOlympicsStar2 && earned2)
    {
        PlayHUDSound(kSoundSecondStar);
        gGameTimers[kTimerHUD2].Reset();
        gGameTimers[kTimerHUD2].Start(0.0f, 1);
    }
    // Taken over after the comparisons, and also when a star is no longer earned, so it can sound
    // again later.
    m_bOlympicsStar2 = earned2;
    m_bOlympicsStar3 = earned3;
}

void CGameHUD::DrawOlympicsPanel()
{
    if (m_pOlympicsStripLayer)
    {
        m_pOlympicsStripLayer->SetPixelPosition(0, 0, 1.0f, 0, 0);
        m_pOlympicsStripLayer->Render(1.0f);
    }
    if (m_pOlympicsClockLayer)
    {
        m_pOlympicsClockLayer->SetPixelPosition(10, 60, 1.0f, 0, 0);
        m_pOlympicsClockLayer->Render(1.0f);
    }
    // The index of the last star earned; it sets how many are drawn and which one pops.
    const int newest = m_bOlympicsStar3 ? 2 : (m_bOlympicsStar2 ? 1 : 0);
    // Runs from 1 down to 0 during the second after a star is earned, then stays at 0, where the
    // scale is 1.
    const float u = 1.0f - std::min(GetTimerElapsedSeconds(gGameTimers, kTimerHUD2), 1.0f);
    // The star grows from 0 to 1.15 in the first 0.7 seconds, then settles to 1. After 0.35
    // seconds u is 0.65 and the scale is 1.15 * 0.5 = 0.575; after 0.85 seconds u is 0.15 and the
    // scale is 1.075. Both halves give 1.15 where they meet, so there is no jump.
    const float pop = u >= kStarPopSettle
                          ? kStarPopPeak * Smoothstep(1.0f - (u - kStarPopSettle) / kStarPopGrow)
                          : 1.0f + (kStarPopPeak - 1.0f) * Smoothstep(u / kStarPopSettle);
    for (int i = 0; i <= newest; ++i)
    {
        CGUILayer* pStar = m_apOlympicsStarLayers[i];
        if (!pStar)
            continue;
        pStar->SetPixelPosition(kStarX + kStarStep * i, kStarY, i == newest ? pop : 1.0f, 0, 1);
        pStar->Render(1.0f);
    }
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!m_pText || !pScene)
        return;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
    SplitClockTime(TimeLeft(*pScene), minutes, seconds, hundredths);
    D3DCOLOR colour = 0;
    m_pText->SetColor(*GetGUIColor(&colour, kGUIColorHighlight, m_fFade));
    // The value -1 marks a colon. Minutes 1, seconds 23 and hundredths 25 read 01:23:25, each part
    // centred on its own x so the digits do not shift the others.
    const struct
    {
        int x;
        int y;
        int value;
    } parts[] = {{55, 62, minutes}, {70, 61, -1}, {85, 62, seconds}, {100, 61, -1}, {115, 62, hundredths}};
    // The clock's five parts share one pass of the font.
    const CDirectTextPass pass(*m_pText);
    for (const auto& part : parts)
    {
        char szText[16] = ":";
        if (part.value >= 0)
            std::snprintf(szText, sizeof(szText), "%02d", part.value);
        DrawText(szText, part.x, part.y, kTimeTextScale, kCentredText);
    }
}
