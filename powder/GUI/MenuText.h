#pragma once

// Free texts the concrete menus draw beside their lines (values, labels, countdowns) with one of the
// menu manager's shared text objects, placed on the 1280 x 720 reference screen or in normalised units.

#include "coreengine/Templates/String.h"
#include "platform/d3d9/D3D9Color.h"
#include "platform/d3dx9/D3DXVector.h"
#include "platform/win32/WinTypes.h"

#include <string>
#include <vector>

class CTextObject;

// Text flags: centred on the point; left-aligned and vertically centred.
inline constexpr DWORD kMenuTextCentred = 0x1400;
inline constexpr DWORD kMenuTextLeft = 0x1100;

// A pixel of the reference screen in normalised units (x -1..1 to the right, y -1..1 upwards).
D3DXVECTOR3 ReferencePoint(int px, int py);

// The size of the text the object drew last, in normalised units (2 across the 16:9 area each way),
// whether it was drawn straight to the screen (measured in screen pixels) or through its target.
// Texts placed after another, frames around a text and shrinking to a width all measure with it.
D3DXVECTOR2 DrawnMenuTextSize(const CTextObject& text);

// Draws the text at the normalised point; returns its width in normalised units.
float DrawMenuFreeText(CTextObject& text, const String& what, DWORD dwFlags, float fScale, D3DCOLOR dwColor,
                       const D3DXVECTOR3& vAt);
float DrawMenuFreeText(CTextObject& text, const char16_t* pszWhat, DWORD dwFlags, float fScale,
                       D3DCOLOR dwColor, const D3DXVECTOR3& vAt);

// Draws the text at the pixel of the reference screen; returns its width in reference pixels.
float DrawMenuTextAtPixel(CTextObject& text, const String& what, int px, int py, DWORD dwFlags, float fScale,
                          D3DCOLOR dwColor);

// Draws the text at (x, y) in normalised units, unstretched, with the flags, scale and colour given.
void DrawMenuTextAt(CTextObject& text, const String& value, float x, float y, DWORD dwFlags, float fScale,
                    D3DCOLOR dwColor);

// The GUI palette's colour at that alpha factor, faded with the menus (0 without a menu manager).
D3DCOLOR FadedMenuColor(int nColor, float fFactor);
// Alpha blending on for the texts a menu draws itself (source alpha over the frame).
void EnableMenuTextBlending();

// The localized string of that id, as the menus' texts hold it.
String LocalizedMenuText(int nId);

// One text as a menu drew it through the helpers above: what it said and where, how and in which colour.
struct TMenuTextRecord
{
    std::string text;
    // The shared text object that drew it.
    CTextObject* pObject = nullptr;
    // Normalised position of the text's anchor.
    float x = 0.0f;
    float y = 0.0f;
    DWORD dwFlags = 0;
    float fScale = 0.0f;
    D3DCOLOR dwColor = 0;
};

// While a list is given, every text the helpers above draw is appended to it (null stops): tests read
// a screen's texts off the null device this way. Main thread only.
void RecordMenuTextsInto(std::vector<TMenuTextRecord>* pRecords);
