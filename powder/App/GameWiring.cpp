#include "powder/App/GameWiring.h"

#include "powder/App/GameClipLink.h"
#include "powder/App/GameGraphicsServices.h"
#include "powder/DigitFont.h"
#include "powder/Scoring/FloatingDigits.h"
#include "powder/Scoring/StuntLines.h"

CGameWiring::CGameWiring(CGameManager& manager) : m_TextServices(manager), m_Presentation(manager)
{
    InstallGameGraphicsServices();
    SetTextGameServices(&m_TextServices);
    InstallGameClipLink();
    m_pPreviousLines = SetStuntLines(&m_Lines);
    m_pPreviousPresentation = SetControllerPresentation(&m_Presentation);
}

CGameWiring::~CGameWiring()
{
    SetDigitFont(nullptr);
    SetControllerPresentation(m_pPreviousPresentation);
    SetStuntLines(m_pPreviousLines);
    RemoveGameClipLink();
    SetTextGameServices(nullptr);
    RemoveGameGraphicsServices();
}

void CGameWiring::SetDigitFont(DigitFont* pFont)
{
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
