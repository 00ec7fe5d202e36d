// What a soft body writes into the particle buffer every frame to be drawn: it is not a mesh but a
// liquid of blobs, one per ball, area element and bomb powder, with glow streaks and sparkles.
#include "coreengine/math/ColourConversion.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Bombs/BombLight.h"
#include "powder/Effects/JellyClipOn.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/PlayerColors.h"

#include <algorithm>
#include <cmath>

namespace
{
// Slack on top of the counted records; the face fill takes its record from here.
constexpr int kSpareRecords = 8;
constexpr float kCollinear = 1e-6f;
constexpr float kElementSizeShare = 0.2f;
// The jelly under a face rounds the face square out: a record's size is a radius (a ball's is its
// own), so the fill takes half the square's edge. The whole edge made a blob twice the face, wider
// than the bodies that wear one (a 40-unit disc with a 50-unit face showed a smeared disc 140 across).
constexpr float kFaceFillShare = 0.5f;
constexpr float kBombBlobScale = 5.0f;
constexpr float kBombBlobScaleMode40 = 8.0f;
constexpr float kSlowStreaks = 166.66667f;
constexpr float kStreakSpeedSq = 40000.0f;
constexpr float kStillTime = 1e-6f;
constexpr float kOneFrame = 1.0f / 60.0f;
constexpr float kStreakLength = 0.001f;
constexpr std::uint32_t kOneFrameFlag = 0x1u;
constexpr std::uint32_t kSparkleColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF00FFFFu};
constexpr float kSparkleAngleStep = 0.31415927f;
constexpr float kGroupPhase = 1.71f;

// Dereferences without a check: BuildDrawRecords and EmitPlayerGlow test the pointer first, and
// the helpers below them rely on that.
CGameScene& Scene()
{
    return *gGlobalPointerToScene;
}

float Clamp255(float v)
{
    return std::clamp(v, 0.0f, 255.0f);
}

std::uint32_t Alpha(float v)
{
    // The clamp has to come before the cast, because converting a negative or too large float to
    // an unsigned integer is undefined.
    return static_cast<std::uint32_t>(Clamp255(v));
}

// Each colour channel c becomes (c / 3) x 2; the alpha is taken from `alpha`.
std::uint32_t Dimmed(std::uint32_t colour, std::uint32_t alpha)
{
    // Dividing first keeps a channel within its byte: 255 becomes 170 and 100 becomes 66.
    std::uint32_t out = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((colour >> shift) & 0xFFu) / 3u) * 2u) << shift;
    return out;
}

std::uint32_t GroupColour(const CPowderGroup& group)
{
    if (group.HasOverrideColor())
        return Scene().GetPlayerColor(kSpecialColorIndex);
    return Scene().GetPlayerColor(group.GetColorID());
}

FloatColorARGB ToFloat(std::uint32_t colour)
{
    return FloatColorARGB{
        static_cast<float>(colour >> 24) / 255.0f, static_cast<float>((colour >> 16) & 0xFFu) / 255.0f,
        static_cast<float>((colour >> 8) & 0xFFu) / 255.0f, static_cast<float>(colour & 0xFFu) / 255.0f};
}

// The glow of a colour: its saturation fades with the flip, and it is scaled to one brightness.
std::uint32_t GlowColour(std::uint32_t base, float* pLightness)
{
    // Works through HSL so that saturation can fade while hue and lightness stay. The lightness
    // handed back is that of the base colour, before the rescaling.
    FloatColorARGB colour = ToFloat(base);
    float fHue = 0.0f;
    float fLightness = 0.0f;
    float fSaturation = 0.0f;
    RgbToHsl(colour, &fHue, &fLightness, &fSaturation);
    if (pLightness)
        *pLightness = fLightness;
    fSaturation *= 1.0f - Scene().GetFlipEffectStrength();
    HSLToRGB(&colour, fHue, fLightness, fSaturation);
    const float fLuma = 0.4f * colour.r + 0.45f * colour.g + 0.15f * colour.b;
    // Scales the weighted brightness to 0.25: pure red has 0.4, so k is 0.625 and its channel ends
    // at 159. Pure blue would need 425 and is clamped to 255, so it stays darker. Black gets a
    // factor of 0 instead of a division by zero.
    const float k = fLuma > 0.0f ? 0.25f / fLuma : 0.0f;
    const auto channel = [k](float c) { return static_cast<std::uint32_t>(Clamp255(c * k * 255.0f)); };
    return 0xFF000000u | (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
}

// A blob record: position, size, colour, the A values (texture pair and second pair), the B values.
void WriteBlob(TParticle& p, const D3DXVECTOR2& vPos, float fSize, std::uint32_t colour, const float* pA,
               const D3DXVECTOR2& vB, float fLife)
{
    p.m_vPos = D3DXVECTOR3(vPos.x, vPos.y, 0.0f);
    p.m_fSize = fSize;
    // In a blob the velocity and weight fields hold no motion but the four A values, and the axis
    // holds the texture gradient. The caller's array must therefore have four entries.
    p.m_vVel = D3DXVECTOR3(pA[0], pA[1], pA[2]);
    p.m_fWeight = pA[3];
    p.m_vAxis = D3DXVECTOR3(vB.x, vB.y, 0.0f);
    p.m_dwFlags = 0;
    p.m_fLife = fLife;
    p.m_fAge = 1.0f;
    p.m_nOwner = kNoParticleOwner;
    p.m_Color = colour;
}

void BallA(const CBasicBall& ball, float* pA)
{
    pA[0] = ball.m_vTexCoord.x;
    pA[1] = ball.m_vTexCoord.y;
    pA[2] = ball.m_vTexCoord2.x;
    pA[3] = -ball.m_vTexCoord2.y;
}

D3DXVECTOR2 ElementGradient(const CBasicBall& a, const CBasicBall& b, const CBasicBall& c)
{
    // Solves the triangle's mapping from texture to world space and returns how far the position
    // moves per unit of texture x. With texture corners (0,0), (1,0), (0,1) and positions (0,0),
    // (10,0), (0,10) it gives (10,0). If the body turns a quarter so that b lies at (0,10) and c
    // at (-10,0), it gives (0,10), so the texture turns with the body.
    const D3DXVECTOR2& ta = a.m_vTexCoord;
    const D3DXVECTOR2& tb = b.m_vTexCoord;
    const D3DXVECTOR2& tc = c.m_vTexCoord;
    const float d = (tc.y - ta.y) * (tb.x - ta.x) - (tb.y - ta.y) * (tc.x - ta.x);
    // Texture corners on one line have no unique solution, so a fixed direction stands in and the
    // division is avoided.
    if (std::fabs(d) <= kCollinear)
        return D3DXVECTOR2(1.0f, 0.0f);
    const float e =
        ((b.m_vPos.x - a.m_vPos.x) * (tc.y - ta.y) - (c.m_vPos.x - a.m_vPos.x) * (tb.y - ta.y)) / d;
    const float f =
        ((b.m_vPos.y - a.m_vPos.y) * (tc.y - ta.y) - (c.m_vPos.y - a.m_vPos.y) * (tb.y - ta.y)) / d;
    return D3DXVECTOR2(e, f);
}

float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
} // namespace

// Coins take a path of their own and skip glow streaks and area elements. Other bodies emit their
// streaks first, then reserve one block of records, fill it from the front and hand the rest back.
void CPowderGroup::BuildDrawRecords()
{
    if (!gGlobalPointerToScene || !Scene().m_pParticles)
        return;
    if (m_nJellyType == JELLY_COIN)
    {
        BuildCoinRecords();
        EmitCoinSparkles();
        return;
    }
    EmitGlowStreaks(Scene().IsGroupControlled(this) != 0 || HasOverrideColor());
    if (m_Powders.IsEmpty())
        return;
    CParticleSystem& particles = *Scene().m_pParticles;
    const bool bMode40 = Scene().m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    const int nElements = static_cast<int>(m_dwNumElements);
    const int nBalls = static_cast<int>(m_dwNumBalls);
    const int nReserved = (bMode40 ? 0 : m_Powders.GetSize()) + nElements + nBalls + kSpareRecords;
    const bool bBomb = m_nJellyType == JELLY_BOMB;
    const int nType = bBomb ? PARTICLE_BOMB : PARTICLE_JELLY;
    const int nFirst = particles.ReserveParticles(nType, nReserved);
    // A negative index means no block was reserved, so there is nothing to fill or return.
    if (nFirst < 0)
        return;
    int nWritten = 0;
    // The counter advances even when no record is found, so later indices and the number handed
    // back at the end stay right.
    const auto next = [&]() -> TParticle* { return particles.GetRecord(nFirst + nWritten++); };
    const std::uint32_t groupColour = GroupColour(*this);
    float a[4];
    if (bBomb)
    {
        const float fScale = bMode40 ? kBombBlobScaleMode40 : kBombBlobScale;
        for (CPowderBall* pPowder : m_Powders)
        {
            if (pPowder->m_Balls.IsEmpty())
                continue;
            const CBasicBall& first = *pPowder->m_Balls[0];
            BallA(first, a);
            if (TParticle* p = next())
                WriteBlob(*p, pPowder->m_vCenter, first.m_fRadius * fScale, Dimmed(groupColour, 0), a,
                          first.m_vTexGradient, 0.0f);
        }
    }
    // Goes into each blob's life field: 0 during the entry flight, 1 otherwise.
    const float k = m_nState == GROUP_STATE_ENTRY_FLIGHT ? 0.0f : 1.0f;
    for (int i = 0; i < nElements; ++i)
    {
        const CBallAreaElement& e = *m_Elements[i];
        CBasicBall& b0 = *e.m_pBall0;
        CBasicBall& b1 = *e.m_pBall1;
        CBasicBall& b2 = *e.m_pBall2;
        const D3DXVECTOR2 vGradient = ElementGradient(b0, b1, b2);
        // The gradient is added to all three corner balls, so a ball ends with the sum over its
        // elements. The ball loop below writes that sum, which is why elements must come first.
        // GatherBallContacts clears the sums.
        b0.m_vTexGradient += vGradient;
        b1.m_vTexGradient += vGradient;
        b2.m_vTexGradient += vGradient;
        float a0[4];
        float a1[4];
        float a2[4];
        BallA(b0, a0);
        BallA(b1, a1);
        BallA(b2, a2);
        for (int c = 0; c < 4; ++c)
            a[c] = (a0[c] + a1[c] + a2[c]) / 3.0f;
        const D3DXVECTOR2 vCentroid = (b0.m_vPos + b1.m_vPos + b2.m_vPos) / 3.0f;
        const std::uint32_t colour = b0.m_pPowder ? b0.m_pPowder->m_dwColor : groupColour;
        if (TParticle* p = next())
            WriteBlob(*p, vCentroid, e.m_fArea * kElementSizeShare, colour, a, vGradient, k);
    }
    for (int i = 0; i < nBalls; ++i)
    {
        const CBasicBall& ball = *m_Balls[i];
        std::uint32_t colour = ball.m_pPowder ? ball.m_pPowder->m_dwColor : groupColour;
        // Balls of an unlit bomb are dimmed to two thirds but keep their alpha, unlike the bomb
        // blobs above, whose alpha is 0.
        if (bBomb && ball.m_pPowder && !IsLitBomb(*ball.m_pPowder))
            colour = Dimmed(colour, colour >> 24);
        BallA(ball, a);
        if (TParticle* p = next())
            WriteBlob(*p, ball.m_vPos, ball.m_fRadius, colour, a, ball.m_vTexGradient, k);
    }
    // The fill borrows its texture values from the first ball, hence the test for at least one.
    if (m_pFace && m_pFace->m_bShown && m_pFace->m_pEyes && nBalls > 0)
    {
        const CJellyClipOn& eyes = *m_pFace->m_pEyes;
        const CBasicBall& first = *m_Balls[0];
        BallA(first, a);
        if (TParticle* p = next())
            WriteBlob(*p, eyes.m_vCenter, std::max(eyes.m_fWidth, eyes.m_fHeight) * kFaceFillShare,
                      bBomb ? Dimmed(groupColour, 0) : groupColour, a, first.m_vTexGradient, k);
    }
    particles.ReturnParticles(nType, nReserved - nWritten);
}

void CPowderGroup::EmitGlowStreaks(bool bForced)
{
    CGameScene& scene = Scene();
    std::uint32_t base = GroupColour(*this);
    if (HasOverrideColor())
    {
        // Set on each call, so the fading done in AnalyseContacts never shows on a group with the
        // override colour.
        m_fHighlight = 0.5f;
        base = scene.GetPlayerColor(kSpecialColorIndex);
    }
    const float H = std::max(m_fHighlight, m_fPulse);
    float L = 0.0f;
    const std::uint32_t glow = GlowColour(base, &L);
    const float T = scene.GetStepTime();
    int nElementStreaks = static_cast<int>(m_dwNumElements);
    // With a step of 1/60 this rules out element streaks for bodies slower than 100, as 100 x 100
    // / 60 is 166.67.
    if ((m_vVelocity.x * m_vVelocity.x + m_vVelocity.y * m_vVelocity.y) * T < kSlowStreaks)
        nElementStreaks = 0;
    if (!bForced)
    {
        // Limits element streaks of unforced groups only; ball streaks are not held back. The time
        // is noted on each unforced call, so the wait counts from the last call, not from the last
        // streak.
        if (scene.m_fRealTime < m_fStreakTime + kOneFrame)
            nElementStreaks = 0;
        m_fStreakTime = scene.m_fRealTime;
    }
    // Comes after the updates of highlight and streak time, so those happen even while the step
    // time is zero.
    if (m_Powders.IsEmpty() || T < kStillTime || !scene.m_pParticles)
        return;
    CParticleSystem& particles = *scene.m_pParticles;
    const int nBalls = static_cast<int>(m_dwNumBalls);
    // Two records per ball cover the strongest case, a pulse above 0.5, where the ball loop goes
    // round twice.
    const int nReserved = static_cast<int>(m_dwNumElements) + 2 * nBalls;
    const int nFirst = particles.ReserveParticles(PARTICLE_GLOW, nReserved);
    if (nFirst < 0)
        return;
    int nWritten = 0;
    const float s = m_fSlideGlow;
    for (int i = 0; i < nElementStreaks; ++i)
    {
        const CBallAreaElement& e = *m_Elements[i];
        const D3DXVECTOR2 vm = (e.m_pBall0->m_vVel + e.m_pBall1->m_vVel + e.m_pBall2->m_vVel) / 3.0f;
        const float fSpeedSq = vm.x * vm.x + vm.y * vm.y;
        // Elements with a mean speed below 200 leave no streak. The same threshold under the root
        // below keeps its argument from going negative.
        if (fSpeedSq < kStreakSpeedSq)
            continue;
        TParticle* p = particles.GetRecord(nFirst + nWritten++);
        if (!p)
            continue;
        const D3DXVECTOR2 vCentroid = (e.m_pBall0->m_vPos + e.m_pBall1->m_vPos + e.m_pBall2->m_vPos) / 3.0f;
        const float stretch = s * 3.0f + kStreakLength;
        p->m_vPos = D3DXVECTOR3(vCentroid.x, vCentroid.y, 0.0f);
        p->m_fSize = e.m_fArea * 0.1f;
        p->m_vVel = D3DXVECTOR3(vm.x * stretch, vm.y * stretch, 1.0f);
        p->m_fWeight = 4.0f;
        p->m_vAxis = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        // At a step of 1/60 the life is 0.15 without slide glow and levels off at 0.2 once the
        // glow reaches a third.
        p->m_fLife = (std::min(s * 0.15f, 0.05f) + 0.15f) * T * 60.0f;
        p->m_fAge = 0.0f;
        p->m_nOwner = kNoParticleOwner;
        // Starts from zero at the speed threshold, so streaks fade in rather than pop up. At speed
        // 300, no slide glow and lightness 0.5 it is 5.7 / 1.2 = 4.75, stored as 4. Lighter base
        // colours get less.
        const float alpha =
            std::sqrt(fSpeedSq - kStreakSpeedSq) * (s + 1.0f) * 0.0001f * 255.0f / ((L - 0.4f) * 2.0f + 1.0f);
        // A glow record carries its strength in the top byte of the flags; the glow colour itself
        // has full alpha.
        p->m_dwFlags = Alpha(alpha) << 24;
        p->m_Color = glow;
    }
    int nBallStreaks = 0;
    if (H >= kStillTime && nBalls > 0)
        nBallStreaks = m_fPulse > 0.5f ? 2 * nBalls : nBalls;
    const float fRadiusSq = m_fRadius * m_fRadius;
    for (int j = 0; j < nBallStreaks; ++j)
    {
        const CBasicBall& ball = *m_Balls[j % nBalls];
        TParticle* p = particles.GetRecord(nFirst + nWritten++);
        if (!p)
            continue;
        D3DXVECTOR2 vPos = ball.m_vPos;
        const D3DXVECTOR2 vOut = ball.m_vPos - m_vCentre;
        // The squared share of the way from centre to rim, capped at 1. A ball of radius 10
        // halfway out has 0.25, and its glow moves outwards by 2 x 0.25 x 10 = 5.
        const float q =
            fRadiusSq > 0.0f ? std::min((vOut.x * vOut.x + vOut.y * vOut.y) / fRadiusSq, 1.0f) : 1.0f;
        if (q > kCollinear)
        {
            // The length is tested again because a direction cannot be taken from a zero offset,
            // which a group radius of zero still lets through with q at 1.
            const float fLength = Length(vOut);
            if (fLength > 0.0f)
                vPos += vOut / fLength * (2.0f * q * ball.m_fRadius);
        }
        p->m_vPos = D3DXVECTOR3(vPos.x, vPos.y, 0.0f);
        p->m_fSize = ball.m_fRadius * 7.0f;
        p->m_vVel = D3DXVECTOR3(kStreakLength, 0.0f, 0.0f);
        p->m_fWeight = 1.0f;
        p->m_vAxis = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        p->m_fLife = 1000.0f;
        p->m_fAge = 0.0f;
        p->m_nOwner = kNoParticleOwner;
        // Rim balls shine twice as strongly as central ones: with H at 0.5 and no pulse, 98
        // against 49. A pulse raises the factor well beyond 196, and Alpha caps the result.
        p->m_dwFlags = (Alpha((q + 1.0f) * 0.5f * H * (m_fPulse * 512.0f + 196.0f)) << 24) | kOneFrameFlag;
        p->m_Color = glow;
    }
    particles.ReturnParticles(PARTICLE_GLOW, nReserved - nWritten);
}

// Uses the special colour whatever the group's own colour is, and depends on neither highlight nor
// slide glow.
void CPowderGroup::EmitPlayerGlow()
{
    if (!gGlobalPointerToScene || !Scene().m_pParticles)
        return;
    CGameScene& scene = Scene();
    const std::uint32_t glow = GlowColour(scene.GetPlayerColor(kSpecialColorIndex), nullptr);
    const float T = scene.GetStepTime();
    const int nBalls = static_cast<int>(m_dwNumBalls);
    if (T < kStillTime || nBalls == 0)
        return;
    CParticleSystem& particles = *scene.m_pParticles;
    const int nReserved = nBalls + static_cast<int>(m_dwNumElements);
    const int nFirst = particles.ReserveParticles(PARTICLE_GLOW, nReserved);
    if (nFirst < 0)
        return;
    for (int i = 0; i < nBalls; ++i)
    {
        const CBasicBall& ball = *m_Balls[i];
        // Drawn before the record is looked up, so each ball uses three random numbers whether or
        // not it gets one. Separate factors for x and y vary the direction as well as the speed.
        const float u1 = DCR_GetRandomUnit();
        const float u2 = DCR_GetRandomUnit();
        const float u3 = DCR_GetRandomUnit();
        // Indexed by ball, so a missing record leaves the others in place.
        TParticle* p = particles.GetRecord(nFirst + i);
        if (!p)
            continue;
        p->m_vPos = D3DXVECTOR3(ball.m_vPos.x, ball.m_vPos.y, 0.0f);
        p->m_vVel = D3DXVECTOR3(u1 * ball.m_vVel.x, u2 * ball.m_vVel.y, 1.0f);
        p->m_fSize = u3 * ball.m_fRadius * 7.0f;
        p->m_fWeight = 1.0f;
        p->m_vAxis = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        p->m_fLife = T * 0.5f * 60.0f;
        p->m_fAge = 0.0f;
        p->m_nOwner = kNoParticleOwner;
        p->m_Color = glow;
        // Proportional to the ball's speed: 1000 gives 51, and full strength is reached at 5000.
        p->m_dwFlags = Alpha(Length(ball.m_vVel) * 0.0002f * 255.0f) << 24;
    }
    particles.ReturnParticles(PARTICLE_GLOW, nReserved - nBalls);
}

void CPowderGroup::BuildCoinRecords()
{
    if (m_Powders.IsEmpty() || m_Powders[0]->m_Balls.IsEmpty())
        return;
    CParticleSystem& particles = *Scene().m_pParticles;
    const int nFirst = particles.ReserveParticles(PARTICLE_JELLY, 2);
    if (nFirst < 0)
        return;
    const CPowderBall& powder = *m_Powders[0];
    const CBasicBall& ball = *powder.m_Balls[0];
    float a[4];
    BallA(ball, a);
    // Both records get the same values. The gradient is the fixed (1,0), since a coin skips the
    // element pass that would build one.
    for (int i = 0; i < 2; ++i)
    {
        if (TParticle* p = particles.GetRecord(nFirst + i))
            WriteBlob(*p, powder.m_vCenter, ball.m_fRadius, GroupColour(*this), a, D3DXVECTOR2(1.0f, 0.0f),
                      1.0f);
    }
    particles.ReturnParticles(PARTICLE_JELLY, 0);
}

void CPowderGroup::EmitCoinSparkles()
{
    CParticleSystem& particles = *Scene().m_pParticles;
    const int nPowders = m_Powders.GetSize();
    const int nFirst = particles.ReserveParticles(PARTICLE_SPARKLE, 4 * nPowders);
    if (nFirst < 0)
        return;
    const float fFrameTime = gGlobalGameManager ? gGlobalGameManager->m_fFrameStep : kGameFrameStep;
    // Shifts the phase by group number so that coins do not twinkle in step.
    const float g = static_cast<float>(m_dwGroupNumber) * kGroupPhase;
    for (int n = 0; n < nPowders; ++n)
    {
        CPowderBall& powder = *m_Powders[n];
        // The line between the first two balls gives the coin's rotation. With fewer balls, or two
        // at the same place, the direction stays (1,0).
        D3DXVECTOR2 d(1.0f, 0.0f);
        if (powder.m_Balls.GetSize() >= 2)
        {
            d = powder.m_Balls[1]->m_vPos - powder.m_Balls[0]->m_vPos;
            const float fLength = Length(d);
            d = fLength > 0.0f ? d / fLength : D3DXVECTOR2(1.0f, 0.0f);
        }
        // With x as the first argument the angle is measured from the y axis: (0,1) gives 0 and
        // (1,0) gives a quarter turn.
        const double a0 = std::atan2(static_cast<double>(d.x), static_cast<double>(d.y));
        for (int i = 0; i < 4; ++i)
        {
            // The phase is stored in the powder ball and carries over between frames. Its four
            // steps add up to 0.405 x the frame time per call, and each sparkle sees the value
            // reached so far.
            powder.m_fGlow += static_cast<float>(i + 1) * 0.162f * fFrameTime * 0.25f;
            const float w = powder.m_fGlow + g;
            // Folds the phase into a wave rising from 0 to 1 and back: 0.8 becomes 0.2, then 0.4.
            // The curve below smooths that to e = 0.352, which drives size, weight and colour
            // together.
            float f = std::fmod(static_cast<float>(i) * kGroupPhase + w * 0.5f, 1.0f);
            if (f > 0.5f)
                f = 1.0f - f;
            f *= 2.0f;
            const float e = 3.0f * f * f - 2.0f * f * f * f;
            TParticle* p = particles.GetRecord(nFirst + 4 * n + i);
            if (!p)
                continue;
            std::uint32_t colour = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                const float from = static_cast<float>((kSparkleColours[i] >> shift) & 0xFFu);
                const float to = static_cast<float>((powder.m_dwColor >> shift) & 0xFFu);
                // Blends by e squared, so the sparkle's own colour dominates until near the peak,
                // where the powder's colour takes over. At e = 0.352 only 12 percent of the way is
                // done.
                colour |= static_cast<std::uint32_t>(Clamp255(from + (to - from) * e * e)) << shift;
            }
            colour = (colour & 0x00FFFFFFu) | (((colour >> 24) / 2u) << 24);
            // Sparkles start 18 degrees apart, and even and odd ones turn in opposite directions.
            const float angle = static_cast<float>(a0) + static_cast<float>(i) * kSparkleAngleStep +
                                ((i % 2 == 0) ? -1.0f : 1.0f) * w;
            p->m_vPos = D3DXVECTOR3(powder.m_vCenter.x, powder.m_vCenter.y, 0.0f);
            p->m_fSize = e * 25.0f + 20.0f;
            // Velocity and axis hold two perpendicular unit vectors that orient the sparkle;
            // neither describes movement.
            p->m_vVel = D3DXVECTOR3(std::cos(angle), -std::sin(angle), 0.0f);
            p->m_fWeight = e;
            p->m_vAxis = D3DXVECTOR3(std::sin(angle), std::cos(angle), 0.0f);
            p->m_dwFlags = 0;
            p->m_fLife = 0.0f;
            p->m_fAge = 0.0f;
            p->m_nOwner = kNoParticleOwner;
            p->m_Color = colour;
        }
    }
}
