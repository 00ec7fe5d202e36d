#pragma once

#include "coreengine/Graphics/BaseEffect.h"
#include "platform/d3d9/D3D9Structs.h"
#include "platform/d3dx9/D3DXMatrix.h"
#include "powder/Effects/QuadBounds.h"

#include <vector>

// Which particle draws go as point sprites. A square quad costs a software rasteriser's calling thread
// a run of its vertex pipeline per instance; a point sprite is one vertex of one plain draw. A slice's
// squares go as points when the effect has a point twin of the technique ("<name>_Points"), the
// device draws its largest square whole, and the view shows the squares as squares to within half a
// pixel (a view that turns or tilts them, or stretches one axis, keeps the quads).
class CParticlePointSprites
{
public:
    // Finds the point twins of the effect's techniques of square quads.
    void Init(CBaseEffect* pEffect);
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    bool IsEnabled() const { return m_bEnabled; }
    // The view of a pass: the effect's "PointScale" follows it.
    void BeginPass(CBaseEffect& effect, const D3DXMATRIX& viewProjection, const D3DVIEWPORT9& view,
                   float fMaxPointSize);
    // The point twin of the technique for squares of at most that size in that world box, or null when
    // they go as quads.
    D3DXHANDLE PointTechniqueFor(D3DXHANDLE technique, const TQuadBounds& box, float fLargestSize) const;

private:
    struct TTwin
    {
        D3DXHANDLE quads;
        D3DXHANDLE points;
    };
    std::vector<TTwin> m_Twins;
    bool m_bEnabled = true;
    D3DXMATRIX m_ViewProjection;
    D3DVIEWPORT9 m_View{};
    float m_fPointScale = 0.0f;
    float m_fMaxPointSize = 0.0f;
};

// Pixels across the square of a record of size 1 at w = 1: four times the pixels a world unit along x
// spans in the view.
float PointScaleOf(const D3DXMATRIX& viewProjection, const D3DVIEWPORT9& view);
// How far, in pixels, a point sprite of the squares in the box, of at most that size, can stray from
// the quad it stands for (its largest side first: {largest side, straying}); a negative side when
// some of the box is at or behind the eye.
struct TPointSpriteFit
{
    float fLargestSide;
    float fStray;
};
TPointSpriteFit PointSpriteFitOf(const D3DXMATRIX& viewProjection, const D3DVIEWPORT9& view,
                                 const TQuadBounds& box, float fLargestSize);
