/*
 * Runs one step of a group: the measures are refreshed first, then the rules that act on state,
 * clocks and contacts. Contact flags are used during the step and cleared towards its end, so a
 * contact that lasts has to be reported again for the next step.
 */
#include "powder/Bodies/EntryFlightRules.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/GameScene.h"

void CPowderGroup::Update()
{
    UpdateMeasures();
    UpdateRules();
}

void CPowderGroup::UpdateMeasures()
{
    UpdateTrail();
    CountPowderKinds();
    UpdateCenterAndVelocityOfStep();
}

void CPowderGroup::UpdateRules()
{
    const float fClockRate = GetEntryFlightClockRate(*this, GetSceneGameMode());
    if (m_nState == GROUP_STATE_ENTRY_FLIGHT)
        m_fEntryClock += (gGlobalPointerToScene ? gGlobalPointerToScene->m_fStepTime : 0.0f) * fClockRate;
    else if (m_nState == GROUP_STATE_AFTER_ACTION)
        UpdateAfterAction();

    if (m_nActionMode != 0)
        UpdateActionReaction();
    UpdateSlide();

    // The contact flags of the collision pass live for one step; the line flag for one more.
    if (m_bSlideContact || m_bLineContact)
        m_bHasTouched = 1;
    // Copied before the clear below; the other way round, the previous-step flag would always read
    // 0.
    m_bLineContactPrev = m_bLineContact;
    m_bSlideContact = 0;
    m_bLineContact = 0;
    m_bGroupContact = 0;

    if (m_pEmitter && gGlobalParticleSystem)
        gGlobalParticleSystem->RunEmitter(*m_pEmitter);
}
