/*
 * Fastens two powder balls to each other with two springs and two area elements that were prepared
 * beforehand. Each record is registered with the physics and then entered both in the group's
 * joint-only lists and in its general lists, so code that removes one must clear both. The joint
 * itself is kept as one attachment entry that names all its parts.
 */
#include "powder/Bodies/PowderGroup.h"
#include "powder/Bodies/PowderJointGeometry.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"

namespace
{
// Marks a spring that joins two powder balls (besides the active bit every spring carries).
constexpr int kJointSpringBit = 2;

CBallSpring* RegisterJointSpring(CPowderPhysics& physics, CBallSpring* pSpring)
{
    pSpring->m_bActive |= kJointSpringBit;
    physics.AddSpring(pSpring);
    // MergeOnContact refuses a marked ball as the end of a further joint inside the same group.
    for (CBasicBall* pEnd : {pSpring->m_pBall0, pSpring->m_pBall1})
        pEnd->m_dwBallFlags |= kBallFlagAttachment;
    return pSpring;
}
} // namespace

void CPowderGroup::AddJoint(const TJointRecords& records, CPowderBall* pPowder0, CPowderBall* pPowder1)
{
    CPowderPhysics& physics = *gGlobalPointerToScene->m_pPhysics;
    CPowderAttachment joint;
    joint.m_pSpring0 = RegisterJointSpring(physics, records.pSpring0);
    joint.m_pSpring1 = RegisterJointSpring(physics, records.pSpring1);
    joint.m_pElement0 = records.pElement0;
    joint.m_pElement1 = records.pElement1;
    joint.m_pPowder0 = pPowder0;
    joint.m_pPowder1 = pPowder1;
    m_Attachments.Add(joint);
    for (CBallSpring* pSpring : {joint.m_pSpring0, joint.m_pSpring1})
    {
        m_AttachSprings.Add(pSpring);
        m_Springs.Add(pSpring);
    }
    for (CBallAreaElement* pElement : {joint.m_pElement0, joint.m_pElement1})
    {
        physics.AddAreaElement(pElement);
        m_AttachElements.Add(pElement);
        m_Elements.Add(pElement);
    }
    m_dwNumSprings = static_cast<std::uint32_t>(m_Springs.GetSize());
    m_dwNumElements = static_cast<std::uint32_t>(m_Elements.GetSize());
    PadBallList();
}
