#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

void CPowderGroup::Release()
{
    // Releasing a group that holds nothing has nothing to give back.
    if (!HoldsAnything())
        return;
    StopVoices();
    ReturnFace();
    CGameScene* pScene = gGlobalPointerToScene;
    // Without a world (the scene's own teardown) the records go with their pools; only the lists
    // that point at them are forgotten.
    if (pScene && pScene->m_pPhysics)
    {
        while (!m_Balls.IsEmpty())
            RemoveBall(0);
        while (!m_Powders.IsEmpty())
        {
            CPowderBall* pPowder = m_Powders[0];
            pPowder->Release();
            m_Powders.Remove(pPowder);
            m_dwNumPowders = static_cast<std::uint32_t>(m_Powders.GetSize());
            pScene->RemovePowderBall(pPowder);
        }
    }
    ReleaseEmitter();
    ForgetMembers();
}

void CPowderGroup::StopVoices()
{
    if (m_pImpactVoice)
    {
        StopAndReleaseVoice(m_pImpactVoice);
        if (gGlobalPointerToScene && gGlobalPointerToScene->m_nImpactSounds > 0)
            --gGlobalPointerToScene->m_nImpactSounds;
    }
    StopAndReleaseVoice(m_pRollVoice);
    StopAndReleaseVoice(m_pActionSound);
    StopAndReleaseVoice(m_pVoice);
    StopAndReleaseVoice(m_pSlideVoice);
}

void CPowderGroup::ReturnFace()
{
    if (!m_pFace)
        return;
    CJellyFace* pFace = m_pFace;
    m_pFace = nullptr;
    if (gGlobalGameManager)
        gGlobalGameManager->FreeFace(pFace);
    else
        pFace->Clear();
}

void CPowderGroup::ReleaseEmitter()
{
    if (!m_pEmitter)
        return;
    if (gGlobalParticleSystem)
        gGlobalParticleSystem->RemoveEmitter(m_pEmitter);
    delete m_pEmitter;
    m_pEmitter = nullptr;
}

// The buffers stay for the record's next life in the pool.
void CPowderGroup::ForgetMembers()
{
    m_Balls.Resize(0);
    m_Powders.Resize(0);
    m_Springs.Resize(0);
    m_Elements.Resize(0);
    m_Attachments.Resize(0);
    m_AttachSprings.Resize(0);
    m_AttachElements.Resize(0);
    m_dwNumBalls = 0;
    m_dwNumSprings = 0;
    m_dwNumElements = 0;
    m_dwNumPowders = 0;
    m_dwNumNormalPowders = 0;
    m_dwNumSpecialPowders = 0;
    m_fMass = 0.0f;
}
