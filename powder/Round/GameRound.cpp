#include "powder/Round/GameRound.h"

#include "powder/Clips/EventRecorder.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Scene/GameScene.h"

CGameRound::CGameRound() = default;

CGameRound::~CGameRound()
{
    HideTargetSprites();
    ClearLoadInfo();
    delete m_pCinematicClip;
    m_pCinematicClip = nullptr;
    delete m_pHowToClip;
    m_pHowToClip = nullptr;
    for (CTutorialElement*& pElement : m_TutorialElements)
    {
        // Only an element on the scene's shown list has a sprite to take off the screen; one that
        // was never shown (a round refused while it was read, a round never played) has nothing to
        // deactivate.
        const bool bShown =
            gGlobalPointerToScene && gGlobalPointerToScene->m_TutorialElements.Find(pElement) >= 0;
        if (bShown)
        {
            gGlobalPointerToScene->m_TutorialElements.Remove(pElement);
            pElement->Deactivate();
        }
        delete pElement;
        pElement = nullptr;
    }
    m_TutorialElements.RemoveAll();
}

int CGameRound::HideTargetSprites()
{
    for (CRoundTarget& target : m_Targets)
        target.HideSprite();
    return m_Targets.GetSize();
}

void CGameRound::ClearLoadInfo()
{
    m_Powders.RemoveAll();
    m_Groups.RemoveAll();
}

int CGameRound::HasActiveTutorialElement() const
{
    for (const CTutorialElement* pElement : m_TutorialElements)
    {
        if (pElement->m_nKind == kTutorialFlipBarrier && pElement->IsActive())
            return 1;
    }
    return 0;
}

void CGameRound::ShowMissedTargets()
{
    ShowMissedRoundTargets(m_Targets);
}

// A failed round's open targets are the ones the end of a round shows as missed.
void CGameRound::FailOpenTargets()
{
    ShowMissedRoundTargets(m_Targets);
}
