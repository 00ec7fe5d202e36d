/*
 * Watches the player's group and opens a popup when the rule of its enforce kind is met or broken.
 * Each frame Update first waits for the enforcer's own popup to go, then ApplyRule picks the rule;
 * most rules pass a gate on the group's state and CanFire, and then let Wait count up to Fire.
 * m_bTriggered keeps a rule from firing twice and m_fDelay holds its count, until Reset clears
 * both for the next try.
 */
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"

#include "coreengine/XML/XMLWriter.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Overlays/TutorialQueries.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"
#include "powder/Overlays/Tutorials/TutorialDraw.h"
#include "powder/Overlays/Tutorials/TutorialFiring.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"

#include <cfloat>
#include <cmath>

namespace
{

constexpr int kSlideStunt = 1;
constexpr float kUnitsPerScale = 100.0f;
// Two radii per unit of scale: at scale 3 the "inside circle" rules reach 150 units, while kinds 2
// and 7 reach 300.
constexpr float kCircleUnitsPerScale = 50.0f;
constexpr float kSecondShotGlowSize = 0.000001f;
constexpr D3DCOLOR kLabelColour = 0xFFFFFF4Fu;
// Indexed by enforce kind up to and including kUnknownEnforceKind, so a new kind needs its label
// at the same position.
constexpr const char* kLabels[] = {"Force Air-Strike",
                                   "Force Ballistic",
                                   "Trigger on burst",
                                   "Trigger on slide\n(For Training)",
                                   "Trigger on slide\n(After SLAM)",
                                   "Trigger on slide\n(Before SLAM)",
                                   "Trigger on the first stunt\n(Of this training session)",
                                   "Trigger when 2nd-Shot Available",
                                   "Trigger on spikes stunt",
                                   "Skill Shot Moves",
                                   "Force NO Air-Strike",
                                   "Must Air-Strike\nInside Circle",
                                   "Show Air-Strike\nTraining Tip",
                                   "Must Burst\nInside Circle"};

// What a gate makes of the group's state: reset the rule, stop for this frame, or go on.
enum class EGate
{
    Reset,
    Stop,
    Pass
};

bool IsFreshOnGround(const CPowderGroup& group)
{
    return group.m_nState == GROUP_STATE_NORMAL && !group.m_bActed;
}

// Gate A: air-strike rules, watched from the launch on.
EGate GateA(const CPowderGroup& group)
{
    if (IsFreshOnGround(group))
        return EGate::Reset;
    // What passes is a group in the after-action state, or one in whatever state with m_bActed
    // set. A group that has left the normal state without acting waits here, its count kept.
    if (group.m_nState != GROUP_STATE_NORMAL && group.m_nState != GROUP_STATE_AFTER_ACTION && !group.m_bActed)
        return EGate::Stop;
    return EGate::Pass;
}

// Gate B: rules about the flight after the mid-air action.
EGate GateB(const CPowderGroup& group)
{
    if (IsFreshOnGround(group))
        return EGate::Reset;
    // Stricter than GateA: a group that has acted but is back in the normal state stops here
    // instead of passing.
    return group.m_nState == GROUP_STATE_AFTER_ACTION ? EGate::Pass : EGate::Stop;
}

bool IsSecondShotAvailable(const CGameScene& scene, CPowderGroup& group)
{
    const CPlayerController* pController = scene.FindControllerOfGroup(&group);
    return pController && pController->m_nSecondShotState == 1;
}

// The fired second-shot rule points at the group with an all but invisible glow and tells its
// controller the tip was given.
void MarkSecondShot(const CGameScene& scene, CPowderGroup& group)
{
    AttachFollowGlow(group, kSecondShotGlowSize);
    if (CPlayerController* pController = scene.FindControllerOfGroup(&group))
        pController->m_bSecondShotTip = 1;
}

bool IsSlideUnderWay(const CGameScene& scene, CPowderGroup& group)
{
    CScoreCombo* pTracker = scene.GetStuntTracker();
    // The stunt has to be found with this group's balls, so another group's slide does not count.
    return pTracker && pTracker->FindStuntWithBalls(kSlideStunt, group.m_Powders) != nullptr;
}

} // namespace

bool CTutorialEnforcer::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    if (!CTutorialElement::ReadAttributes(pAttributes, nCount, error))
        return false;
    CTutorialAttributes in(pAttributes, nCount, error);
    // A number past kLastEnforceKind or below 0 becomes kUnknownEnforceKind, which is no idle
    // value: ApplyRule sends it to the burst rule, where it takes the default branch.
    m_nEnforceKind = FoldKind(in.Int("EnforceType", 0), kLastEnforceKind, kUnknownEnforceKind);
    return in.Ok();
}

int CTutorialEnforcer::WriteAttributes(CXMLWriter& writer) const
{
    int bOk = writer.AddAttribute("Enforcer", "1");
    bOk &= WriteIntAttribute(writer, "EnforceType", m_nEnforceKind);
    bOk &= WriteTextAndPlacement(writer);
    return bOk;
}

// Only these five kinds can answer non-zero, and only from the moment they trigger until Reset.
// The other kinds answer 0 even after their popup has opened.
int CTutorialEnforcer::BlocksRoundEnd() const
{
    switch (m_nEnforceKind)
    {
    case 0:
    case 1:
    case 10:
    case 11:
    case kUnknownEnforceKind:
        return m_bTriggered;
    default:
        return 0;
    }
}

void CTutorialEnforcer::Render(float)
{
    if (!IsTargetEditorOn())
        return;
    // The -1 keeps a kind outside the table from being used as an index.
    const int nKind = m_nEnforceKind >= 0 && m_nEnforceKind <= kUnknownEnforceKind ? m_nEnforceKind : -1;
    PrintEditorLabel(m_vPos, nKind >= 0 ? kLabels[nKind] : "Error:Unknown type", kLabelColour);
}

void CTutorialEnforcer::Update()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    if (m_bActive)
    {
        // While a popup is up the rule rests, so its count does not run on behind it. Once the
        // popup has gone, the rule is looked at in the same frame.
        if (GetActiveBillboardSprite())
            return;
        m_bActive = 0;
    }
    CPowderGroup* pGroup = CurrentGroup(*pScene);
    if (!pGroup || !TutorialsWatchPlay(*pScene))
        return;
    ApplyRule(*pScene, *pGroup);
}

// m_bActive is left alone, because a popup may still be showing; Update clears it when that popup
// has gone.
void CTutorialEnforcer::Reset()
{
    m_bTriggered = 0;
    m_fDelay = 0.0f;
}

// The popup test looks at whichever popup is up, not just this enforcer's, so two enforcers do not
// open popups over each other.
bool CTutorialEnforcer::CanFire() const
{
    return !m_bTriggered && !GetActiveBillboardSprite();
}

// Counts only the frames in which a rule calls it, and returns true only in the frame that fires.
// With frames of 0.03 s and a wait of 0.2 s, six calls reach 0.18 and the seventh fires at 0.21. A
// lapse in the condition does not clear the count; it resumes where it stopped unless Reset came
// between.
bool CTutorialEnforcer::Wait(const CGameScene& scene, float fSeconds)
{
    m_fDelay += scene.m_fFrameTime;
    if (m_fDelay <= fSeconds)
        return false;
    Fire(scene);
    return true;
}

void CTutorialEnforcer::Fire(const CGameScene& scene)
{
    // The middle of the play area: edges at -100 and 300 give x = 100.
    const D3DXVECTOR2 vCentre(0.5f * (scene.m_fLeft + scene.m_fRight),
                              0.5f * (scene.m_fBottom + scene.m_fTop));
    OpenTutorialPopup(*this, kLinkedBubblePopup, kEnforcerPopup, "", vCentre);
    m_bActive = 1;
    m_bTriggered = 1;
}

float CTutorialEnforcer::DistanceTo(const CPowderGroup& group) const
{
    const D3DXVECTOR2 v = group.m_vCentre - m_vPos;
    return std::sqrt(v.x * v.x + v.y * v.y);
}

void CTutorialEnforcer::ApplyRule(CGameScene& scene, CPowderGroup& group)
{
    switch (m_nEnforceKind)
    {
    case 0:
    case 11:
    case 12:
        ApplyAirStrikeRule(scene, group);
        return;
    case 1:
    case 2:
    case 7:
    case kUnknownEnforceKind:
        ApplyBurstRule(scene, group);
        return;
    case 4:
    case 5:
        ApplySlideRule(scene, group);
        return;
    case 9:
        ApplySkillShotRule(scene);
        return;
    case 10:
        ApplyNoAirStrikeRule(scene, group);
        return;
    default:
        // Kinds 3, 6 and 8 fire from the stunt code.
        return;
    }
}

// Kind 0 fires when the group has acted without an air strike, kind 12 when there was one, and
// kind 11 when there was one outside the circle.
void CTutorialEnforcer::ApplyAirStrikeRule(CGameScene& scene, CPowderGroup& group)
{
    const EGate gate = GateA(group);
    if (gate == EGate::Reset)
    {
        Reset();
        return;
    }
    if (gate == EGate::Stop || !CanFire())
        return;
    const bool bStruck = group.m_bTalent9Used != 0;
    if (m_nEnforceKind == 0)
    {
        // A strike that comes during the wait stops the count, so the popup does not open.
        if (!bStruck)
            Wait(scene, 0.2f);
        return;
    }
    if (!bStruck)
        return;
    if (m_nEnforceKind == 12)
    {
        // Wait has just opened the popup, and the icon can be attached only while one is active.
        if (Wait(scene, 0.2f))
            AttachStuntIcon();
        return;
    }
    // Kind 11: an air strike inside the circle settles the rule for this flight.
    if (DistanceTo(group) <= m_fScale * kCircleUnitsPerScale)
    {
        m_bActive = 0;
        m_bTriggered = 0;
        // Adding frame times to -FLT_MAX leaves it unchanged, so Wait cannot fire again, even
        // outside the circle, until Reset puts the count back to 0.
        m_fDelay = -FLT_MAX;
        return;
    }
    if (Wait(scene, 0.1f))
    {
        if (CTutorialEnforcer* pTip = FindEnforcer(12))
            pTip->m_bTriggered = 1;
    }
}

void CTutorialEnforcer::ApplyBurstRule(CGameScene& scene, CPowderGroup& group)
{
    const EGate gate = GateB(group);
    if (gate == EGate::Reset)
    {
        Reset();
        return;
    }
    if (gate == EGate::Stop || !CanFire())
        return;
    const float fDistance = DistanceTo(group);
    switch (m_nEnforceKind)
    {
    case 1:
        // Counts while talent 11 stays unused after the action; using it within 0.2 s stops the
        // count.
        if (!group.m_bTalent11Used)
            Wait(scene, 0.2f);
        return;
    case 2:
        if (fDistance < m_fScale * kUnitsPerScale)
            Wait(scene, 0.05f);
        return;
    case 7:
        // Wait stands last so that time counts only while the group is near and the second shot is
        // available. It is true just once, so the group is marked once.
        if (fDistance < m_fScale * kUnitsPerScale && IsSecondShotAvailable(scene, group) && Wait(scene, 0.5f))
            MarkSecondShot(scene, group);
        return;
    default:
        // Reached only by kUnknownEnforceKind. At scale 2, being within 100 units settles the
        // flight in the same way as kind 11; otherwise the popup opens after 0.1 s outside.
        if (fDistance <= m_fScale * kCircleUnitsPerScale)
        {
            m_bActive = 0;
            m_bTriggered = 0;
            m_fDelay = -FLT_MAX;
            return;
        }
        Wait(scene, 0.1f);
        return;
    }
}

void CTutorialEnforcer::ApplySlideRule(CGameScene& scene, CPowderGroup& group)
{
    const bool bSliding = IsSlideUnderWay(scene, group);
    // No gate is used here, since a slide may be under way while the group still looks fresh.
    // Resetting then would wipe kind 5's count on each frame.
    if (IsFreshOnGround(group) && !bSliding)
    {
        Reset();
        return;
    }
    if (!bSliding || !CanFire())
        return;
    const bool bAfterAction = group.m_bActed != 0;
    // Kind 4 wants a slide after the action, kind 5 one before it. With m_bActed at 0, kind 4
    // compares false with true and is settled, while kind 5 compares false with false and goes on
    // to wait.
    if (bAfterAction != (m_nEnforceKind == 4))
    {
        // The wrong sort of slide settles the rule without a popup.
        m_fDelay = 0.0f;
        m_bTriggered = 1;
        return;
    }
    Wait(scene, 0.05f);
}

// Fires without a wait, and only while a tip bubble is active. The popup opens at the bubble
// linked to this enforcer, or at the active one when none is linked. Nothing in this rule calls
// Reset, so it does not re-arm itself.
void CTutorialEnforcer::ApplySkillShotRule(CGameScene& scene)
{
    CTipTalkBubble* pStarted = FindActiveTipTalkBubble();
    if (!scene.m_abHintShown[1] || !pStarted || !CanFire())
        return;
    const CTipTalkBubble* pLinked = FindTipTalkBubbleFor(this);
    if (CBillboardManager* pBillboards = GetBillboardManager())
        pBillboards->ShowBillboard(kLinkedBubblePopup, "", (pLinked ? pLinked : pStarted)->m_vPos);
    m_bActive = 1;
    m_bTriggered = 1;
}

// Fires when the player has made a move and the group is in the normal state without having acted.
// GateA would reset in exactly that state, so the move count tells a fresh round from a finished
// flight; a missing controller counts as no moves.
void CTutorialEnforcer::ApplyNoAirStrikeRule(CGameScene& scene, CPowderGroup& group)
{
    const CPlayerController* pController = FirstController(scene);
    const int nMoves = pController ? pController->m_nRoundMoves : 0;
    if (group.m_nState == GROUP_STATE_NORMAL && nMoves == 0)
    {
        Reset();
        return;
    }
    if (!CanFire() || group.m_nState != GROUP_STATE_NORMAL || group.m_bActed || nMoves == 0)
        return;
    Wait(scene, 0.2f);
}

void CTutorialEnforcer::AttachStuntIcon()
{
    CTempSpriteList* pSprites = CurrentSpriteList();
    CTempSprite* pPopup = GetActiveBillboardSprite();
    CTempSprite* pIcon = pSprites ? pSprites->FindKind(kSpriteKindStuntIcon) : nullptr;
    if (pPopup && pIcon)
        pPopup->SetAttachedObject(pIcon);
}
