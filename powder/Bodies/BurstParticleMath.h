#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

class CBallAreaElement;

// Pieces shared by the bursts and blasts that throw a body's triangles as particles.

// The mean of the three vertex colours, channel by channel (integer division), opaque; with bDimmed
// each vertex colour is first taken to three quarters (bomb bodies burst darker).
std::uint32_t MeanElementColor(const CBallAreaElement& element, bool bDimmed);

// The vector, shortened to fMaxLength when it is longer.
D3DXVECTOR2 ShortenedTo(const D3DXVECTOR2& v, float fMaxLength);
