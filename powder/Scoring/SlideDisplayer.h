#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Scoring/StuntDisplayer.h"

class CPowderGroup;

// The mark of a slide-like stunt (Slide, Sniper, Magnet): the group's recent path as a fading trail in
// the group's lightened colour.
class CSlideDisplayer final : public CBaseStuntDisplayer
{
public:
    // The group's trail without the points within fReach of its first point.
    CSlideDisplayer(const CPowderGroup& group, float fReach);

    void Render() override;
    void RenderGlow() override;

    // Fade factor at the current age.
    float GetAlpha() const;
    // Alpha byte of trail segment i (0 .. points - 2) at the current age.
    int GetSegmentAlpha(int i) const;

    DynArray<D3DXVECTOR3> m_Trail;
};
