#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

// The digit font's floating numbers (points won, shown where they were won). The digit font installs
// it; without one (headless runs) points count but nothing is shown.
class IFloatingDigits
{
public:
    virtual ~IFloatingDigits() = default;
    // A centred number rising with the velocity, glyph size fSize, for fLife seconds.
    virtual void Draw(const char* pszText, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVelocity, float fSize,
                      float fLife, std::uint32_t dwColor) = 0;
};

// Installs the digits (null removes them); returns the previous ones.
IFloatingDigits* SetFloatingDigits(IFloatingDigits* pDigits);
IFloatingDigits* GetFloatingDigits();
