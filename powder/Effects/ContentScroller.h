#pragma once

// The wandering window of an LED screen onto its content picture: the window's corner glides along
// cubic Hermite segments between random points at an even speed along its path.

#include "platform/d3dx9/D3DXVector.h"

class CContentScroller
{
public:
    // Where its random numbers in (0, 1) come from: the engine's free generator unless a test sets it.
    using RandomSource = float (*)();

    int m_bInitialised = 0;
    float m_fMinSpeed = 0.1f;
    float m_fMaxSpeed = 0.2f;
    float m_fSegmentLength = 1.0f;
    float m_fProgress = 0.0f;
    D3DXVECTOR3 m_vStart{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vEnd{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vStartTangent{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vEndTangent{0.0f, 0.0f, 0.0f};
    float m_fStartSpeed = 0.0f;
    float m_fEndSpeed = 0.0f;
    float m_fSpeedScale = 0.1f;
    D3DXVECTOR3 m_vNext{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vAxisWeights{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 m_vCurrent{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vDirection{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vExtents{1.0f, 1.0f, 0.0f};
    RandomSource m_pfnRandom = nullptr;

    // Each axis: (2r - 1) x extent x axis weight.
    D3DXVECTOR3 RandomDirection() const;
    // A fresh start somewhere inside the extents, heading somewhere, with its first segment.
    void Reset();
    // The next segment from where the window is now: a new heading not too close to the last one.
    void NextSegment();
    // One fixed step (1/60 s) along the segment; the next segment begins when this one is done.
    void Advance();
    // The segment, the point and its heading through the debug drawing.
    void DrawPath() const;

private:
    float Random() const;
    // A candidate heading of unit length: in 3D when the extents have depth, else in the plane.
    D3DXVECTOR3 RandomHeading() const;
};
