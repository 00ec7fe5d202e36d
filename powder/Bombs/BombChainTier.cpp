/*
 * Rewards a chain of bombs according to its length. PlayBombChainTier sorts out short chains and
 * the special mode, which get at most a cheer, and otherwise picks a row of the tier table. That
 * row drives the sound, video, trophies, counter, score and crowd, after which a sprite with the
 * video is placed near the chain. CBombDetonationGroup::Detonate calls it before it schedules the
 * pops. Managers that are absent are skipped, and the score is added regardless.
 */
#include "powder/Bombs/BombChainTier.h"

#include "powder/App/ComboVideoPlayer.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameManager.h"
#include "powder/App/UserInformation.h"
#include "powder/Bombs/BombDetonationGroup.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Trophies/TrophyList.h"

#include <cstdint>
#include <iterator>

namespace
{
struct TChainTier
{
    int nMinBombs;
    int nSound;
    const char* pszVideo;
    int nScore;
    float fExcitement;
};

// Row i counts into the scene's chain counter i and tells the trophies of size class i.
constexpr TChainTier kChainTiers[] = {
    {8, 70, "Combos/Big", 10000, 500.0f},
    {15, 71, "Combos/Giant", 50000, 1000.0f},
    {23, 72, "Combos/Huge", 100000, 2000.0f},
    {31, 73, "Combos/Mammoth", 250000, 6000.0f},
};
// Has to stay the index of the 31-bomb row; it selects the extra count, the intro cue and the
// larger, longer sprite.
constexpr int kMammothTier = 3;
constexpr int kFirstCheeredChain = 5;
constexpr float kCheerExcitement = 200.0f;
constexpr int kMammothIntroCue = 35;
constexpr std::uint32_t kNoColor = 0xFFFFFFFFu;

// The combo video floats 150 units from the chain towards the middle of the play range.
constexpr int kComboSpriteKind = 5;
constexpr float kComboSpriteOffset = 150.0f;
constexpr float kComboSpriteDepth = 40.0f;
constexpr float kComboSpriteFade = 0.5f;
constexpr float kComboSpriteDepthMargin = 0.1f;
constexpr float kMammothSpriteLife = 2.5f;
constexpr float kMammothSpriteSize = 0.5f;
constexpr float kTierSpriteLife = 2.0f;
constexpr float kTierSpriteSize = 0.4f;

ICrowdSoundManager* Crowd()
{
    return gGlobalGameManager ? gGlobalGameManager->m_pCrowd : nullptr;
}

// Without a game manager or crowd the amount is simply dropped.
void AddCrowdExcitement(float fAmount)
{
    if (ICrowdSoundManager* pCrowd = Crowd())
        pCrowd->AddScore(fAmount);
}

// The last row that is reached wins, so the table must stay sorted by rising nMinBombs: 20 bombs
// pass 8 and 15 and give tier 1. Fewer than 8 would also give 0, which is why the caller turns
// those away first.
int TierOf(int nBombs)
{
    int nTier = 0;
    for (int i = 0; i < static_cast<int>(std::size(kChainTiers)); ++i)
    {
        if (nBombs >= kChainTiers[i].nMinBombs)
            nTier = i;
    }
    return nTier;
}

void CountMammothChain(CGameScene& scene)
{
    if (gGlobalGameManager && gGlobalGameManager->m_pUserInformation)
        gGlobalGameManager->m_pUserInformation->IncrementMammothCount();
    if (scene.m_pLevelIntro)
        scene.m_pLevelIntro->PlaySoundCue(kMammothIntroCue);
}

void PlayTierRow(int nTier, CGameScene& scene)
{
    const TChainTier& tier = kChainTiers[nTier];
    PlaySceneSound(tier.nSound, 1.0f, 1.0f);
    if (gGlobalGameManager && gGlobalGameManager->m_pComboVideo)
        gGlobalGameManager->m_pComboVideo->SwitchTo(tier.pszVideo);
    if (gGlobalGameManager && gGlobalGameManager->m_pTrophyList)
        gGlobalGameManager->m_pTrophyList->OnExplosionAll(nTier);
    // nTier indexes this counter as well as the table, so a new row needs a counter to match.
    ++scene.m_anChainTiers[nTier];
    scene.AddScore(tier.nScore, false, nullptr, 1.0f, kNoColor);
    AddCrowdExcitement(tier.fExcitement);
}

void ShowComboVideo(const CBombDetonationGroup& record, int nTier, const CGameScene& scene)
{
    IComboVideoPlayer* pPlayer = gGlobalGameManager ? gGlobalGameManager->GetComboVideoPlayer() : nullptr;
    D3DXVECTOR2 vCentre;
    // A chain without a mean centre gets no sprite, though its sound, score and counters have
    // already been dealt with.
    if (!pPlayer || !record.GetMeanCentre(vCentre))
        return;
    // The play range's bottom is the edge with the smaller y.
    const float fMiddle = (scene.m_fTop + scene.m_fBottom) * 0.5f;
    // With a range from 0 to 600 the middle is 300: a chain at y = 400 puts the video at 250, and
    // one at 300 or below moves it up by 150.
    const float y = vCentre.y > fMiddle ? vCentre.y - kComboSpriteOffset : vCentre.y + kComboSpriteOffset;
    const bool bMammoth = nTier == kMammothTier;
    const float fDepth = scene.m_fLevelScale - kComboSpriteDepthMargin;
    TComboVideoSprite sprite;
    sprite.vPos = D3DXVECTOR3(vCentre.x, y, kComboSpriteDepth);
    sprite.fLife = bMammoth ? kMammothSpriteLife : kTierSpriteLife;
    // The size follows the level's scale: at 1.1 the factor is 1.0, giving 0.5 for the top tier
    // and 0.4 for the others.
    sprite.fSize = fDepth * (bMammoth ? kMammothSpriteSize : kTierSpriteSize);
    sprite.fFadeTime = kComboSpriteFade;
    sprite.nUserValue = 0;
    sprite.fRise = 0.0f;
    sprite.nVideoFlag = 1;
    sprite.nKind = kComboSpriteKind;
    pPlayer->ShowAsTempSprite(sprite);
}
} // namespace

void PlayBombChainTier(const CBombDetonationGroup& record, CGameScene& scene)
{
    const int n = record.m_Bombs.GetSize();
    const bool bMode40 = scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    // In that mode even 31 bombs end here and earn only the cheer, with no score, sound or
    // counter.
    if (n < kChainTiers[0].nMinBombs || bMode40)
    {
        if (n >= kFirstCheeredChain)
            AddCrowdExcitement(kCheerExcitement);
        return;
    }
    // Only the newest combo video stays on screen.
    if (scene.m_pSprites && scene.m_pSprites->HasKind(kComboSpriteKind))
        scene.m_pSprites->KillKind(kComboSpriteKind);
    const int nTier = TierOf(n);
    // The top tier's own count and cue come on top of what its table row brings, not in place of
    // it.
    if (nTier == kMammothTier)
        CountMammothChain(scene);
    PlayTierRow(nTier, scene);
    ShowComboVideo(record, nTier, scene);
}
