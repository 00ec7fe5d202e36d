// The trophy row at the top of the screen: an awarded trophy's clip enters, holds its first part for a
// second, plays on and leaves; the row stays centred, 192 pixels between entries.
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/GUILayer.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/HUDParts.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Trophies/TrophyFactory.h"

namespace
{
// Marker position that divides a trophy clip: segment 0 runs up to it and is held, the rest plays
// afterwards.
constexpr unsigned kFirstPartEnd = 30;
constexpr int kEntryStep = 192;
constexpr int kEnterOffset = 1088;
constexpr float kHoldSeconds = 1.0f;
constexpr float kLayoutSeconds = 0.25f;
constexpr int kSoundTrophy = 174;
constexpr int kSoundWhoosh = 45;
constexpr float kWhooshVolume = 0.7f;

// A random amount scaled by 0.4 is added to the lowest pitch, so repeated whooshes vary.
void PlayWhoosh(float fLowestPitch)
{
    PlaySceneSound(kSoundWhoosh, kWhooshVolume, fLowestPitch + 0.4f * DCR_GetRandomUnit());
}
} // namespace

// Videos keep the index of their level slot, since ShowTrophyAward looks them up by it. A slot of
// type 0 has no trophy and is skipped, and without a level or manager nothing is loaded.
void CGameHUD::LoadTrophyVideos()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const CGameLevelData* pLevel = pScene ? pScene->m_pLevelData : nullptr;
    CGameManager* pManager = gGlobalGameManager;
    if (!pLevel || !pManager)
        return;
    for (int k = 0; k < kHUDTrophySlots; ++k)
    {
        if (pLevel->m_nTrophyType[k] == 0)
            continue;
        String name;
        GetTrophyName(name, pLevel->m_nTrophyType[k], pLevel->m_nTrophyValue[k]);
        String clip;
        clip.Format("Trophies/%s.BIK", name.c_str());
        pManager->LoadGUIVideo(clip, &m_apTrophyVideos[k], 1, 0, 0);
    }
}

// Adds an entry to three parallel arrays: layer, age and slot. The relayout flag is raised even if
// the index is out of range or has no video.
void CGameHUD::ShowTrophyAward(int nTrophyIndex)
{
    m_bRelayoutTrophies = 1;
    if (nTrophyIndex < 0 || nTrophyIndex >= kHUDTrophySlots || !m_apTrophyVideos[nTrophyIndex])
        return;
    CGUILayer* pLayer = CGUILayer::Create();
    if (!pLayer)
        return;
    pLayer->SetVideoObject(m_apTrophyVideos[nTrophyIndex], 0);
    pLayer->AddVideoMarker(kFirstPartEnd, 0);
    const int count = m_TrophyLayers.GetSize();
    // The count is taken before the layer is added, so this is the place the last entry will have
    // after the relayout. The first trophy enters at (0 + 1088) / 2 = 544, the third at (384 +
    // 1088) / 2 = 736.
    pLayer->SetPixelPosition((count * kEntryStep + kEnterOffset) / 2, 0, 1.0f, 0, 0);
    pLayer->SetColor(0xFFFFFFFFu);
    pLayer->PlayVideo(0, 0);
    pLayer->SetVideoSegmentEnd(0, 0);
    m_TrophyLayers.Add(pLayer);
    m_TrophyAges.Add(0.0f);
    m_TrophySlots.Add(static_cast<unsigned long>(nTrophyIndex));
    PlaySceneSound(kSoundTrophy, 1.0f, 1.0f);
    PlayWhoosh(1.0f);
}

// Ages entries during their first segment, sends them on after the hold and removes those whose
// clip has ended, which shows as not playing with segment -1.
void CGameHUD::UpdateTrophyRow()
{
    const float dt = gGlobalGameManager ? gGlobalGameManager->m_fFrameStep : kHUDFrameTime;
    // The index advances only when an entry stays; after a removal the next entry has moved into
    // the same index.
    for (int i = 0; i < m_TrophyLayers.GetSize();)
    {
        CGUILayer* pLayer = m_TrophyLayers[i];
        if (pLayer->GetCurrentVideoSegment() == 0)
        {
            m_TrophyAges[i] += dt;
            if (m_TrophyAges[i] > kHoldSeconds)
            {
                pLayer->PlayToNextMarker(0);
                PlayWhoosh(1.4f);
            }
        }
        if (!pLayer->m_bPlaying && pLayer->GetCurrentVideoSegment() == -1)
        {
            CGUILayer::Destroy(pLayer);
            // The same index must leave all three arrays, or later ages and slots would belong to
            // the wrong layers.
            m_TrophyLayers.RemoveAt(i);
            m_TrophyAges.RemoveAt(i);
            m_TrophySlots.RemoveAt(i);
            m_bRelayoutTrophies = 1;
            continue;
        }
        pLayer->Update();
        ++i;
    }
}

void CGameHUD::LayOutTrophyRow()
{
    const int n = m_TrophyLayers.GetSize();
    // Centres n entries on x = 640. With two, the left edges are (-384 + 1280) / 2 = 448 and (0 +
    // 1280) / 2 = 640, so the row spans 448 to 832.
    for (int i = 0; i < n; ++i)
        m_TrophyLayers[i]->AnimateToPixelPosition(((2 * i - n) * kEntryStep + 1280) / 2, 0, 1.0f, 0, 0,
                                                  kLayoutSeconds);
    m_bRelayoutTrophies = 0;
}
