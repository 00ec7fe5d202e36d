#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CPowderBall;
class CRenderObject;

// A rectangle in the level: its size along its two axes and its middle.
struct COrientedBoundingBox2D
{
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    D3DXVECTOR2 m_vAxisX;
    D3DXVECTOR2 m_vAxisY;
    D3DXVECTOR2 m_vCenter;
};

// A clip-on sprite of a soft body (a bomb's LED), as far as the powder balls call it so far; built
// with the visual effects. Records come from the clip-on pool; the calls are virtual so that tests
// can hand out records that note them.
class CJellyClipOn
{
public:
    CJellyClipOn() = default;
    virtual ~CJellyClipOn() = default;
    CJellyClipOn(const CJellyClipOn&) = delete;
    CJellyClipOn& operator=(const CJellyClipOn&) = delete;

    // Names the record and gives it its owner body; no video is shown.
    virtual void Init(const char* pszName, CPowderBall* pOwner);
    // Size and centre from the box, pinned to the owner's triangles under it; drawn with the given
    // render object (shared, never deleted here) or one of its own when it is null.
    virtual void Setup(const COrientedBoundingBox2D& box, CRenderObject* pSharedObject);
    virtual void Release();
    // Follows the owner: along the given direction, or along its own anchors when it is null.
    virtual void UpdatePlacement(const D3DXVECTOR2* pDirection);

    D3DXVECTOR2 m_vCenter;
    D3DXVECTOR2 m_vAxisX;
    D3DXVECTOR2 m_vAxisY;
    // The rectangle's size; its users may pulse it every frame.
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
};

// Where clip-on records come from. The visual effects install the pool of the game; without one
// (headless runs) no clip-on is handed out.
class IClipOnPool
{
public:
    virtual ~IClipOnPool() = default;
    // A free record, or null when none is left.
    virtual CJellyClipOn* Alloc() = 0;
    virtual void Free(CJellyClipOn* pClipOn) = 0;
};

// Installs the pool (null removes it); returns the previous one.
IClipOnPool* SetClipOnPool(IClipOnPool* pPool);
// A record from the pool; null without a pool or when it is exhausted.
CJellyClipOn* AllocClipOn();
// Gives a clip-on back to the clip-on pool.
void FreeClipOn(CJellyClipOn* pClipOn);
