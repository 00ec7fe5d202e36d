#include "powder/Round/GameRound.h"

#include "powder/Clips/EventRecorder.h"
#include "powder/NotBuiltYet.h"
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
    NOT_BUILT_YET("CGameRound::HasActiveTutorialElement");
    return 0;
}

void CGameRound::ShowMissedTargets()
{
    ShowMissedRoundTargets(m_Targets);
}

void CGameRound::CaptureScene()
{
    NOT_BUILT_YET("CGameRound::CaptureScene");
}

CPowderGroup* CGameRound::SpawnNextGroup()
{
    NOT_BUILT_YET("CGameRound::SpawnNextGroup");
    return nullptr;
}

void CGameRound::SpawnAllGroups()
{
    NOT_BUILT_YET("CGameRound::SpawnAllGroups");
}

void CGameRound::SpawnAllNow()
{
    NOT_BUILT_YET("CGameRound::SpawnAllNow");
}

CPowderGroup* CGameRound::SpawnInSlot(int)
{
    NOT_BUILT_YET("CGameRound::SpawnInSlot");
    return nullptr;
}

int CGameRound::HasGroupsToSpawn() const
{
    NOT_BUILT_YET("CGameRound::HasGroupsToSpawn");
    return 0;
}

void CGameRound::FailOpenTargets()
{
    NOT_BUILT_YET("CGameRound::FailOpenTargets");
}

void CGameRound::StartLinkedBubbles()
{
    NOT_BUILT_YET("CGameRound::StartLinkedBubbles");
}

void CGameRound::Start()
{
    NOT_BUILT_YET("CGameRound::Start");
}

void CGameRound::Update()
{
    NOT_BUILT_YET("CGameRound::Update");
}
