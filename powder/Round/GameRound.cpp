#include "powder/Round/GameRound.h"

#include "powder/Clips/EventRecorder.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <iterator>

CGameRound::CGameRound() = default;

CGameRound::~CGameRound()
{
    HideTargetSprites();
    ClearLoadInfo();
    delete m_pCinematicClip;
    m_pCinematicClip = nullptr;
    delete m_pHowToClip;
    m_pHowToClip = nullptr;
    ReleaseTutorialElements();
}

void CGameRound::ReleaseTutorialElements()
{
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

void CGameRound::CopyFrom(const CGameRound& other)
{
    if (&other == this)
        return;
    // The elements and clips belong to their round: this round lets go of its own and takes none of
    // the other's (the editor's clipboard, the one source of copies, never holds any), so no element
    // or clip ever has two owners.
    ReleaseTutorialElements();
    delete m_pHowToClip;
    m_pHowToClip = nullptr;
    delete m_pCinematicClip;
    m_pCinematicClip = nullptr;
    m_fTimeLimit = other.m_fTimeLimit;
    m_nRoundNumber = other.m_nRoundNumber;
    m_dwCurrentCRC = other.m_dwCurrentCRC;
    m_dwSavedCRC = other.m_dwSavedCRC;
    std::copy(std::begin(other.m_anSpawnSlots), std::end(other.m_anSpawnSlots), std::begin(m_anSpawnSlots));
    m_nSpawnIndex = other.m_nSpawnIndex;
    m_fLastEntryTime = other.m_fLastEntryTime;
    m_fEntryDelay = other.m_fEntryDelay;
    m_bManualEntry = other.m_bManualEntry;
    m_bEntriesRunning = other.m_bEntriesRunning;
    std::copy(std::begin(other.m_abStartConditions), std::end(other.m_abStartConditions),
              std::begin(m_abStartConditions));
    m_bStartCleared = other.m_bStartCleared;
    m_bEntrySkipsCoins = other.m_bEntrySkipsCoins;
    m_bLogicFlag = other.m_bLogicFlag;
    m_bComboPending = other.m_bComboPending;
    m_nStuntCount = other.m_nStuntCount;
    m_nLeftoverCount = other.m_nLeftoverCount;
    m_nMergeCount = other.m_nMergeCount;
    m_bSpawning = other.m_bSpawning;
    HideTargetSprites();
    m_Targets = other.m_Targets;
    std::copy(std::begin(other.m_anColorFlags), std::end(other.m_anColorFlags), std::begin(m_anColorFlags));
    ClearLoadInfo();
    // The records copy by value (PowderLoadInfo::Copy and GroupLoadInfo::Copy are plain copies).
    m_Powders = other.m_Powders;
    m_Groups = other.m_Groups;
    m_SpawnedBalls = other.m_SpawnedBalls;
    m_SpawnedPowders = other.m_SpawnedPowders;
    m_SpawnedGroups = other.m_SpawnedGroups;
    m_RespawnPoints = other.m_RespawnPoints;
    m_RespawnDistances = other.m_RespawnDistances;
    m_RespawnGroups = other.m_RespawnGroups;
    m_nStatBombs = other.m_nStatBombs;
    m_nStatBombGroups = other.m_nStatBombGroups;
    m_nStatDrobbleGroups = other.m_nStatDrobbleGroups;
    m_nStatCoinGroups = other.m_nStatCoinGroups;
    m_fStatLiquid = other.m_fStatLiquid;
    m_nNextSequenceId = other.m_nNextSequenceId;
    m_bStandsInForDamagedFile = 0;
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
