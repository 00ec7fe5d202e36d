/*
 * Lends out one shared debug text printer, built at the first request and bracketed by a begin and
 * an end call.
 */
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"

namespace
{
// The line height of the 16-pixel debug font.
constexpr int kTextPrinterLineHeight = 16;
} // namespace

CTextPrinter* CGameManager::BeginTextPrinter()
{
    if (!m_pTextPrinter)
    {
        // The font is read only once; a menu installed later does not change it.
        const int nFont = m_pGameMenu ? m_pGameMenu->GetTextPrinterFont() : 0;
        m_pTextPrinter = std::make_unique<CTextPrinter>(kTextPrinterLineHeight, nFont);
    }
    m_pTextPrinter->Begin();
    return m_pTextPrinter.get();
}

void CGameManager::EndTextPrinter(CTextPrinter* pPrinter)
{
    if (pPrinter)
        pPrinter->End();
}
