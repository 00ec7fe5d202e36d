#pragma once

// Lines of wide text written down the screen with one font, for on-screen logs, labels and editor
// overlays: owners set the cursor and colour, bracket printing with Begin and End, and every printed
// line moves the cursor down by the line height per line of the text.

#include "platform/d3d9/D3D9Interfaces.h"

class CFontRenderer;

inline constexpr int kTextPrinterCapacity = 2048;

class CTextPrinter
{
public:
    // The font of the font list at the index (null when there is none: nothing is printed).
    CTextPrinter(int lineHeight, int fontIndex);

    // Begins the font with the identity transform.
    void Begin();
    // Draws the text at the cursor within 1280 x 720 pixels, blended, and moves the cursor down one
    // line height per line. Returns 0.
    int PrintLine(const char16_t* pText);
    // Formats (printf-style, UTF-8) into at most 2,047 characters and prints the line.
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void End();

    CFontRenderer* m_pFont = nullptr;
    int m_nX = 0;
    int m_nY = 0;
    int m_nLineHeight = 0;
    D3DCOLOR m_dwColor = 0;
};
