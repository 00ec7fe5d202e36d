/*
 * Prints text through a font renderer at a cursor that moves down after each call. Begin and End
 * bracket the font's drawing; Printf formats and widens its text for PrintLine, which sets the
 * blending, draws and advances the cursor. Without a font nothing is drawn, yet the cursor still
 * moves.
 */
#include "coreengine/Graphics/Text/TextPrinter.h"

#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Text/WideText.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace
{
constexpr LONG kPrintWidth = 1280;
constexpr LONG kPrintHeight = 720;
constexpr DWORD kPrintFlags = 256;

void SetTextBlendStates()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    CWGraphicsDevice* device = graphics ? graphics->GetDeviceWrapper() : nullptr;
    if (!device)
        return;
    // Source alpha weighs the text against what is behind it: at alpha 0.25 a pixel is a quarter
    // text colour and three quarters background.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}
} // namespace

CTextPrinter::CTextPrinter(int lineHeight, int fontIndex)
    : m_pFont(GetFontByIndex(fontIndex)), m_nLineHeight(lineHeight)
{
}

void CTextPrinter::Begin()
{
    if (!m_pFont)
        return;
    m_pFont->Begin();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_pFont->SetTransform(identity);
}

int CTextPrinter::PrintLine(const char16_t* pText)
{
    const std::size_t length = WideTextLength(pText);
    // One line plus one per line feed: two feeds at line height 20 move the cursor by 60. Null or
    // empty text still counts as one line.
    int lines = 1;
    for (std::size_t i = 0; i < length; ++i)
    {
        if (pText[i] == u'\n')
            ++lines;
    }
    const RECT rect{m_nX, m_nY, m_nX + kPrintWidth, m_nY + kPrintHeight};
    SetTextBlendStates();
    if (m_pFont && length > 0)
        m_pFont->DrawTextW(pText, static_cast<int>(length), &rect, kPrintFlags, m_dwColor);
    m_nY += lines * m_nLineHeight;
    return 0;
}

int CTextPrinter::Printf(const char* format, ...)
{
    // Formatted as UTF-8 first; a longer text is cut on a character boundary when it is widened.
    std::vector<char> narrow(kTextPrinterCapacity * 4);
    va_list args;
    va_start(args, format);
    std::vsnprintf(narrow.data(), narrow.size(), format, args);
    va_end(args);
    // Valid UTF-8 needs at most three bytes per UTF-16 unit, so this buffer fills up before the
    // 8,192 narrow bytes do.
    char16_t wide[kTextPrinterCapacity];
    Utf8ToWideText(wide, kTextPrinterCapacity, narrow.data());
    SetTextBlendStates();
    return PrintLine(wide);
}

void CTextPrinter::End()
{
    if (m_pFont)
        m_pFont->End();
}
