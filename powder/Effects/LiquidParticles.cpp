// The drops of slice 0: fall, collide with the balls and lines of their grid cell, wear, get absorbed
// by bombs, shrink away, splash.
#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/ParticleTypes.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSubstepsPerStep = 1.5f;
constexpr float kGravity = -980.0f;
constexpr float kDrag = 1.5f;
constexpr float kOutsideLife = 0.5f;
// Just above kShrinkLife, so a drop whose life is pinned there while it shrinks no longer
// collides.
constexpr float kCollidingLife = 0.21f;
// Age grows by a fixed amount a step, whatever the step time.
constexpr float kAgePerStep = 0.016666668f;
constexpr float kShrinkLife = 0.2f;
constexpr float kShrinkAge = 1000.0f;
constexpr float kShrinkRate = 20.0f;
constexpr float kGoneSize = 1e-6f;
constexpr float kFadeLife = 5.0f;
constexpr float kRestitution = 1.1f;
constexpr float kWear = 0.005f;
constexpr float kSlowSlideSq = 2500.0f;
constexpr float kLineDrag = 5.0f;
constexpr float kBombHit = 0.2f;
constexpr float kAbsorbedAge = 1000.0f;

constexpr std::uint32_t kNoBalls = 0x2u;
constexpr std::uint32_t kShrinkAway = 0x4u;
constexpr std::uint32_t kShrinking = 0x8u;
constexpr std::uint32_t kAbsorbed = 0x10u;
constexpr std::uint32_t kLanded = 0x20u;
constexpr std::uint32_t kAbsorbable = 0x40u;
// Bits 28 to 31 say which of the four bomb colours a drop counts for.
constexpr int kFirstColourBit = 28;
constexpr int kBombColours = 4;

constexpr float kSplashSize = 250.0f;
constexpr int kSplashAirborne = 20;
constexpr int kSplashMostAirborne = 300;
constexpr float kSplashChoice = 0.8f;
constexpr float kSplashChoicePerDrop = 0.0033333334f;
constexpr float kSplashDelay = 0.05f;
constexpr int kSmallSplash = 80;
constexpr int kMediumSplash = 81;
constexpr int kLargeSplash = 82;

// The one cell of the grid a drop looks at, or none.
struct TDropCell
{
    const GridCell* pCell = nullptr;
    // The drop's position after its motion: every distance of the step is measured from it.
    D3DXVECTOR2 q;
};

// Truncation toward zero, as the cell index: a drop up to one cell left of (or below) the origin
// still lands in the first cell.
TDropCell FindDropCell(const GridHolder* pGrid, float x, float y)
{
    TDropCell cell;
    cell.q = D3DXVECTOR2(x, y);
    if (!pGrid)
        return cell;
    const float sx = (x - pGrid->GetMinX()) / pGrid->GetCellWidth();
    const float sy = (y - pGrid->GetMinY()) / pGrid->GetCellHeight();
    // Written as a negated range test so that a position that is not a number also ends without a
    // cell and is not cast to an index.
    if (!(sx > -1.0f && sx < static_cast<float>(pGrid->GetCellsX()) && sy > -1.0f &&
          sy < static_cast<float>(pGrid->GetCellsY())))
        return cell;
    cell.pCell = &pGrid->GetCell(static_cast<int>(sx), static_cast<int>(sy));
    return cell;
}

// A bomb with the particle flag takes any drop. Otherwise its colour id must have its bit set in
// the drop, id 2 testing bit 30; the range test comes first so the shift stays inside the word.
bool BombTakes(const CPowderBall& bomb, std::uint32_t dwFlags)
{
    if (bomb.m_bParticleFlag)
        return true;
    const int c = bomb.m_nColorID;
    return c >= 0 && c < kBombColours && (dwFlags & (1u << (kFirstColourBit + c))) != 0;
}

// The hit timer and last hitter change even when no paint hits are left. Only while some remain is
// the drop used up, and kAbsorbed then keeps it out of the ball step, so one drop pays for one
// hit.
void AbsorbInto(CPowderBall& bomb, TParticle& p)
{
    bomb.m_fHitTimer += kBombHit;
    if (CPowderBall* pSource = ParticlePowderOwner(p.m_nOwner))
        bomb.m_pLastHitter = pSource;
    if (bomb.m_nPaintHits > 0)
    {
        --bomb.m_nPaintHits;
        p.m_dwFlags |= kAbsorbed | kShrinking;
        p.m_fAge = kAbsorbedAge;
    }
}

// Drops take on the motion of the balls they touch; a bomb that takes their colour stops the walk and
// absorbs the ones that may be absorbed.
void CollideWithBalls(TParticle& p, const TDropCell& cell, float b)
{
    for (int k = 0; k < cell.pCell->GetBallCount(); ++k)
    {
        const CBasicBall& ball = *cell.pCell->GetBall(k);
        const float R = ball.m_fRadius + p.m_fSize;
        const D3DXVECTOR2 delta = cell.q - ball.m_vPos;
        const float fDistSq = delta.x * delta.x + delta.y * delta.y;
        if (!(R * R > fDistSq))
            continue;
        // The deeper the overlap, the more the drop takes the ball's speed: with b 0.024 and an
        // overlap of 10, t is 0.12, giving 12% of the ball's velocity and 88% of its own. The cap
        // at 1 keeps it from overshooting the ball.
        const float t = std::min(1.0f, b * (R - std::sqrt(fDistSq)) * 0.5f);
        p.m_vVel.x = ball.m_vVel.x * t + p.m_vVel.x * (1.0f - t);
        p.m_vVel.y = ball.m_vVel.y * t + p.m_vVel.y * (1.0f - t);
        CPowderBall* pPowder = ball.m_pPowder;
        if (!pPowder || !pPowder->m_pGroup || pPowder->m_pGroup->m_nJellyType != JELLY_BOMB ||
            !BombTakes(*pPowder, p.m_dwFlags))
            continue;
        if (p.m_dwFlags & kAbsorbable)
            AbsorbInto(*pPowder, p);
        // The walk ends at the first bomb that takes the drop, absorbed or not, so later balls in
        // the cell do not move it.
        return;
    }
}

// Pushed out of every segment of the cell it overlaps, bounced off those it moves into, carried along
// by moving lines and worn by sliding.
void CollideWithLines(CLiquidParticleType& liquid, TParticle& p, const TDropCell& cell, float T, float fStep)
{
    for (int k = 0; k < cell.pCell->GetSegmentCount(); ++k)
    {
        const LineData& segment = cell.pCell->GetSegment(k);
        const CLineObject* pLine = segment.m_pLine;
        // The cell's entry may name a segment beyond the line's present count, so the index is
        // checked before any segment is read.
        if (!pLine || pLine->m_bDisabled || segment.m_dwIndex >= pLine->m_dwNumLines)
            continue;
        const std::uint32_t i = segment.m_dwIndex;
        // Negative when they overlap. It is measured from the position after the motion, not from
        // the pushed one, so pushes from several segments add up.
        const float fGap = pLine->DistanceToSegment(i, cell.q) - 0.5f * p.m_fSize - pLine->m_fRadius;
        if (!(fGap < 0.0f))
            continue;
        const D3DXVECTOR2& dir = pLine->GetDirection(i);
        // The outward side is (dir.y, -dir.x). With direction (1, 0) and a gap of -2 the drop
        // moves 2 down.
        p.m_vPos.x -= dir.y * fGap;
        p.m_vPos.y += dir.x * fGap;
        // Kept because the bounce changes the velocity, while the wear and slowness tests below
        // need the speed of arrival.
        const D3DXVECTOR2 vBefore(p.m_vVel.x, p.m_vVel.y);
        const float vn = dir.y * vBefore.x - dir.x * vBefore.y;
        if (vn < 0.0f)
        {
            // A factor of 1 would just stop the motion into the line; the rest throws the drop
            // back. On a level line an inward speed of 10 becomes 1 outward, and steeper lines add
            // a random extra.
            const float k2 = (kRestitution + std::fabs(dir.y) * DCR_GetRandomUnit()) * vn;
            p.m_vVel.x -= k2 * dir.y;
            p.m_vVel.y += k2 * dir.x;
            // The flag lets a drop add to the splash once, however many segments it touches later.
            if (!(p.m_dwFlags & kLanded))
            {
                p.m_dwFlags |= kLanded;
                liquid.NoteLanding(p, cell.q.x, cell.q.y);
            }
        }
        // The step is zero without a scene, and the division must not run then. A start point that
        // moved 1 in a step of 0.01 has speed 100, which with T 0.016 adds 8 to the drop.
        if (fStep > 0.0f)
        {
            const D3DXVECTOR2 vMoved = pLine->GetSegmentStart(i) - pLine->GetPrevSegmentStart(i);
            p.m_vVel.x += vMoved.x / fStep * kLineDrag * T;
            p.m_vVel.y += vMoved.y / fStep * kLineDrag * T;
        }
        // Wear follows the speed along the line: sliding at 200 costs 200 * 0.005 = 1 of life for
        // each overlapped segment in a step.
        p.m_fLife -= std::fabs(dir.y * vBefore.y + dir.x * vBefore.x) * kWear;
        // Compared as squares: a drop slower than 50 has at most half a unit of life left.
        if (vBefore.x * vBefore.x + vBefore.y * vBefore.y < kSlowSlideSq)
            p.m_fLife = std::min(p.m_fLife, kOutsideLife);
    }
}

// Opaque until life falls below 0.2, then fading evenly: 0.1 gives 127. Negative life gives 0,
// which avoids casting a negative number to unsigned.
std::uint32_t FadedAlpha(float fLife)
{
    const float a = std::min(1.0f, fLife * kFadeLife) * 255.0f;
    return a > 0.0f ? static_cast<std::uint32_t>(a) : 0u;
}

struct TLiquidStep
{
    const GridHolder* pGrid = nullptr;
    float T = 0.0f;
    float b = 0.0f;
    // The physics step, by which a line's motion becomes a speed.
    float fStep = 0.0f;
    // The level's lower bound: drops below it vanish instead of shrinking away.
    float fBottom = 0.0f;
};

// Steps 1 to 10 for one drop; whether the ball step ran for it.
bool StepDrop(CLiquidParticleType& liquid, TParticle& p, const TLiquidStep& step, int& nAirborne)
{
    const float b = step.b;
    const float w = p.m_fWeight;
    // The weight scales drag and gravity alike, so it changes how quickly a drop reaches its final
    // fall speed of about 980 / 1.5 = 653, not that speed. The position then uses the new
    // velocity.
    p.m_vVel.x -= p.m_vVel.x * kDrag * b * w;
    p.m_vVel.y += (kGravity - kDrag * p.m_vVel.y) * b * w;
    p.m_vPos.x += p.m_vVel.x * b;
    p.m_vPos.y += p.m_vVel.y * b;
    const TDropCell cell = FindDropCell(step.pGrid, p.m_vPos.x, p.m_vPos.y);
    bool bMetBalls = false;
    if (!cell.pCell)
    {
        // A drop off the grid, or without one, is cut to a short remaining life instead of
        // vanishing at once.
        p.m_fLife = std::min(p.m_fLife, kOutsideLife);
    }
    else if (p.m_fLife > kCollidingLife)
    {
        if (!(p.m_dwFlags & (kNoBalls | kAbsorbed)))
        {
            bMetBalls = true;
            CollideWithBalls(p, cell, b);
        }
        CollideWithLines(liquid, p, cell, step.T, step.fStep);
    }
    p.m_fLife -= b;
    p.m_fAge += kAgePerStep;
    // Counted after the collisions, so a drop that lands in this step is no longer airborne.
    if (!(p.m_dwFlags & kLanded))
        ++nAirborne;
    if ((p.m_dwFlags & kShrinkAway) && p.m_fLife < kShrinkLife && p.m_vPos.y > step.fBottom)
    {
        if (!(p.m_dwFlags & kShrinking))
        {
            // The z velocity serves as the shrink speed here, drawn once when shrinking begins.
            p.m_vVel.z = DCR_GetRandomUnit() * 0.75f + 0.25f;
            p.m_dwFlags |= kShrinking;
        }
        // Pinning the life holds the drop alive and opaque until its size runs out. At z 0.5 and b
        // 0.024 it loses 0.5 * 20 * 0.024 = 0.24 of size a step.
        p.m_fLife = kShrinkLife;
        p.m_fAge = std::max(kShrinkAge, p.m_fAge);
    }
    if (p.m_dwFlags & kShrinking)
    {
        p.m_fSize -= p.m_vVel.z * kShrinkRate * b;
        // Negative life is what makes Update remove the drop.
        if (p.m_fSize < kGoneSize)
            p.m_fLife = -1.0f;
    }
    p.m_Color = (p.m_Color & 0x00FFFFFFu) | (FadedAlpha(p.m_fLife) << 24);
    return bMetBalls;
}

// Without a scene the grid stays null and the step zero, so drops still fall but collide with
// nothing and get the short life of those outside.
TLiquidStep CurrentStep()
{
    TLiquidStep step;
    step.T = GetParticleStepTime();
    step.b = kSubstepsPerStep * step.T;
    if (const CGameScene* pScene = gGlobalPointerToScene)
    {
        step.pGrid = pScene->m_pGrid;
        step.fStep = pScene->m_fStepTime;
        step.fBottom = pScene->m_fBottom;
    }
    return step;
}
} // namespace

// Positions are weighted by size, so large drops pull the sum more. The sums run on over several
// steps until a splash plays.
void CLiquidParticleType::NoteLanding(const TParticle& p, float x, float y)
{
    m_fSplashSize += p.m_fSize;
    m_fSplashWeight += p.m_fSize;
    m_vSplashPos[0] += p.m_fSize * x;
    m_vSplashPos[1] += p.m_fSize * y;
}

// Moves the live drops, removes the dead ones and credits survivors to the powder ball that owns
// them. The splash comes last because it needs the airborne count of the whole walk.
void CLiquidParticleType::Update()
{
    const TLiquidStep step = CurrentStep();
    CParticleSystem& system = *m_pSystem;
    int nAirborne = 0;
    std::uint32_t i = m_nFirst;
    while (i < m_nLiveEnd)
    {
        TParticle& p = *system.GetRecord(static_cast<int>(i));
        const bool bMetBalls = StepDrop(*this, p, step, nAirborne);
        if (p.m_fLife < 0.0f)
        {
            // The index stays where it is: the loop relies on the kill to lower m_nLiveEnd and to
            // leave a drop not yet stepped in this slot.
            system.KillParticle(m_nIndex, static_cast<int>(i));
            continue;
        }
        // Only drops that went through the ball step count for their owner, which gathers their
        // number and the sum of their positions.
        if (bMetBalls)
        {
            if (CPowderBall* pOwner = ParticlePowderOwner(p.m_nOwner))
            {
                ++pOwner->m_nParticleCount;
                pOwner->m_vParticleSum += D3DXVECTOR2(p.m_vPos.x, p.m_vPos.y);
            }
        }
        ++i;
    }
    PlaySplashIfDue(nAirborne);
}

void CLiquidParticleType::PlaySplashIfDue(int nAirborne)
{
    // A splash needs more than 250 of landed size, more than 20 drops in the air and the delay
    // drawn at the previous splash to have passed.
    const float fNow = GameClockNow();
    if (!(m_fSplashSize > kSplashSize) || nAirborne <= kSplashAirborne ||
        !(fNow > m_fLastSplashTime + m_fSplashDelay))
        return;
    // Where the drops landed would only set the pan, and that is the centre for every position.
    m_fSplashDelay = (DCR_GetRandomUnit() + 1.0f) * kSplashDelay;
    const int m = std::min(nAirborne, kSplashMostAirborne);
    // More drops in the air make a larger splash likelier. With 170 airborne c is 0.8 - 150 / 300
    // * 0.8 = 0.4, so a draw above 0.4 is large, above 0.2 medium and the rest small.
    const float c =
        kSplashChoice - static_cast<float>(m - kSplashAirborne) * kSplashChoicePerDrop * kSplashChoice;
    const float r = DCR_GetRandomUnit();
    const int nSlot = r > c ? kLargeSplash : (r > 0.5f * c ? kMediumSplash : kSmallSplash);
    const float fPitch = 0.8f + 0.6f * DCR_GetRandomUnit();
    const float fVolume = 0.2f + 0.4f * DCR_GetRandomUnit();
    m_pSplashSound = HoldSceneSound(nSlot, fVolume, fPitch);
    ReleaseVoice(m_pSplashSound);
    // Time and sums start over, so the next splash needs fresh landings.
    m_fLastSplashTime = fNow;
    m_fSplashSize = 0.0f;
    m_fSplashWeight = 0.0f;
    m_vSplashPos[0] = 0.0f;
    m_vSplashPos[1] = 0.0f;
}
