/*
 * Connects the scene to the physics step and to recorded play. StepPhysics copies the scene's
 * setup into a settings record and runs the step with it, while OfferRecordedStunts, called from
 * CScenePhysicsHost::BeginStep, passes replayed stunts to the current round's targets.
 */
#include "powder/Clips/EventRecorder.h"
#include "powder/Physics/PhysicsStep.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameScene.h"

void CGameScene::StepPhysics(CPowderGroup* pGroup)
{
    TStepSettings settings;
    settings.fStepTime = m_fStepTime;
    settings.fGravity = m_Setup.fGravity;
    // Coin pickups are held at home by the springs of the bodies.
    settings.fHomeK = m_Setup.fPowderBaseK;
    settings.fHomeD = m_Setup.fPowderBaseD;
    settings.bContacts = m_bContactPasses != 0;
    m_pPhysicsStep->Run(settings, m_LineObjects, m_Balls, pGroup);
}

int CGameScene::CollideBalls(std::uint32_t nFirst, std::uint32_t nEnd, DynArray<CBasicBall*>* pBalls)
{
    if (!pBalls)
        return 0;
    m_pPhysicsStep->Pass().RunRange(*pBalls, nFirst, nEnd);
    return 1;
}

void CGameScene::OfferRecordedStunts()
{
    if (!IsClipPlayback())
        return;
    while (const CRecorderEvent* pEvent = m_pRecorder->NextStuntEventNow())
    {
        // Skips the event but keeps looping, so stunts due now are still taken from the recorder
        // when there is no round to receive them.
        if (!m_pCurrentRound)
            continue;
        const int nType = static_cast<int>(pEvent->GetWord(CRecorderEvent::kWordKey));
        const D3DXVECTOR2 vPosition(pEvent->GetFloat(CRecorderEvent::kWordValue0),
                                    pEvent->GetFloat(CRecorderEvent::kWordValue1));
        for (CRoundTarget& target : m_pCurrentRound->m_Targets)
        {
            // The first target that accepts the stunt uses it up; later targets do not see it.
            if (target.OnStunt(nType, vPosition))
                break;
        }
    }
}
