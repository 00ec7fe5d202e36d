/*
 * Keeps the state of one body of balls: its defaults, the effects it owns and its centre.
 * Construction runs Reset, which sets flags, timers and pointers to their starting values, and
 * destruction runs ReleaseEffects, which gives up the clip-on and the emitter. UpdateCenter
 * averages the positions of the listed balls into m_vCenter, padding the ball array once before
 * its first sum. Reset clears the flag that guards this padding, so a reset body pads again.
 */
#include "powder/PowderBall.h"

#include "coreengine/math/FastTrig.h"
#include "coreengine/math/Random.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/JellyClipOn.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/NotBuiltYet.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"

#include <cfloat>
#include <cstdlib>

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kPhaseSpreadSeconds = 3.0f;
constexpr int kBallPadding = 8;

// A value in [0, 1] from the C library generator, whatever its range.
float UnitFromCRand()
{
    // The division is done in double because a RAND_MAX of 2^31 - 1 has no exact float. Both ends
    // can occur: 0 gives 0 and RAND_MAX gives 1.
    return static_cast<float>(static_cast<double>(std::rand()) / static_cast<double>(RAND_MAX));
}
} // namespace

CPowderBall::CPowderBall()
{
    Reset();
}

CPowderBall::~CPowderBall()
{
    ReleaseEffects();
    m_dwNumBalls = 0;
}

// Each pointer is nulled once its object is gone, so a second call finds nothing to do. The
// destructor can therefore call this whether or not the effects were given up earlier.
void CPowderBall::ReleaseEffects()
{
    if (m_pLedClipOn)
    {
        m_pLedClipOn->Release();
        FreeClipOn(m_pLedClipOn);
        m_pLedClipOn = nullptr;
    }
    if (m_pEmitter)
    {
        // The emitter leaves the particle system before it is deleted, so the system is not left
        // with a pointer to freed memory. When there is no particle system, the delete alone is
        // enough.
        if (gGlobalParticleSystem)
            gGlobalParticleSystem->RemoveEmitter(m_pEmitter);
        delete m_pEmitter;
        m_pEmitter = nullptr;
    }
}

// Pointers are overwritten here, not freed: a body that still has a clip-on or an emitter needs
// ReleaseEffects first. The ball list is emptied together with both of its counters.
void CPowderBall::Reset()
{
    m_bTouchedGroup = 0;
    m_bTouchedLine = 0;
    const float fAngle = DCR_GetRandomUnit() * kTwoPi;
    // Cosine and sine of one angle give a direction of about unit length. A draw of 0.25 is a
    // quarter turn, so roughly (0, 1).
    m_vSpinDir = D3DXVECTOR2(FastCos(fAngle), FastSin(fAngle));
    m_pLedClipOn = nullptr;
    m_Balls.RemoveAll();
    m_fPopSize = 1.0f;
    m_fPopScale = 1.0f;
    m_vPopPos = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // The largest float stands for a pop that is not due, since no real time gets that far.
    // m_fLaunchTime below uses the opposite end, which lies before every real time.
    m_fPopTime = FLT_MAX;
    m_nPaintHits = 0;
    m_nPopShape = -1;
    m_nPopSound = 1;
    m_fHitTimer = 0.0f;
    m_dwFlags = 0;
    m_fSparkAccum = 0.0f;
    m_pEmitter = nullptr;
    m_dwNumBalls = 0;
    m_dwNumStuck = 0;
    m_bActionLead = 0;
    m_pHomeGroup = nullptr;
    m_pGroup = nullptr;
    m_pLastHitter = nullptr;
    m_bRemoved = 0;
    m_fLaunchTime = -FLT_MAX;
    m_bLeftover = 0;
    m_fGlow = 0.0f;
    m_bKeepOpen = 0;
    m_bTracked = 0;
    m_bNoCount = 0;
    m_bPopSound = 1;
    // The bomb lights of a level blink out of step: each starts up to 3 s into its cycle.
    m_fPhase = gGlobalPointerToScene
                   ? gGlobalPointerToScene->m_fSceneTime + UnitFromCRand() * kPhaseSpreadSeconds
                   : 0.0f;
    m_bPadded = 0;
}

// The list grows by eight entries that repeat the last ball, then goes back to its old count: 3
// balls become 11 entries and then 3 again. An empty list has no last ball to repeat and is left
// alone.
void CPowderBall::PadBallArray()
{
    const int nCount = m_Balls.GetSize();
    if (nCount == 0)
        return;
    CBasicBall* pLast = m_Balls[nCount - 1];
    m_Balls.Resize(nCount + kBallPadding);
    for (int i = nCount; i < nCount + kBallPadding; ++i)
        m_Balls[i] = pLast;
    m_Balls.Resize(nCount);
}

// With nothing to sum, the method returns early, which avoids a division by zero and leaves the
// previous centre in place.
void CPowderBall::UpdateCenter()
{
    // A count larger than the list (a body mid-way through losing balls) only sums what is listed.
    const int nListed = m_Balls.GetSize();
    const int nCount = static_cast<int>(m_dwNumBalls) < nListed ? static_cast<int>(m_dwNumBalls) : nListed;
    if (nCount <= 0)
        return;
    // Done once per Reset, and only after the count is known to be positive, so the flag is not
    // used up on an empty list.
    if (!m_bPadded)
    {
        PadBallArray();
        m_bPadded = 1;
    }
    // Two balls per step, then the odd one: the same order of additions on every machine.
    D3DXVECTOR2 vSum(0.0f, 0.0f);
    int i = 0;
    // For 5 balls the loop adds the pairs (0, 1) and (2, 3) and stops at i = 4, which the branch
    // below adds alone. Float sums depend on their order, so regrouping these additions can change
    // the last bits of the centre.
    for (; i + 1 < nCount; i += 2)
    {
        const D3DXVECTOR2& a = m_Balls[i]->m_vPos;
        const D3DXVECTOR2& b = m_Balls[i + 1]->m_vPos;
        vSum.x += a.x + b.x;
        vSum.y += a.y + b.y;
    }
    if (i < nCount)
    {
        vSum.x += m_Balls[i]->m_vPos.x;
        vSum.y += m_Balls[i]->m_vPos.y;
    }
    const float fInvCount = 1.0f / static_cast<float>(nCount);
    m_vCenter = D3DXVECTOR2(vSum.x * fInvCount, vSum.y * fInvCount);
}

void CPowderBall::Release()
{
    NOT_BUILT_YET("CPowderBall::Release");
}

void CPowderBall::SetColor(std::uint32_t)
{
    NOT_BUILT_YET("CPowderBall::SetColor");
}

void CPowderBall::SetColorIndex(int)
{
    NOT_BUILT_YET("CPowderBall::SetColorIndex");
}

void CPowderBall::PreStep()
{
    NOT_BUILT_YET("CPowderBall::PreStep");
}

void CPowderBall::Update_Frame()
{
    NOT_BUILT_YET("CPowderBall::Update_Frame");
}

void CPowderBall::RemoveBallAt(int)
{
    NOT_BUILT_YET("CPowderBall::RemoveBallAt");
}

void CPowderBall::BuildShape(const D3DXVECTOR2&, const D3DXVECTOR2&, int, int, int)
{
    NOT_BUILT_YET("CPowderBall::BuildShape");
}

void CPowderBall::BuildRing(const D3DXVECTOR2&, const D3DXVECTOR2&, float, float, int)
{
    NOT_BUILT_YET("CPowderBall::BuildRing");
}

void CPowderBall::BuildTriangle(const D3DXVECTOR2&, const D3DXVECTOR2&, float, int)
{
    NOT_BUILT_YET("CPowderBall::BuildTriangle");
}

void CPowderBall::BuildGrid(const D3DXVECTOR2&, const D3DXVECTOR2&, float, int, int)
{
    NOT_BUILT_YET("CPowderBall::BuildGrid");
}

void CPowderBall::AddOuterRing(const D3DXVECTOR2&, const D3DXVECTOR2&, float, int, int)
{
    NOT_BUILT_YET("CPowderBall::AddOuterRing");
}

void CPowderBall::BuildSingleBall(const D3DXVECTOR2&, float, float)
{
    NOT_BUILT_YET("CPowderBall::BuildSingleBall");
}
