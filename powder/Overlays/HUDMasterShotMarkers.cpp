// The master-shot markers of Master Shots events: one marker per target of the current round, its
// icon grey until a stunt icon reaches it, sliding in at the top while the round runs and out a second
// after it has finished.
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/GUILayer.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/HUDParts.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float kHiddenY = -45.0f;
constexpr float kShownY = 55.0f;
// Must equal kShownY - kHiddenY, since both slides start at one height and cover this distance to
// reach the other.
constexpr float kSlideDistance = 100.0f;
// Counted on the doubled clock of MarkerHeight, so 2.0 is a wait of one second.
constexpr float kSlideOutDelay = 2.0f;
constexpr float kIconScale = 0.56f;
constexpr float kIconPop = 0.06f;
constexpr D3DCOLOR kGreyIcon = 0xFF8C8C8Cu;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
constexpr D3DCOLOR kTransparentWhite = 0x00FFFFFFu;
constexpr int kSoundFirstMarker = 60;

// A one-dimensional Hermite curve from a to b with the tangents ta and tb, s running from 0 to 1.
// It uses the vector function and leaves y at 0.
float HermiteX(float a, float ta, float b, float tb, float s)
{
    const D3DXVECTOR2 v1(a, 0.0f);
    const D3DXVECTOR2 t1(ta, 0.0f);
    const D3DXVECTOR2 v2(b, 0.0f);
    const D3DXVECTOR2 t2(tb, 0.0f);
    D3DXVECTOR2 out;
    D3DXVec2Hermite(&out, &v1, &t1, &v2, &t2, s);
    return out.x;
}

bool IsRoundFinished()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    // FLT_MAX stands for a round that has not finished; any other time counts as finished. Without
    // a scene the answer is false.
    return pScene && pScene->m_fRoundFailTime != FLT_MAX;
}

void StartFresh(int nTimer)
{
    gGameTimers[nTimer].Reset();
    gGameTimers[nTimer].Start(0.0f, 1);
}
} // namespace

void CGameHUD::BuildMasterShotMarkers()
{
    m_bHasMasterShotMarkers = 1;
    if (CGameManager* pManager = gGlobalGameManager)
    {
        // Textures that are already loaded are kept when the markers are built again.
        if (!m_pMasterShotFirstTexture)
            pManager->LoadGUITexture("HUD\\MasterShot_First.dds", &m_pMasterShotFirstTexture, 0);
        if (!m_pMasterShotSecondTexture)
            pManager->LoadGUITexture("HUD\\MasterShot_Second.dds", &m_pMasterShotSecondTexture, 0);
    }
    m_pMasterShotLayer = CGUILayer::Create();
    if (m_pMasterShotLayer)
    {
        m_pMasterShotLayer->SetTexture(m_pMasterShotSecondTexture);
        m_pMasterShotLayer->m_dwColor = kTransparentWhite;
    }
    // The slide-out has long ended: the markers start out of sight.
    StartFresh(kTimerHUD4);
    // Twice this time less the delay is 2, which is clamped to 1, the end of the slide: 55 - 100 =
    // -45, the hidden height.
    gGameTimers[kTimerHUD4].SetElapsedTime(kSlideOutDelay);
}

// Two timers hold the state: HUD3 runs for the slide in and HUD4 for the slide out, and starting
// one resets the other. A live, unfinished round starts the slide in; a finished one, or a HUD
// that is no longer live, starts the slide out. Each timer is started only if it is not running,
// so calling this on every drawing does not restart the movement.
float CGameHUD::MarkerHeight(bool bLive)
{
    CGameTimer& slideIn = gGameTimers[kTimerHUD3];
    CGameTimer& slideOut = gGameTimers[kTimerHUD4];
    float delay = 0.0f;
    if (bLive)
    {
        if (!IsRoundFinished())
        {
            if (!slideIn.IsStarted())
            {
                slideOut.Reset();
                StartFresh(kTimerHUD3);
            }
        }
        else if (!slideOut.IsStarted())
        {
            slideIn.Reset();
            StartFresh(kTimerHUD4);
        }
        // While live, the slide out holds still for its first second and moves during the next
        // half second. A HUD that is not live slides out at once.
        delay = kSlideOutDelay;
    }
    else if (!slideOut.IsStarted() && slideIn.IsStarted())
    {
        slideIn.Reset();
        StartFresh(kTimerHUD4);
    }
    if (slideIn.IsStarted())
    {
        const float t = std::clamp(2.0f * slideIn.GetElapsedTime(), 0.0f, 1.0f);
        // The negative end tangent carries the markers a little below their place before they
        // settle. After 0.25 seconds t and its smoothstep are 0.5, the curve gives 0.75 and the
        // height is -45 + 75 = 30.
        return kHiddenY + kSlideDistance * HermiteX(0.0f, 1.0f, 1.0f, -1.0f, Smoothstep(t));
    }
    if (slideOut.IsStarted())
    {
        // The markers dip, then leave upwards.
        const float t = std::clamp(2.0f * slideOut.GetElapsedTime() - delay, 0.0f, 1.0f);
        return kShownY - kSlideDistance * HermiteX(0.0f, -1.0f, 1.0f, -2.0f, Smoothstep(t));
    }
    return kHiddenY;
}

void CGameHUD::DrawMasterShotMarkers()
{
    CGameRound* pRound = CurrentHUDRound();
    if (!pRound)
    {
        // With both timers reset, MarkerHeight returns the hidden height until the next round
        // starts a slide.
        gGameTimers[kTimerHUD4].Reset();
        gGameTimers[kTimerHUD3].Reset();
        return;
    }
    const float y = MarkerHeight(IsLive());
    const int count = pRound->m_Targets.GetSize();
    m_TargetReached.Resize(count);
    m_TargetReachedTime.Resize(count);
    CGUILayer* pLayer = m_pMasterShotLayer;
    // Drawn from last to first, so earlier markers lie on top where they overlap.
    for (int u = count - 1; u >= 0; --u)
    {
        const CRoundTarget& target = pRound->m_Targets[u];
        // A reached mark lasts only while its target is met. This comes before the layer check, so
        // the marks stay right even when nothing can be drawn.
        if (!target.IsMet())
        {
            m_TargetReached[u] = 0;
            m_TargetReachedTime[u] = -FLT_MAX;
        }
        if (!pLayer)
            continue;
        const int x = static_cast<int>(kMarkerFirstX + kMarkerSpacing * static_cast<float>(u));
        const int py = static_cast<int>(std::lround(y));
        // One layer draws every marker and every icon in turn, so its texture, position and scale
        // are set anew before each Render.
        pLayer->SetTexture(u == 0 ? m_pMasterShotFirstTexture : m_pMasterShotSecondTexture);
        pLayer->SetPixelPosition(x, py, 1.0f, 0, 1);
        pLayer->Render(1.0f);
        CTextureHandle* pIcon = nullptr;
        CVideoWrapper* pVideo = nullptr;
        target.GetIconTextures(&pIcon, &pVideo);
        pLayer->SetTexture(pIcon);
        if (!m_TargetReached[u])
        {
            pLayer->m_fGrey = 1.0f;
            pLayer->SetColor(kGreyIcon);
            pLayer->SetPixelPosition(x, py, kIconScale, 0, 1);
            pLayer->Render(1.0f);
            // The grey look is undone before the next marker, because the layer is shared and
            // reached icons set no colour of their own.
            pLayer->m_fGrey = 0.0f;
            pLayer->SetColor(kWhite);
            continue;
        }
        // Shifted by 0.1 so that the pop peaks a tenth of a second after the icon arrives, at
        // scale 0.56 + 0.06 = 0.62, and is over after 0.2 seconds.
        const float since = GameClockNow() - m_TargetReachedTime[u] - 0.1f;
        const float pop = Smoothstep(std::max(0.0f, 1.0f - 10.0f * std::fabs(since)));
        pLayer->SetPixelPosition(x, py, kIconScale + kIconPop * pop, 0, 1);
        pLayer->Render(1.0f);
    }
}

// Finds the marker for an icon: the first target with that icon not yet reached, otherwise the
// last one already reached, or -1 when no target has it. If targets 0 and 2 share an icon and 0 is
// reached, the result is 2.
int CGameHUD::MatchingTarget(int nIconIndex) const
{
    const CGameRound* pRound = CurrentHUDRound();
    if (!pRound)
        return -1;
    int last = -1;
    for (int u = 0; u < pRound->m_Targets.GetSize(); ++u)
    {
        if (pRound->m_Targets[u].GetIconIndex() != nIconIndex)
            continue;
        // The marks can be fewer than the targets before the first drawing of a round; a target
        // without a mark counts as not reached.
        const bool reached = u < m_TargetReached.GetSize() && m_TargetReached[u];
        if (!reached)
            return u;
        last = u;
    }
    return last;
}

void CGameHUD::ReachMasterShotTarget(int nIconIndex)
{
    const CGameRound* pRound = CurrentHUDRound();
    if (!pRound)
        return;
    const int count = pRound->m_Targets.GetSize();
    if (m_TargetReached.GetSize() < count)
    {
        const int old = m_TargetReached.GetSize();
        m_TargetReached.Resize(count);
        m_TargetReachedTime.Resize(count);
        for (int u = old; u < count; ++u)
            m_TargetReachedTime[u] = -FLT_MAX;
    }
    for (int u = 0; u < count; ++u)
    {
        // One arriving icon marks one target at most, so two targets with the same icon need two
        // arrivals. When all matching targets are reached nothing changes and no sound plays.
        if (pRound->m_Targets[u].GetIconIndex() != nIconIndex || m_TargetReached[u])
            continue;
        m_TargetReached[u] = 1;
        m_TargetReachedTime[u] = GameClockNow();
        // The first three markers use sounds 60, 61 and 62, and later ones repeat 62.
        PlaySceneSound(kSoundFirstMarker + std::min(u, 2), 1.0f, 1.0f);
        return;
    }
}
