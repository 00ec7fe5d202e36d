/*
 * Runs two confetti cannons whose position, direction and intensity follow splines over time. The
 * manager picks patterns, plays their sounds and calls Fire, which restores the defaults, has the
 * pattern built and starts the clock. While a cannon is active, Update turns the intensity into an
 * emission rate, carries fractions of a piece over in an accumulator and has Emit make the whole
 * ones. Both cannons write to the scene's one pop emitter, so a cannon sets it up afresh right
 * before emitting. Once the first cannon finishes, the manager starts the rain and keeps it going.
 */
#include "powder/Effects/ConfettiCannon.h"

#include "coreengine/math/ColourConversion.h"
#include "coreengine/math/Random.h"
#include "coreengine/math/RandomLanes.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ConfettiPieces.h"
#include "powder/Effects/ConfettiWhitening.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

namespace
{
constexpr float kDefaultPosSpread = 2.0f;
constexpr float kDefaultVelSpread = 50.0f;
constexpr float kDefaultPeakRate = 24000.0f;
constexpr float kDefaultSpeed = 2800.0f;
constexpr float kDefaultSpeedSpread = 0.2f;
constexpr float kDefaultStartAge = 0.25f;
constexpr float kDefaultAxisSpread = 1.0f;

// The emitter velocity is the position spline's slope over the next hundredth of a second.
constexpr float kSlopeStep = 0.01f;
constexpr float kBlurPerIntensity = 0.85f;
constexpr float kPiecesSize = 1.5f;
constexpr float kPiecesSizeSpread = 3.0f;
constexpr std::uint32_t kConfettiSlice = 3;
constexpr float kPiecesWeight = 1.0f;
constexpr float kPiecesWeightSpread = 0.1f;
constexpr float kPiecesLife = 4.0f;
constexpr float kPiecesLifeSpread = 6.0f;
constexpr float kDueEpsilon = 1e-6f;
// Pieces are strewn over the path the emitter covered in the step, and half as far again.
constexpr float kStrewShare = 1.5f;
constexpr float kRainRefire = 2.0f;
// A piece's own draws (shade, speed, strew and two for its spin axis) shape only its picture: they come
// from a lanes generator seeded from the free generator's words, four pieces at a time, and the free
// generator skips as many draws for each piece.
constexpr std::uint32_t kPieceDraws = 5;
constexpr TRandomSkip kSkipPieceDraws = MakeRandomSkip(kPieceDraws);
constexpr int kDebugKey = 0x70;

// Peak rate 24000 becomes 6000 at detail 0, 12000 at detail 1 and stays whole at other values.
float DetailRateShare()
{
    switch (gGameSettings.Detail)
    {
    case 0:
        return 0.25f;
    case 1:
        return 0.5f;
    default:
        return 1.0f;
    }
}

void PlayCannonSound(int nSound)
{
    PlaySceneSound(nSound, 1.0f, 1.0f);
}
} // namespace

void CBaseConfettiCannon::SetDefaults()
{
    m_fPosSpread = kDefaultPosSpread;
    m_fVelSpread = kDefaultVelSpread;
    m_fPeakRate = kDefaultPeakRate;
    m_fSpeed = kDefaultSpeed;
    m_fSpeedSpread = kDefaultSpeedSpread;
    m_vBaseAxis = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_fAxisSpread = kDefaultAxisSpread;
    m_fStartAge = kDefaultStartAge;
}

void CBaseConfettiCannon::Reset()
{
    m_bActive = 0;
    m_bFinished = 0;
    m_fEndTime = FLT_MAX;
    m_fTime = 0.0f;
    m_fAccumulator = 0.0f;
    m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_vDirection = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_nPattern = kCannonNone;
    SetDefaults();
}

void CConfettiCannon::Fire()
{
    // Defaults go in before the pattern is built; the other way round they would overwrite what
    // the pattern sets. The pattern itself must already be chosen through SetPattern.
    SetDefaults();
    BuildPattern();
    m_bActive = 1;
    m_bFinished = 0;
    m_fTime = 0.0f;
    m_fAccumulator = 0.0f;
    m_bPausing = 0;
    PickRandomColour();
}

void CConfettiCannon::BuildPattern()
{
    switch (m_nPattern)
    {
    case kCannonBurst:
        BuildBurst();
        break;
    case kCannonStreamFromBelow:
    case kCannonStreamFromAbove:
        BuildStream(m_nPattern == kCannonStreamFromAbove);
        break;
    case kCannonFanFromBelow:
    case kCannonFanFromAbove:
        BuildFan(m_nPattern == kCannonFanFromAbove);
        break;
    case kCannonPulsesFromBelow:
    case kCannonPulsesFromAbove:
        BuildPulses(m_nPattern == kCannonPulsesFromAbove);
        break;
    case kCannonSideStream:
        BuildSideStream();
        break;
    case kCannonSideFan:
        BuildSideFan();
        break;
    case kCannonRain:
        BuildRain();
        break;
    default:
        break;
    }
}

void CConfettiCannon::PickRandomColour()
{
    FloatColorARGB colour{1.0f, 0.0f, 0.0f, 0.0f};
    const float fSaturation = (DCR_GetRandomUnit() + 1.0f) * 0.5f;
    const float fHue = 359.99f * DCR_GetRandomUnit();
    HSLToRGB(&colour, fHue, 0.5f, fSaturation);
    const auto channel = [](float c)
    { return static_cast<std::uint32_t>(std::clamp(c * 255.0f, 0.0f, 255.0f)); };
    m_dwColor = 0xFF000000u | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
}

// Needs m_pEmitter, which Update sets. Writes the fields afresh because the other cannon may just
// have left its own values in the same emitter.
void CConfettiCannon::SetEmitterFor(float fRate)
{
    CBaseEmitter& e = *m_pEmitter;
    e.m_fPosSpread = m_fPosSpread;
    e.m_fVelSpread = m_fVelSpread;
    e.m_fSize = kPiecesSize;
    e.m_fSizeSpread = kPiecesSizeSpread;
    e.m_nType = kConfettiSlice;
    e.m_fWeight = kPiecesWeight;
    e.m_fWeightSpread = kPiecesWeightSpread;
    e.m_dwFlags = 0;
    e.m_fLife = kPiecesLife;
    e.m_fLifeSpread = kPiecesLifeSpread;
    e.m_fStartAge = m_fStartAge;
    e.m_fRate = fRate;
    e.m_fRateSpread = 0.0f;
}

void CConfettiCannon::Update()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    m_pEmitter = &pScene->m_PopEmitter;
    m_pEmitter->m_fRate = 0.0f;
    m_pEmitter->m_fRateSpread = 0.0f;
    if (!m_bActive)
        return;
    const float T = pScene->GetStepTime();
    m_vPosition = m_PositionSpline.Evaluate(m_fTime);
    m_vDirection = m_DirectionSpline.Evaluate(m_fTime);
    // Clamped so that a spline overshooting its keys cannot give a negative rate or more than the
    // peak.
    const float k = std::clamp(m_IntensitySpline.Evaluate(m_fTime), 0.0f, 1.0f);
    // The factor 100 is one over kSlopeStep and must change with it: a move of 0.5 in 0.01 seconds
    // is a speed of 50.
    const D3DXVECTOR3 w = (m_PositionSpline.Evaluate(m_fTime + kSlopeStep) - m_vPosition) * 100.0f;
    // The larger value wins, so the second cannon cannot lower the blur asked for by the first;
    // rain adds none.
    if (m_nPattern != kCannonRain && gGlobalGameManager)
        gGlobalGameManager->m_fBlurAmount =
            std::max(gGlobalGameManager->m_fBlurAmount, kBlurPerIntensity * k);
    SetEmitterFor(m_fPeakRate * k * DetailRateShare());
    // With 0.3 left over, a step of 0.01 and a rate of 24000, W is 240.3: 240 pieces go out and
    // 0.3 stays. The spread is 0 here, yet the draw still advances the free generator, so removing
    // it would change later draws.
    const float W =
        m_fAccumulator + T * (m_pEmitter->m_fRate + m_pEmitter->m_fRateSpread * (DCR_GetRandomUnit() - 0.5f));
    // Asks whether this step added anything to the accumulator, not whether a whole piece is
    // ready. A rate of zero makes it false.
    const bool bDue = W > m_fAccumulator + kDueEpsilon;
    // Two edges of the intensity: emission coming back after a gap picks a new colour, and a gap
    // beginning plays the pulse sound for the pulse patterns. m_bPausing makes either happen once
    // per gap.
    if (bDue && m_bPausing)
    {
        m_bPausing = 0;
        PickRandomColour();
    }
    else if (!bDue && !m_bPausing)
    {
        m_bPausing = 1;
        if (m_nPattern == kCannonPulsesFromBelow || m_nPattern == kCannonPulsesFromAbove)
            PlayCannonSound(kSoundCannonPulse);
    }
    const int nCount = static_cast<int>(W);
    m_fAccumulator = W - static_cast<float>(nCount);
    Emit(nCount, w, T);
    m_fTime += T;
    if (m_fTime >= m_fEndTime)
    {
        // The finished flag stays up until Fire or Reset; on the first cannon it makes the
        // manager's next Update start the rain.
        m_bActive = 0;
        m_bFinished = 1;
        m_fTime = -FLT_MAX;
        m_fAccumulator = 0.0f;
    }
}

void CConfettiCannon::Emit(int nCount, const D3DXVECTOR3& w, float T)
{
    // The burst's values are read once: the emitter call could change any member as far as the
    // compiler knows, and would have them reloaded for every piece.
    CBaseEmitter& emitter = *m_pEmitter;
    const CConfettiWhitening whitened(m_dwColor);
    const TConfettiBurstLanes burst(TConfettiBurst{m_vPosition, m_vDirection, w, m_vBaseAxis, m_fSpeed,
                                                   m_fSpeedSpread, m_fAxisSpread, T * kStrewShare});
    CRandomLanes lanes(DCR_GetRandomSeeds());
    TConfettiPieces pieces;
    for (int nFirst = 0; nFirst < nCount; nFirst += kConfettiLanes)
    {
        MakeConfettiPieces(burst, lanes, pieces);
        // The last group may be part full: 10 pieces go as 4, 4 and 2, and the spare lanes are
        // dropped.
        const int nLanes = std::min(kConfettiLanes, nCount - nFirst);
        for (int i = 0; i < nLanes; ++i)
        {
            // The free generator moves on as if the piece's own draws came from it: everything drawn
            // after (the emission's spreads first) keeps the values it always had.
            DCR_SkipRandom(kSkipPieceDraws);
            emitter.m_Color = whitened(pieces.aShade[i]);
            emitter.EmitParticle(pieces.Point(i), pieces.Velocity(i), pieces.Axis(i), 0);
        }
    }
}

CConfettiCannonManager& CConfettiCannonManager::GetInstance()
{
    static CConfettiCannonManager manager;
    return manager;
}

CConfettiCannonManager::CConfettiCannonManager()
{
    m_apCannons.Add(new CConfettiCannon());
    m_apCannons.Add(new CConfettiCannon());
}

CConfettiCannonManager::~CConfettiCannonManager()
{
    for (CConfettiCannon* pCannon : m_apCannons)
        delete pCannon;
}

void CConfettiCannonManager::FirePattern(int nPattern)
{
    // kCannonRandomPattern doubles as the bound of the draw. Values outside 0 to kCannonRain are
    // ignored, and the cannons keep what they were doing.
    int n = nPattern == kCannonRandomPattern ? static_cast<int>(DCR_GetRangedInteger(kCannonRandomPattern))
                                             : nPattern;
    if (n < 0 || n > kCannonRain)
        return;
    // A combined pattern is split here, one cannon from above and one from below, as BuildPattern
    // has no case for it; otherwise both cannons get the same number.
    int nFirst = n;
    int nSecond = n;
    if (n == kCannonTopAndBottomStreams)
    {
        nFirst = kCannonStreamFromAbove;
        nSecond = kCannonStreamFromBelow;
    }
    else if (n == kCannonTopAndBottomFans)
    {
        nFirst = kCannonFanFromAbove;
        nSecond = kCannonFanFromBelow;
    }
    Cannon(0).SetPattern(nFirst, 1);
    Cannon(1).SetPattern(nSecond, 0);
    if (n == kCannonBurst)
        PlayCannonSound(kSoundCannonSides);
    else if (n != kCannonPulsesFromBelow && n != kCannonPulsesFromAbove && n != kCannonRain)
        PlayCannonSound(kSoundCannonStreams);
    if (n != kCannonRain)
        PlayCannonSound(kSoundCannonHorn);
    for (CConfettiCannon* pCannon : m_apCannons)
        pCannon->Fire();
}

void CConfettiCannonManager::FireBoth()
{
    if (m_apCannons.GetSize() < 2)
        return;
    Cannon(0).SetPattern(kCannonBurst, 1);
    Cannon(1).SetPattern(kCannonBurst, 0);
    PlayCannonSound(kSoundCannonSides);
    PlayCannonSound(kSoundCannonHorn);
    Cannon(0).Fire();
    Cannon(1).Fire();
}

// Plays no sound; Update calls this again about every 2 seconds while it rains.
void CConfettiCannonManager::FireRain()
{
    Cannon(0).SetPattern(kCannonRain, 1);
    Cannon(1).SetPattern(kCannonRain, 0);
    Cannon(0).Fire();
    Cannon(1).Fire();
}

void CConfettiCannonManager::ResetAll()
{
    for (CConfettiCannon* pCannon : m_apCannons)
        pCannon->Reset();
}

void CConfettiCannonManager::PostUpdateAll()
{
    for (CConfettiCannon* pCannon : m_apCannons)
        pCannon->PostUpdate();
}

void CConfettiCannonManager::Update()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    // Halting blocks the debug key alone; the cannons below still update.
    const bool bHalted = pScene && pScene->m_bEditMode && !pScene->m_bSingleStep;
    if (!bHalted && gGlobalGameManager && gGlobalGameManager->IsKeyPressed(kDebugKey))
    {
        // Steps to the next pattern before firing and wraps from kCannonRain to 0.
        m_nDebugPattern = m_nDebugPattern >= kCannonRain ? 0 : m_nDebugPattern + 1;
        FirePattern(m_nDebugPattern);
    }
    if (m_apCannons.IsEmpty())
        return;
    const CConfettiCannon& first = Cannon(0);
    // Rain older than 2 seconds is fired again, which sets its time back to 0 and so keeps it
    // falling.
    if (first.m_bActive && first.m_nPattern == kCannonRain && first.m_fTime > kRainRefire)
        FireRain();
    // Fire clears m_bFinished, so this happens once per finished shot, whatever its pattern was.
    if (Cannon(0).m_bFinished)
        FireRain();
    for (CConfettiCannon* pCannon : m_apCannons)
        pCannon->Update();
}
