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
        if (gGlobalPointerToScene)
            gGlobalPointerToScene->m_TutorialElements.Remove(pElement);
        pElement->Deactivate();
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

int CGameRound::OnElementBegin(const char16_t*, int, const TXMLAttribute*, int)
{
    NOT_BUILT_YET("CGameRound::OnElementBegin");
    return -1;
}

int CGameRound::OnElementEnd(const char16_t*, int)
{
    NOT_BUILT_YET("CGameRound::OnElementEnd");
    return -1;
}

std::uint32_t CGameRound::CalculateCRC()
{
    NOT_BUILT_YET("CGameRound::CalculateCRC");
    return m_dwCurrentCRC;
}

void CGameRound::CountStats()
{
    NOT_BUILT_YET("CGameRound::CountStats");
}

int CGameRound::HasActiveTutorialElement() const
{
    NOT_BUILT_YET("CGameRound::HasActiveTutorialElement");
    return 0;
}

void CGameRound::ShowMissedTargets()
{
    NOT_BUILT_YET("CGameRound::ShowMissedTargets");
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

int LoadRoundFile(const String&, CGameRound** ppRound)
{
    *ppRound = nullptr;
    NOT_BUILT_YET("LoadRoundFile");
    return 0;
}

void LoadLevelRounds(const String&, int)
{
    NOT_BUILT_YET("LoadLevelRounds");
}

void SaveLevelRounds(const String&, int)
{
    NOT_BUILT_YET("SaveLevelRounds");
}

int SaveRoundFile(const String&, CGameRound*)
{
    NOT_BUILT_YET("SaveRoundFile");
    return 0;
}
