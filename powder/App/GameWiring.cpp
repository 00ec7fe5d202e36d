/*
 * Puts the wiring's own service objects into the game's global hooks and into the manager while it
 * lives, and takes them out again at its end. Hooks that hand back what they replaced have it kept
 * for the way back. The digit font comes and goes separately through SetDigitFont.
 */
#include "powder/App/GameWiring.h"

#include "powder/App/GameClipLink.h"
#include "powder/App/GameGraphicsServices.h"
#include "powder/App/GameManager.h"
#include "powder/DigitFont.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Scoring/FloatingDigits.h"
#include "powder/Scoring/StuntLines.h"

CGameWiring::CGameWiring(CGameManager& manager)
    : m_TextServices(manager), m_Presentation(manager), m_RoundServices(manager), m_ComboVideo(manager),
      m_Manager(manager)
{
    InstallGameGraphicsServices();
    SetTextGameServices(&m_TextServices);
    InstallGameClipLink();
    m_pPreviousLines = SetStuntLines(&m_Lines);
    m_pPreviousPresentation = SetControllerPresentation(&m_Presentation);
    m_pPreviousStuntSprites = SetStuntSprites(&m_StuntSprites);
    m_pPreviousTargetSprites = SetRoundTargetSprites(&m_TargetSprites);
    m_pPreviousControllerBillboard = SetControllerBillboard(&m_ControllerBillboard);
    m_pPreviousRoundServices = SetRoundServices(&m_RoundServices);
    m_pPreviousFlowServices = SetRoundFlowServices(&m_RoundServices);
    m_pPreviousComboVideo = manager.m_pComboVideo;
    manager.m_pComboVideo = &m_ComboVideo;
    m_pfnPreviousRise = DigitFont::GetSpriteRiseReader();
    DigitFont::SetSpriteRiseReader(&RiseOfTempSprite);
}

CGameWiring::~CGameWiring()
{
    // Undoes the constructor in reverse order, the digits first because they were installed last.
    SetDigitFont(nullptr);
    DigitFont::SetSpriteRiseReader(m_pfnPreviousRise);
    // Put back only while the manager still points at this wiring's player, so a player set later
    // by other code stays.
    if (m_Manager.m_pComboVideo == &m_ComboVideo)
        m_Manager.m_pComboVideo = m_pPreviousComboVideo;
    SetRoundFlowServices(m_pPreviousFlowServices);
    SetRoundServices(m_pPreviousRoundServices);
    SetControllerBillboard(m_pPreviousControllerBillboard);
    SetRoundTargetSprites(m_pPreviousTargetSprites);
    SetStuntSprites(m_pPreviousStuntSprites);
    SetControllerPresentation(m_pPreviousPresentation);
    SetStuntLines(m_pPreviousLines);
    RemoveGameClipLink();
    SetTextGameServices(nullptr);
    RemoveGameGraphicsServices();
}

void CGameWiring::SetDigitFont(DigitFont* pFont)
{
    // Only the first font saves what it replaces. With font A, then B, then null, the digits from
    // before A return; saving again at B would bring back A.
    if (pFont && !m_bDigitsInstalled)
    {
        m_pPreviousDigits = SetFloatingDigits(pFont);
        m_bDigitsInstalled = true;
    }
    else if (pFont)
    {
        SetFloatingDigits(pFont);
    }
    else if (m_bDigitsInstalled)
    {
        SetFloatingDigits(m_pPreviousDigits);
        m_bDigitsInstalled = false;
    }
}
