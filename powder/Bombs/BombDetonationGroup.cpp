#include "powder/Bombs/BombDetonationGroup.h"

#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bombs/BombChainTier.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

#include <cmath>

// When each bomb pops is part of the simulation (the bomb leaves the world then), so every draw of the
// schedule, its pictures included, comes from the counted generator in one fixed order: a clip that
// holds the detonation replays the same pops whatever the effects drew before it.
namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kDegreesToRadians = kPi * (1.0f / 180.0f);

// Style draws: the chances of popping all at once, of random confetti shapes and random gaps.
constexpr float kTogetherAbove = 0.3f;
constexpr float kRandomShapesAbove = 0.5f;
constexpr float kRandomDelaysAbove = 0.5f;

// Layout draws: the arc above the chain on which the pops are spread, and the gap between pops.
constexpr float kRadiusSpread = 150.0f;
constexpr float kRadiusBase = 50.0f;
constexpr float kArcDegreesPerBomb = 15.0f;
constexpr float kArcDegreesBase = 30.0f;
constexpr float kDelayStepSpread = 0.05f;
constexpr float kDelayStepBase = 0.02f;
constexpr float kPositiveSignAbove = 0.5f;

// Per bomb in the sequential style.
constexpr float kRandomDelaySpread = 0.1f;
constexpr float kRandomDelayBase = 0.02f;
constexpr int kFirstBombWithDoubleGap = 3;
constexpr float kDoubleGapAbove = 0.75f;
constexpr float kPopScaleSpread = 0.1f;
constexpr float kPopScaleBase = 0.95f;

// The big last pop grows with the root of the chain's length.
constexpr float kLastPopSizePerRoot = 0.5f;
constexpr float kLastPopScalePerRoot = 0.1f;
constexpr int kBigPopSoundFrom = 5;
constexpr int kSilentPop = 0;
constexpr int kNormalPopSound = 1;
constexpr int kBigPopSound = 2;
constexpr int kMostSoundedPops = 4;
constexpr int kRandomShape = -1;

struct TDetonationStyle
{
    bool bTogether;
    bool bRandomShapes;
    bool bRandomDelays;
};

struct TDetonationLayout
{
    float fRadius;
    float fArc;
    float fDelayStep;
    float fSign;
    int nShape;
    D3DXVECTOR2 vCentre;
};

// A shape of the game's confetti table; with an empty table there is no shape to name and the pop
// takes a random one. The draw is made either way.
int DrawShape()
{
    const unsigned nShapes =
        gGlobalGameManager ? static_cast<unsigned>(gGlobalGameManager->m_ConfettiShapes.GetSize()) : 0u;
    const unsigned nShape = DCR_GetCountedRangedInteger(nShapes);
    return nShape < nShapes ? static_cast<int>(nShape) : kRandomShape;
}

TDetonationStyle DrawStyle(bool bMode40)
{
    TDetonationStyle style;
    style.bTogether = DCR_GetCountedRandomUnit() > kTogetherAbove;
    style.bRandomShapes = DCR_GetCountedRandomUnit() > kRandomShapesAbove;
    style.bRandomDelays = DCR_GetCountedRandomUnit() > kRandomDelaysAbove;
    if (bMode40)
        style = TDetonationStyle{true, false, false};
    return style;
}

TDetonationLayout DrawLayout(const CBombDetonationGroup& record, bool bTogether)
{
    const int n = record.m_Bombs.GetSize();
    TDetonationLayout layout;
    layout.fRadius = DCR_GetCountedRandomUnit() * kRadiusSpread + kRadiusBase;
    const float fArcDegrees =
        DCR_GetCountedRandomUnit() * (static_cast<float>(n) * kArcDegreesPerBomb + kArcDegreesBase) +
        kArcDegreesBase;
    layout.fDelayStep = DCR_GetCountedRandomUnit() * kDelayStepSpread + kDelayStepBase;
    layout.fSign = DCR_GetCountedRandomUnit() > kPositiveSignAbove ? 1.0f : -1.0f;
    layout.nShape = DrawShape();
    layout.vCentre = D3DXVECTOR2(0.0f, 0.0f);
    record.GetMeanCentre(layout.vCentre);
    if (bTogether)
        layout.fDelayStep = 0.0f;
    layout.fArc = fArcDegrees * kDegreesToRadians;
    return layout;
}

// The sequential style spaces the pops by the step or a random gap, now and then a double one with a
// new shape from then on.
float NextDelay(int i, const TDetonationStyle& style, TDetonationLayout& layout)
{
    float fDelay = style.bRandomDelays ? DCR_GetCountedRandomUnit() * kRandomDelaySpread + kRandomDelayBase
                                       : layout.fDelayStep;
    if (i >= kFirstBombWithDoubleGap && DCR_GetCountedRandomUnit() > kDoubleGapAbove)
    {
        fDelay += 2.0f * layout.fDelayStep;
        layout.nShape = DrawShape();
    }
    return fDelay;
}

// The point on the arc of radius R above the chain's centre, turned by the bomb's share of the arc.
D3DXVECTOR3 PopPointOnArc(float t, const TDetonationLayout& layout)
{
    const float a = (t - 0.5f) * layout.fSign * layout.fArc;
    return D3DXVECTOR3(layout.vCentre.x - layout.fRadius * std::sin(a),
                       layout.vCentre.y + layout.fRadius * std::cos(a), 0.0f);
}

void MakeLastPopBig(CPowderBall& bomb, int n)
{
    const float fRoot = std::sqrt(static_cast<float>(n));
    bomb.m_vPopPos = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    bomb.m_nPopShape = kRandomShape;
    bomb.m_fPopSize = fRoot * kLastPopSizePerRoot + 1.0f;
    bomb.m_fPopScale = fRoot * kLastPopScalePerRoot + 1.0f;
    if (n >= kBigPopSoundFrom)
        bomb.m_nPopSound = kBigPopSound;
}

void SchedulePops(CBombDetonationGroup& record, float fSceneTime, const TDetonationStyle& style,
                  TDetonationLayout& layout)
{
    const int n = record.m_Bombs.GetSize();
    float fDelay = 0.0f;
    int nSounded = 0;
    for (int i = 0; i < n; ++i)
    {
        CPowderBall& bomb = *record.m_Bombs[i];
        const float t = n == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
        bomb.m_fPopTime = fSceneTime + fDelay;
        if (!style.bTogether)
            fDelay += NextDelay(i, style, layout);
        bomb.m_vPopPos = PopPointOnArc(t, layout);
        bomb.m_fPopSize = 1.0f;
        bomb.m_fPopScale = DCR_GetCountedRandomUnit() * kPopScaleSpread + kPopScaleBase;
        bomb.m_nPopShape = style.bRandomShapes ? kRandomShape : layout.nShape;
        if (style.bTogether)
        {
            bomb.m_vPopPos = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            bomb.m_nPopSound = kSilentPop;
        }
        if (i == n - 1)
            MakeLastPopBig(bomb, n);
        if (nSounded < kMostSoundedPops && bomb.m_nPopSound == kSilentPop)
        {
            bomb.m_nPopSound = kNormalPopSound;
            ++nSounded;
        }
    }
}
} // namespace

void CBombDetonationGroup::Detonate()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    PlayBombChainTier(*this, *pScene);
    const bool bMode40 = pScene->m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    const TDetonationStyle style = DrawStyle(bMode40);
    TDetonationLayout layout = DrawLayout(*this, style.bTogether);
    SchedulePops(*this, pScene->m_fSceneTime, style, layout);
}
