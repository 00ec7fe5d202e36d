// The temporary sprites' update on the null device (no drawing): 300 live sprites (100 stunt icons in
// their flight, 100 pointers following groups, 100 clip sprites) through one update and the removal
// of the dead, against the 60 us goal; and a billboard popup's show, 60 updates and close against the
// same sprite made and updated directly (goal: within 1.5 times).
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameScene.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <memory>

namespace
{

constexpr int kEachKind = 100;
constexpr int kPopupUpdates = 60;

CTempSprite* Picture(const D3DXVECTOR3& vAt, float fLife, float fFade)
{
    return new CTempSprite(static_cast<CTextureHandle*>(nullptr), vAt, fLife, 0.3f, fFade, 0.0f);
}

void BM_SpriteList300Update(benchmark::State& state)
{
    auto scene = std::make_unique<CGameScene>();
    scene->m_pSprites = new CTempSpriteList();
    scene->m_GroupPool.Init(kEachKind, 1);
    for (int i = 0; i < kEachKind; ++i)
    {
        const D3DXVECTOR3 vAt(10.0f * static_cast<float>(i), 100.0f, static_cast<float>(i % 7));
        // In their flight for the whole run: the fade time is longer than the life.
        CTempSprite* pIcon = Picture(vAt, 1.0e6f, 2.0e6f);
        pIcon->SetKind(kSpriteKindStuntIcon);
        CPowderGroup* pGroup = scene->m_GroupPool.Allocate(1);
        pGroup->Reset();
        pGroup->m_vCentre = D3DXVECTOR2(vAt.x, 300.0f);
        CTempSprite* pPointer = Picture(vAt, 1000.5f, 0.5f);
        pPointer->m_dwFlags |= 0xC43u;
        pPointer->SetFollowedGroup(pGroup);
        auto* pClip = new CTempSprite(static_cast<CVideoWrapper*>(nullptr), vAt, 1.0e6f, 0.3f, 0.5f, 0.0f);
        pClip->SetKind(kSpriteKindAnnouncement);
    }
    for (auto _ : state)
    {
        scene->m_pSprites->Update();
        scene->m_pSprites->RemoveDead();
        benchmark::ClobberMemory();
    }
    state.counters["sprites"] = scene->m_pSprites->GetSize();
    state.counters["goal_us"] = 60.0;
    scene.reset();
}
BENCHMARK(BM_SpriteList300Update)->Unit(benchmark::kMicrosecond);

// The comparator: the popup's sprite made, updated 60 times and faded out, directly.
void BM_PopupSpriteDirect(benchmark::State& state)
{
    auto scene = std::make_unique<CGameScene>();
    scene->m_pSprites = new CTempSpriteList();
    for (auto _ : state)
    {
        CTempSprite* pSprite = Picture(D3DXVECTOR3(300.0f, 300.0f, 100.0f), FLT_MAX, 0.5f);
        pSprite->m_fFadeIn = 0.0f;
        pSprite->SetKind(kSpriteKindPopup);
        for (int i = 0; i < kPopupUpdates; ++i)
            scene->m_pSprites->Update();
        pSprite->m_fLife = -1.0f;
        scene->m_pSprites->RemoveDead();
    }
    scene.reset();
}
BENCHMARK(BM_PopupSpriteDirect)->Unit(benchmark::kMicrosecond);

// A popup shown through the billboard manager, 60 updates of the sprites and the popup, and its close.
void BM_PopupShowUpdateClose(benchmark::State& state)
{
    auto scene = std::make_unique<CGameScene>();
    scene->m_pSprites = new CTempSpriteList();
    CreateBillboardManager();
    CBillboardManager* pManager = GetBillboardManager();
    for (auto _ : state)
    {
        pManager->ShowBillboard(12, D3DXVECTOR2(200.0f, 300.0f));
        for (int i = 0; i < kPopupUpdates; ++i)
        {
            scene->m_pSprites->Update();
            pManager->Update();
        }
        CTempSprite* pPopup = GetActiveBillboardSprite();
        pManager->CloseBillboard();
        if (pPopup)
            pPopup->m_fLife = -1.0f;
        scene->m_pSprites->RemoveDead();
    }
    DestroyBillboardManager();
    scene.reset();
}
BENCHMARK(BM_PopupShowUpdateClose)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
