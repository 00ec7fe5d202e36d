/*
 * Keeps one soft body's lists of balls, springs and area elements in step with its centre, colour
 * and effects. PreStep sums the balls once, derives the centre from the sums and leaves them in
 * m_StepMotion for later readers of the same step. Taking the body apart starts in Release, which
 * hands each ball to the group first and falls back on DiscardBall for one that is still listed.
 * Reset prepares the record for a new body, drawing a fresh spin and blink phase.
 */
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderRecordRenewal.h"

#include "coreengine/math/FastTrig.h"
#include "coreengine/math/Random.h"
#include "powder/Bodies/PaletteColor.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/ColorARGB.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/JellyClipOn.h"
#include "powder/Effects/ParticleOwners.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

#include <cfloat>
#include <cstdlib>

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kPhaseSpreadSeconds = 3.0f;
constexpr int kBallPadding = 8;
// A bomb's colour is darkened by this share and then lightened back by up to half of it.
constexpr float kBombDarkening = 0.3f;
constexpr float kBombLighteningRange = 0.5f;
constexpr float kHitTimerDecayPerSecond = 0.3f;

std::uint32_t ByteOf(std::uint32_t dwColor, int nShift)
{
    return (dwColor >> nShift) & 0xFFu;
}

// Alpha pulled towards opaque, the colour channels towards black.
std::uint32_t DarkenedBombColor(std::uint32_t dwColor)
{
    // Alpha 155 rises to 185, while a colour channel of 200 falls to 140; fractions are cut off.
    const float fAlpha = static_cast<float>(ByteOf(dwColor, 24));
    std::uint32_t dwDark = static_cast<std::uint32_t>(fAlpha + (255.0f - fAlpha) * kBombDarkening) << 24;
    for (int nShift = 0; nShift < 24; nShift += 8)
    {
        const float fChannel = static_cast<float>(ByteOf(dwColor, nShift));
        dwDark |= static_cast<std::uint32_t>(fChannel - fChannel * kBombDarkening) << nShift;
    }
    return dwDark;
}

// A value in [0, 1] from the C library generator, whatever its range.
float UnitFromCRand()
{
    // A RAND_MAX of 2147483647 has no exact float, so only the quotient is narrowed.
    return static_cast<float>(static_cast<double>(std::rand()) / static_cast<double>(RAND_MAX));
}

// What a new body draws: its spin and, in a scene, its blink phase.
void DrawRandomStart(CPowderBall& powder)
{
    // The spin takes one draw from the game's generator. The phase uses the C library's instead,
    // so having a scene or not does not shift the first sequence.
    const float fAngle = DCR_GetRandomUnit() * kTwoPi;
    powder.m_vSpinDir = D3DXVECTOR2(FastCos(fAngle), FastSin(fAngle));
    // The bomb lights of a level blink out of step: each starts up to 3 s into its cycle.
    powder.m_fPhase = gGlobalPointerToScene
                          ? gGlobalPointerToScene->m_fSceneTime + UnitFromCRand() * kPhaseSpreadSeconds
                          : 0.0f;
}
} // namespace

// Redraws only spin and phase, in array order; the other fields stay as they are.
void RenewPowderRecordsNeverHandedOut(CPowderBall* pFirst, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        DrawRandomStart(pFirst[i]);
}

CPowderBall::CPowderBall()
{
    Reset();
}

CPowderBall::~CPowderBall()
{
    ReleaseEffects();
    m_dwNumBalls = 0;
}

// The clip-on and emitter pointers are nulled once their objects are gone, so a second call, such
// as the destructor's after Release, finds neither left to free.
void CPowderBall::ReleaseEffects()
{
    RetireParticleOwner(this);
    ReleaseLedClipOn();
    if (m_pEmitter)
    {
        // The particle system must let go of the emitter before it is deleted, or it would be left
        // with a dangling pointer.
        if (gGlobalParticleSystem)
            gGlobalParticleSystem->RemoveEmitter(m_pEmitter);
        delete m_pEmitter;
        m_pEmitter = nullptr;
    }
}

void CPowderBall::ReleaseLedClipOn()
{
    if (!m_pLedClipOn)
        return;
    m_pLedClipOn->Release();
    FreeClipOn(m_pLedClipOn);
    m_pLedClipOn = nullptr;
}

// Overwrites the clip-on and emitter pointers without freeing them, so a record that owns either
// must go through ReleaseEffects first.
void CPowderBall::Reset()
{
    // A new body: the drops of the record's last one no longer count for it.
    RetireParticleOwner(this);
    RegisterParticleOwner(this);
    m_bTouchedGroup = 0;
    m_bTouchedLine = 0;
    DrawRandomStart(*this);
    m_pLedClipOn = nullptr;
    m_Balls.RemoveAll();
    m_fPopSize = 1.0f;
    m_fPopScale = 1.0f;
    m_vPopPos = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // FLT_MAX stands for no pop planned; PreStep replaces it with a real scene time.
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
    m_fRemovalTime = 0.0f;
    m_nListIndex = 0;
    m_fLaunchTime = -FLT_MAX;
    m_bVisited = 0;
    m_nRoundIndex = -1;
    m_bLeftover = 0;
    m_fGlow = 0.0f;
    m_bKeepOpen = 0;
    m_bTracked = 0;
    m_bNoCount = 0;
    m_bPopSound = 1;
    m_bPadded = 0;
    m_StepMotion = TTakenMotion();
}

// With three balls, slots 3 to 10 receive the third ball's pointer and the size then returns to 3,
// so the visible count is unchanged. An empty list has no last ball to copy.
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

int CPowderBall::CenterBallCount()
{
    // A count larger than the list (a body mid-way through losing balls) only sums what is listed.
    const int nListed = m_Balls.GetSize();
    const int nCount = static_cast<int>(m_dwNumBalls) < nListed ? static_cast<int>(m_dwNumBalls) : nListed;
    // Padding waits for the first non-empty count and then happens once until the next Reset.
    if (nCount > 0 && !m_bPadded)
    {
        PadBallArray();
        m_bPadded = 1;
    }
    return nCount;
}

// The count must be above zero, since it is divided by; both callers test that.
void CPowderBall::SetCenter(const TMotionSums& sums, int nCount)
{
    const float fInvCount = 1.0f / static_cast<float>(nCount);
    m_vCenter = D3DXVECTOR2(sums.x * fInvCount, sums.y * fInvCount);
}

void CPowderBall::UpdateCenter()
{
    const int nCount = CenterBallCount();
    // A body without balls keeps its last centre.
    if (nCount > 0)
        SetCenter(SumMotion(m_Balls.GetData(), nCount), nCount);
}

void CPowderBall::SetColor(std::uint32_t dwColor)
{
    if (m_nJellyType == JELLY_BOMB)
    {
        // Every bomb gets its own shade between 30 % and 15 % darker than the colour asked for.
        TColorARGB color;
        // A channel of 200 is darkened to 140 and then lands between 140 and about 170.
        color.Lerp(TColorARGB(DarkenedBombColor(dwColor)), TColorARGB(dwColor),
                   DCR_GetRandomUnit() * kBombLighteningRange);
        m_dwColor = color.m_dwColor;
    }
    else
    {
        m_dwColor = dwColor;
    }
    // Each ball holds its own copy of the colour, which MeanElementColor reads when the body
    // bursts.
    for (CBasicBall* pBall : m_Balls)
        pBall->m_dwColor = m_dwColor;
}

void CPowderBall::SetColorIndex(int nIndex)
{
    // The index is stored as given, even when it lies outside the palette and the colour falls
    // back to the first entry.
    m_nColorID = nIndex;
    SetColor(PaletteColorOf(nIndex));
}

std::uint32_t PaletteColorOf(int nIndex)
{
    const bool bInPalette = nIndex >= 0 && nIndex < kColorTableSize;
    const std::uint32_t* pPalette = gGlobalPointerToScene ? gGlobalPointerToScene->m_Palette : nullptr;
    return pPalette ? pPalette[bInPalette ? nIndex : 0] : 0u;
}

void CPowderBall::PreStep()
{
    CGameScene* pScene = gGlobalPointerToScene;
    const int nCount = CenterBallCount();
    // Cleared first, so an empty body cannot offer sums from an earlier step.
    m_StepMotion.bSet = false;
    if (nCount > 0)
    {
        m_StepMotion.Take(m_Balls.GetData(), nCount, pScene ? pScene->m_dwStepCounter : 0u);
        // Take has just set the flag; without a scene there is no step counter to tell steps
        // apart, so it is withdrawn.
        m_StepMotion.bSet = pScene != nullptr;
        SetCenter(m_StepMotion.sums, nCount);
    }
    const float fStepTime = pScene ? pScene->m_fStepTime : 0.0f;
    // A timer of 0.6 lasts about two seconds, after which the last hitter is forgotten. Without a
    // scene the step time is 0 and nothing decays.
    m_fHitTimer -= kHitTimerDecayPerSecond * fStepTime;
    if (m_fHitTimer < 0.0f)
    {
        m_fHitTimer = 0.0f;
        m_pLastHitter = nullptr;
    }
    const bool bTouched = m_bTouchedGroup || m_bTouchedLine;
    // In this mode a Drobble that touches a group or line before its group has acted is marked as
    // hit, and its pop time is back-dated from the scene time.
    if (bTouched && pScene && pScene->m_nGameMode == GAME_MODE_PRO_QUALIFICATION &&
        m_nJellyType == JELLY_DROBBLE && m_pGroup && m_pGroup->m_nState == GROUP_STATE_NORMAL &&
        !m_pGroup->m_bActed)
    {
        m_dwFlags |= POWDER_HIT;
        m_fPopTime = pScene->m_fSceneTime - kPopAtOnceOffset;
    }
    // Cleared after the test above, so a touch counts for one PreStep only.
    m_bTouchedGroup = 0;
    m_bTouchedLine = 0;
}

void CPowderBall::RemoveBallAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_Balls.GetSize())
        return;
    // Kept as a pointer because the index will name another ball after the swap removal below.
    const CBasicBall* pBall = m_Balls[nIndex];
    for (int i = 0; i < m_Springs.GetSize();)
    {
        const CBallSpring* pSpring = m_Springs[i];
        // The last entry moves into slot i, so i stays put and that entry is tested next. The
        // spring is only unlisted from this body, not destroyed.
        if (pSpring->m_pBall0 == pBall || pSpring->m_pBall1 == pBall)
            m_Springs.RemoveAtSwap(i);
        else
            ++i;
    }
    for (int i = 0; i < m_Elements.GetSize();)
    {
        if (m_Elements[i]->HasVertex(pBall))
            m_Elements.RemoveAtSwap(i);
        else
            ++i;
    }
    m_Balls.RemoveAtSwap(nIndex);
    m_dwNumBalls = static_cast<std::uint32_t>(m_Balls.GetSize());
}

void CPowderBall::Release()
{
    // The last ball is looked up afresh each round, because the group's removal may change this
    // list.
    while (!m_Balls.IsEmpty())
    {
        CBasicBall* pBall = *m_Balls.GetLast();
        const int nInGroup = m_pGroup ? m_pGroup->m_Balls.Find(pBall) : -1;
        if (nInGroup >= 0)
            m_pGroup->RemoveBall(nInGroup);
        // A ball its group does not list (or that the group left with us) still has to go, or the
        // walk would never end.
        if (!m_Balls.IsEmpty() && *m_Balls.GetLast() == pBall)
            DiscardBall(pBall);
    }
    ReleaseEffects();
    m_dwNumBalls = 0;
}

void CPowderBall::DiscardBall(CBasicBall* pBall)
{
    // A ball that is not listed gives an index RemoveBallAt ignores. Unlisting comes before the
    // scene test, so the loop in Release advances even without a scene.
    RemoveBallAt(m_Balls.Find(pBall));
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || !pScene->m_pPhysics)
        return;
    CPowderPhysics& physics = *pScene->m_pPhysics;
    // Joints go before the ball they point to. Both loops take entry 0 each time and end only
    // because the physics removes the record from the ball's own list.
    while (!pBall->m_Springs.IsEmpty())
        physics.RemoveSpring(pBall->m_Springs[0]);
    while (!pBall->m_Elements.IsEmpty())
        physics.RemoveAreaElement(pBall->m_Elements[0]);
    pScene->RemoveBasicBall(pBall);
}
