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

// A point of a triangle's plane, moving as the triangle's balls do, with their mean radius.
struct TElementPoint
{
    D3DXVECTOR2 vPos;
    D3DXVECTOR2 vVel;
    float fMeanRadius;
};

// The point ball 0 + w1 (ball 1 - ball 0) + w2 (ball 2 - ball 0): position and velocity alike. Weights
// outside the triangle (negative, or summing past 1) give a point beyond its edges.
TElementPoint ElementPointAt(const CBallAreaElement& element, float w1, float w2);
