/*
 * Plays out the end of a group with confetti, sounds and score, and then breaks it up. Pop takes
 * its looks from the group's first powder ball and its strength from the running combo. A bomb
 * first announces its blast to the scene's groups; a coin brings pickup confetti and points and
 * then bursts; whatever is not a coin may earn a birdy and then breaks apart. Loose particles come
 * from the scene's pop emitter and outlined ones from the emitter of a confetti shape; both
 * outlive the pop, so each throw sets them up afresh.
 */
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/ColorARGB.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ConfettiShape.h"
#include "powder/Effects/RandomUnitVector3.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/Stunt.h"

#include <cstdint>

namespace
{
// The strength of a pop follows the running combo.
constexpr float kStrengthPerDisplaySize = 0.5f;
constexpr float kProQualificationStrength = 0.2f;

// A body that pops far from every line and untouched for a while pops in mid-air: a birdy.
constexpr float kBirdyClearance = 50.0f;
constexpr float kBirdyQuietTime = 0.5f;
constexpr float kBirdyStuntTime = 2.0f;

// Particle confetti thrown up from the body.
constexpr float kConfettiPerStrength = 10.0f;
constexpr float kConfettiSpeedPerStrength = 30.0f;
constexpr float kConfettiSpeed = 300.0f;
constexpr float kConfettiLiftPerStrength = 60.0f;
constexpr float kConfettiLift = 600.0f;
constexpr float kConfettiVelSpread = 100.0f;
constexpr float kConfettiPosSpread = 10.0f;
constexpr float kConfettiSize = 1.5f;
constexpr float kPickupConfettiSize = 2.0f;
constexpr float kConfettiSizeSpread = 2.0f;
constexpr float kConfettiStartAge = 2.0f;
constexpr float kConfettiLife = 4.0f;
constexpr float kConfettiLifeSpread = 3.0f;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

// Confetti thrown along a shape of the game's table.
constexpr float kShapeConfettiPerStrength = 300.0f;
constexpr float kShapeScale = 100.0f;
constexpr float kLoneBombSpread = 5.0f;
constexpr float kLoneBombScaleFactor = 3.0f;
constexpr float kLoneBombScalePerStrength = 50.0f;
constexpr int kLoneBombExtraConfetti = 1200;
constexpr float kLoneBombConfettiPerStrength = 500.0f;
constexpr int kLastRoundExtraConfetti = 1000;
constexpr float kShapeRise = 200.0f;
constexpr float kShortestPopPosSq = 1e-6f;
constexpr float kShapeParticleSize = 1.5f;
constexpr float kShapeParticleSizeSpread = 2.0f;
constexpr float kShapeParticleLife = 4.0f;
constexpr float kShapeParticleLifeSpread = 2.0f;
constexpr int kRandomShape = -1;

constexpr float kPickupConfettiPerDisplaySize = 50.0f;
constexpr int kPickupPoints = 500;
constexpr float kPickupScoreScale = 1.0f;

constexpr int kPickupSound = 1;
constexpr float kPickupPitch = 0.7f;
constexpr float kPickupPitchSpread = 0.6f;
constexpr int kPopSound = 67;
constexpr float kPopPitch = 0.9f;
constexpr float kPopPitchSpread = 0.7f;
constexpr int kBigPopSound = 66;
constexpr float kBigPopPitchSpread = 0.2f;
constexpr int kSilentPop = 0;
constexpr int kBigPop = 2;

float PopStrength(const CGameScene& scene, const CPowderGroup& group)
{
    // Strength 0 makes both confetti counts 0, so a bomb pops without confetti in this mode.
    if (group.m_nJellyType == JELLY_BOMB && scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ)
        return 0.0f;
    // A combo display size of 4 gives a strength of 2, or 0.4 in pro qualification.
    float k = scene.GetComboDisplaySize() * kStrengthPerDisplaySize;
    if (scene.m_nGameMode == GAME_MODE_PRO_QUALIFICATION)
        k *= kProQualificationStrength;
    return k;
}

void ReportBirdy(CGameScene& scene, const CPowderGroup& group, CPowderBall& first)
{
    // A line within 50 units or a contact in the last half second rules the birdy out; exactly 0.5
    // still counts as too recent.
    if (scene.HasSegmentWithin(first.m_vCenter, kBirdyClearance) ||
        !(scene.m_fSceneTime - group.m_fLastContactTime > kBirdyQuietTime))
        return;
    CStunt birdy(SCORE_BIRDY, kBirdyStuntTime);
    birdy.AddBall(&first);
    scene.AddStuntEvent(birdy);
}

// Each byte moves towards 255 by the same random share.
std::uint32_t Lightened(std::uint32_t dwColor)
{
    TColorARGB color;
    color.Lerp(TColorARGB(dwColor), TColorARGB(kWhite), DCR_GetRandomUnit());
    return color.m_dwColor;
}

// One confetti particle from the body's centre, flying up at the given speed and lift.
void ThrowConfetti(CBaseEmitter& emitter, const CPowderBall& powder, std::uint32_t dwColor, float fSpeed,
                   float fLift)
{
    const D3DXVECTOR3 vAxis = DCR_GetRandomUnitVector3();
    const D3DXVECTOR3 vDir = DCR_GetRandomUnitVector3();
    const float s = DCR_GetRandomUnit() * fSpeed;
    emitter.m_Color = Lightened(dwColor);
    const D3DXVECTOR3 vPos(powder.m_vCenter.x, powder.m_vCenter.y, 0.0f);
    // In both uses the lift is twice the top speed, so even a particle aimed straight down starts
    // upwards, before the emitter's own spread.
    emitter.EmitParticle(vPos, D3DXVECTOR3(s * vDir.x, fLift + s * vDir.y, s * vDir.z), vAxis, 0);
}

// Leaves the colour to ThrowConfetti, which draws a new shade for each particle.
void AimConfettiEmitter(CBaseEmitter& emitter, float fSize)
{
    emitter.m_fVelSpread = kConfettiVelSpread;
    emitter.m_fPosSpread = kConfettiPosSpread;
    emitter.m_fSize = fSize;
    emitter.m_fSizeSpread = kConfettiSizeSpread;
    emitter.m_fStartAge = kConfettiStartAge;
    emitter.m_fLife = kConfettiLife;
    emitter.m_fLifeSpread = kConfettiLifeSpread;
}

void ThrowPopConfetti(CGameScene& scene, const CPowderBall& first, float k)
{
    CBaseEmitter& emitter = scene.m_PopEmitter;
    // The cast drops fractions: a strength of 2 throws 20 particles with a speed of up to 360 and
    // a lift of 720, and one below 0.1 throws none.
    const int n = static_cast<int>(kConfettiPerStrength * k);
    for (int i = 0; i < n; ++i)
    {
        AimConfettiEmitter(emitter, kConfettiSize);
        ThrowConfetti(emitter, first, scene.GetPlayerColor(first.m_nColorID),
                      kConfettiSpeedPerStrength * k + kConfettiSpeed,
                      kConfettiLiftPerStrength * k + kConfettiLift);
    }
}

// The table's shape for the body: its own, or a random one (also for an index the table does not
// have); null with an empty table or without a game.
CConfettiShape* ShapeFor(const CPowderBall& first)
{
    if (!gGlobalGameManager || gGlobalGameManager->m_ConfettiShapes.IsEmpty())
        return nullptr;
    const DynArray<CConfettiShape*>& shapes = gGlobalGameManager->m_ConfettiShapes;
    const int nShapes = shapes.GetSize();
    // A leftover ignores its own shape and takes the first in the table.
    if (first.m_bLeftover)
        return shapes[0];
    int nShape = first.m_nPopShape;
    if (nShape == kRandomShape || nShape < 0 || nShape >= nShapes)
        nShape = static_cast<int>(DCR_GetRangedInteger(static_cast<unsigned>(nShapes)));
    // Catches a draw that returns the table size itself.
    return nShape < nShapes ? shapes[nShape] : nullptr;
}

struct TShapeThrow
{
    int nCount;
    float fScale;
    float fSpread;
};

TShapeThrow PlanShapeThrow(const CGameScene& scene, const CPowderGroup& group, const CPowderBall& first,
                           float k)
{
    TShapeThrow plan{};
    // Coins get no shape confetti. For others the count follows both the strength and the body's
    // pop size: strength 2 and size 1 give 600.
    plan.nCount = group.IsCoin() ? 0 : static_cast<int>(kShapeConfettiPerStrength * k * first.m_fPopSize);
    plan.fScale = first.m_fPopScale * kShapeScale;
    plan.fSpread = 0.0f;
    // A leftover keeps this plain scale whatever the strength and never gets the grand shape
    // below.
    if (first.m_bLeftover)
        return plan;
    // The only bomb of the scene goes out with a grand shape.
    if (scene.HasAtMostOneBomb() && plan.nCount > 0)
    {
        // With strength 2 and a pop size and scale of 1, the scale becomes 3 * 100 + 50 * 2 = 400
        // and the count 600 + 1200 + 1000 = 2800, or 3800 in the last round.
        plan.fSpread = kLoneBombSpread;
        plan.fScale = kLoneBombScaleFactor * plan.fScale + kLoneBombScalePerStrength * k;
        plan.nCount += kLoneBombExtraConfetti + static_cast<int>(kLoneBombConfettiPerStrength * k);
        if (scene.m_nCurrentRound == scene.m_Rounds.GetSize() - 1)
            plan.nCount += kLastRoundExtraConfetti;
    }
    else
    {
        // With the same figures the scale is 100 * 2 = 200 and the count stays at 600.
        plan.fScale *= k;
    }
    return plan;
}

D3DXVECTOR3 ShapeCentre(const CPowderGroup& group, const CPowderBall& first)
{
    // A pop position within 0.001 of the origin counts as not set; the shape then stands 200 above
    // the group's centre, so a centre of (50, 100) gives (50, 300, 0).
    const D3DXVECTOR3& p = first.m_vPopPos;
    if (p.x * p.x + p.y * p.y + p.z * p.z > kShortestPopPosSq)
        return p;
    return D3DXVECTOR3(group.m_vCentre.x, group.m_vCentre.y + kShapeRise, 0.0f);
}

void ThrowShapeConfetti(const CGameScene& scene, const CPowderGroup& group, const CPowderBall& first, float k)
{
    CConfettiShape* pShape = ShapeFor(first);
    const TShapeThrow plan = PlanShapeThrow(scene, group, first, k);
    // A shape without an outline has nothing to throw along, and a count of 0 nothing to throw.
    if (!pShape || !pShape->m_pEmitter || plan.nCount <= 0)
        return;
    pShape->m_Color = first.m_bLeftover ? kBlack : first.m_dwColor;
    const D3DXVECTOR3 vAt = ShapeCentre(group, first);
    D3DXMATRIX scale;
    D3DXMATRIX move;
    D3DXMatrixScaling(&scale, plan.fScale, plan.fScale, plan.fScale);
    D3DXMatrixTranslation(&move, vAt.x, vAt.y, vAt.z);
    // Scaling comes first in D3DX's row-vector order, so the position is not scaled along with the
    // outline.
    D3DXMatrixMultiply(&pShape->m_Transform, &scale, &move);
    CBaseEmitter& emitter = *pShape->m_pEmitter;
    // The shape stays in the game's table after this pop, so the spread is written even when it is
    // 0; a lone bomb's 5 would otherwise carry over to the next body.
    emitter.m_fPosSpread = plan.fSpread;
    emitter.m_fVelSpread = 0.0f;
    emitter.m_fSize = kShapeParticleSize;
    emitter.m_fSizeSpread = kShapeParticleSizeSpread;
    pShape->SetParticleLife(kShapeParticleLife, kShapeParticleLifeSpread);
    // The emission is given the group's centre, not the place where the outline stands.
    pShape->Emit(D3DXVECTOR3(group.m_vCentre.x, group.m_vCentre.y, 0.0f), plan.nCount, 0.0f);
}

void PlayPopSounds(CGameScene& scene, const CPowderGroup& group, const CPowderBall& first)
{
    if (group.IsCoin())
    {
        // Coins collected in the same frame share one sound: the first raises the flag and the
        // rest return here.
        if (scene.m_bCoinSoundThisFrame)
            return;
        scene.m_bCoinSoundThisFrame = 1;
        PlaySceneSound(kPickupSound, 1.0f, kPickupPitch + kPickupPitchSpread * DCR_GetRandomUnit());
        return;
    }
    if (first.m_nPopSound == kSilentPop)
        return;
    // The pitch varies from 0.9 to 1.6, and a big pop adds a second sound between 0.9 and 1.1.
    // Values other than 0 and 2 play this sound alone.
    PlaySceneSound(kPopSound, 1.0f, kPopPitch + kPopPitchSpread * DCR_GetRandomUnit());
    if (first.m_nPopSound == kBigPop)
        PlaySceneSound(kBigPopSound, 1.0f, kPopPitch + kBigPopPitchSpread * DCR_GetRandomUnit());
}

// Every group of the scene hears the bomb go off (a copy: hearing it may change the list).
void AnnounceExplosion(CGameScene& scene, CPowderBall& bomb)
{
    // The copy holds bare pointers, so no group may be freed while the blast is being announced.
    DynArray<CPowderGroup*> groups;
    for (CPowderGroup* pGroup : scene.m_Groups)
        groups.Add(pGroup);
    for (CPowderGroup* pGroup : groups)
        pGroup->OnExplosion(&bomb);
    if (scene.m_pHUD)
        scene.m_pHUD->ResetDisplayLevel();
}
} // namespace

void CPowderGroup::Pop()
{
    CGameScene* pScene = gGlobalPointerToScene;
    // The pop is the first powder ball's; a group without one has nothing to pop.
    if (!pScene || m_Powders.IsEmpty())
        return;
    CGameScene& scene = *pScene;
    CPowderBall& first = *m_Powders[0];
    if (m_nJellyType == JELLY_BOMB)
        AnnounceExplosion(scene, first);
    // Read before the birdy is reported, so the stunt cannot change the strength of the pop it
    // belongs to.
    const float k = PopStrength(scene, *this);
    if (!IsCoin())
        ReportBirdy(scene, *this, first);
    if (IsCoin())
        PopConfetti();
    else
        ThrowPopConfetti(scene, first, k);
    // Throws nothing for a coin, whose planned count is 0.
    ThrowShapeConfetti(scene, *this, first, k);
    PlayPopSounds(scene, *this, first);
    // Breaking up comes last because the effects above read the first powder ball and the group's
    // centre.
    if (IsCoin())
        Burst(1, 0, 0, 0);
    else
        BreakApart();
}

void CPowderGroup::PopConfetti()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || m_Powders.IsEmpty())
        return;
    CGameScene& scene = *pScene;
    const CPowderBall& first = *m_Powders[0];
    CBaseEmitter& emitter = scene.m_PopEmitter;
    // A combo display size of 2 gives 100 particles; the size is read before this pickup's own
    // points are added.
    const int n = static_cast<int>(scene.GetComboDisplaySize() * kPickupConfettiPerDisplaySize);
    const std::uint32_t dwColor = first.m_bLeftover ? kBlack : scene.GetPlayerColor(kSpecialColorIndex);
    for (int i = 0; i < n; ++i)
    {
        AimConfettiEmitter(emitter, kPickupConfettiSize);
        ThrowConfetti(emitter, first, dwColor, kConfettiSpeed, kConfettiLift);
    }
    // A controllable group gets the confetti but no points, and leaves the pop point alone.
    if (scene.IsControllableGroup(this))
        return;
    scene.m_vPopPoint = first.m_vCenter;
    if (CScoreCombo* pTracker = scene.GetStuntTracker())
        pTracker->m_vLastPopPosition = first.m_vCenter;
    scene.AddScore(kPickupPoints, true, &m_vCentre, kPickupScoreScale, kWhite);
}
