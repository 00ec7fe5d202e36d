#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CPowderBall;
class CPowderGroup;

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
};
