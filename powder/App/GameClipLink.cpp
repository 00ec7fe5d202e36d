/*
 * Answers the clip code's questions from the global game manager and falls back to the headless
 * link when the manager has no data folder or level to give. The link puts itself in place when
 * built and restores its predecessor when destroyed, so links have to go in the reverse order of
 * their making. The free functions below manage the one program-wide link and the clip cued in the
 * manager.
 */
#include "powder/App/GameClipLink.h"

#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Player/ProfileTalents.h"

#include <memory>

namespace
{
std::unique_ptr<CGameClipLink> gpGameLink;

std::uint32_t IndexOf(int nIndex)
{
    // A negative index, such as -1, becomes 0 instead of wrapping to a huge unsigned number; 3
    // stays 3.
    return nIndex > 0 ? static_cast<std::uint32_t>(nIndex) : 0u;
}
} // namespace

CGameClipLink::CGameClipLink()
{
    m_pPrevious = SetClipGameLink(this);
}

CGameClipLink::~CGameClipLink()
{
    // This comes first because the profile code may still hold a pointer to m_ClipFlags, which
    // dies with this object.
    RestorePlayerFlags();
    SetClipGameLink(m_pPrevious);
}

TClipPlace CGameClipLink::GetPlace() const
{
    TClipPlace place;
    if (const CGameManager* pManager = gGlobalGameManager)
    {
        place.nTheme = IndexOf(pManager->m_nCurrentTheme);
        place.nStage = IndexOf(pManager->m_nCurrentStage);
        place.nEvent = IndexOf(pManager->m_nCurrentEvent);
    }
    return place;
}

String CGameClipLink::GetDataFolder() const
{
    if (gGlobalGameManager && !gGlobalGameManager->m_strDataFolder.IsEmpty())
        return gGlobalGameManager->m_strDataFolder;
    return GetHeadlessClipGameLink().GetDataFolder();
}

bool CGameClipLink::GetLevelCRC(std::uint32_t* pCRC) const
{
    const CGameLevelData* pLevel = gGlobalGameManager ? gGlobalGameManager->GetCurrentLevelData() : nullptr;
    if (!pLevel)
        return GetHeadlessClipGameLink().GetLevelCRC(pCRC);
    *pCRC = pLevel->m_dwLevelCRC32;
    return true;
}

TClipProfileFlags CGameClipLink::GetProfileFlags() const
{
    if (m_bClipFlagsIn)
        return m_ClipFlags;
    TClipProfileFlags flags;
    for (int i = 0; i < kClipStuntFlagCount; ++i)
        flags.aHasStunt[i] = static_cast<std::uint32_t>(ProfileHasStunt(i));
    for (int i = 0; i < kClipTalentFlagCount; ++i)
        flags.aHasTalent[i] = static_cast<std::uint32_t>(ProfileHasTalent(i));
    return flags;
}

void CGameClipLink::SwapInClipFlags(const TClipProfileFlags& clipFlags)
{
    // Only the first swap keeps the player's flags. On a second one GetProfileFlags would answer
    // with the clip's, and the player's would be lost.
    if (!m_bClipFlagsIn)
        m_PlayerFlags = GetProfileFlags();
    m_ClipFlags = clipFlags;
    m_bClipFlagsIn = true;
    SetClipProfileFlags(&m_ClipFlags);
}

void CGameClipLink::RestorePlayerFlags()
{
    if (!m_bClipFlagsIn)
        return;
    m_bClipFlagsIn = false;
    SetClipProfileFlags(nullptr);
}

void InstallGameClipLink()
{
    if (!gpGameLink)
        gpGameLink = std::make_unique<CGameClipLink>();
}

void RemoveGameClipLink()
{
    gpGameLink.reset();
}

int LoadGameClip(CGameManager& manager, CMemoryStream& stream)
{
    delete manager.m_pEventRecorder;
    manager.m_pEventRecorder = new CEventRecorder(1, 0);
    manager.m_pEventRecorder->Parse(stream);
    if (manager.m_pEventRecorder->GetEventCount() > 0)
        return 1;
    delete manager.m_pEventRecorder;
    manager.m_pEventRecorder = nullptr;
    return 0;
}

CEventRecorder* TakeCuedGameClip(CGameManager& manager)
{
    CEventRecorder* pClip = manager.m_pEventRecorder;
    // Cleared because the caller now owns the clip; otherwise the next LoadGameClip would delete
    // it.
    manager.m_pEventRecorder = nullptr;
    return pClip;
}
