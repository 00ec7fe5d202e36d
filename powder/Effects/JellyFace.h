#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"

class CFaceProp;
class CFaceType;
class CJellyClipOn;
class CPowderBall;
class CPowderGroup;

// A prop the face wears: its kind, centre, unit x axis and size.
struct TFacePropPlacement
{
    const CFaceProp* pKind = nullptr;
    D3DXVECTOR2 vCenter = D3DXVECTOR2(0.0f, 0.0f);
    D3DXVECTOR2 vAxis = D3DXVECTOR2(1.0f, 0.0f);
    float fSize = 0.0f;
};

// A face placed on a soft body, as far as the level world and the groups call it so far; built with
// the visual effects. The calls a group makes are virtual so that tests can note them.
class CJellyFace
{
public:
    CJellyFace() = default;
    virtual ~CJellyFace() = default;
    CJellyFace(const CJellyFace&) = delete;
    CJellyFace& operator=(const CJellyFace&) = delete;

    // Detaches and frees the clip-ons and forgets the group.
    void Clear();
    void ForgetGazeTarget(CPowderGroup* pGroup);
    // Places the face on the group again (after the group changed shape).
    virtual void InitFromGroup(CPowderGroup* pGroup);
    // Places the face on the group from a stored placement: centre and direction, whose length is the
    // face's size.
    virtual void Load(CPowderGroup* pGroup, float fCenterX, float fCenterY, float fDirX, float fDirY);
    // Puts on prop [nProp] of the face type at the centre, with the x axis (its length the size).
    virtual void AddProp(int nProp, float fCenterX, float fCenterY, float fAxisX, float fAxisY);
    void OnLostDevice();
    void OnResetDevice();

    virtual void Smile();
    // Speaks the text in a bubble for the given seconds.
    virtual void Say(const char* pszText, float fSeconds);
    // Once per game update, after the group's contact analysis.
    virtual void Update();
    virtual void ReactToExplosion(CPowderBall* pBomb);

    // Unit direction the face looks along (the sticky rule reads it); none until the face is placed.
    D3DXVECTOR2 m_vDirection;
    D3DXVECTOR2 m_vCenter;
    float m_fSize = 0.0f;
    // The face's kind and the props it offers; not owned, null until the face is placed.
    const CFaceType* m_pType = nullptr;
    // The eyes' clip-on (the body draws a blob under it) and whether the face is shown at all.
    CJellyClipOn* m_pEyes = nullptr;
    int m_bShown = 1;
    DynArray<TFacePropPlacement> m_Props;
};
