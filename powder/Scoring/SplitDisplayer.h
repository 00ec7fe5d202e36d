#pragma once

#include "platform/d3dx9/D3DXVector.h"
#include "powder/Scoring/StuntDisplayer.h"

// The mark of a split: a line along the split direction, as long as the split is wide, that grows in
// and shrinks out, with a cross bar of fixed length at each end.
class CSplitDisplayer final : public CBaseStuntDisplayer
{
public:
    CSplitDisplayer(const D3DXVECTOR2& vPosition, const D3DXVECTOR2& vDirection);

    void Update() override;
    void Render() override;
    void RenderGlow() override;

    // Fade factor 0..1 at the current age.
    float GetAlpha() const;

    D3DXVECTOR2 m_vPosition;
    D3DXVECTOR2 m_vDirection;
};
