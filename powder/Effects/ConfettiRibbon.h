#pragma once

#include "coreengine/Graphics/Render/RenderObject.h"
#include "platform/d3dx9/D3DXVector.h"

class CParticleSystem;

// A twisting paper streamer attached to one confetti piece: a strip of 30 cross-sections that follows
// the piece like a rope of 5-unit links, turns about the piece's direction of flight, lifts the piece
// a little, sags under its own weight and fades towards its tail. Made by an emission that asks for
// it (the piece then carries it as its owner) and kept in the scene's ribbon list; the scene updates
// every ribbon once per step while no confetti job runs and draws each one's mesh. All ribbons share
// "Ribbon.fx": the first loads it, the last to go releases it.
class CConfettiRibbon
{
public:
    static constexpr int kSections = 30;

    // For the piece at record nIndex of the system's confetti slice: every trail point at the piece,
    // normal and sides (1, 0, 0), the mesh a grid of 2 x 30 vertices with the shared effect and the
    // scene's drop height map.
    CConfettiRibbon(CParticleSystem& system, int nIndex);
    // Releases the shared effect when the scene's ribbon list is empty (the last ribbon goes).
    ~CConfettiRibbon();
    CConfettiRibbon(const CConfettiRibbon&) = delete;
    CConfettiRibbon& operator=(const CConfettiRibbon&) = delete;

    // One scene step; always 1. A piece at rest has no direction to turn about: the normal and the
    // piece stay as they are.
    int Update();
    // Draws the strip, in the scene's main pass or (bGlow) its glow pass.
    void Render(int bGlow);

    D3DXVECTOR3 m_vNormal{1.0f, 0.0f, 0.0f};
    // The piece's record index in the buffer; the particle system keeps it current.
    int m_nParticle = 0;
    D3DXVECTOR3 m_vTrail[kSections];
    D3DXVECTOR3 m_vSide[kSections];
    CRenderObject m_Mesh;

private:
    // Twist and lift: the normal turns about the direction of flight, the piece is lifted along it.
    void Steer(const D3DXVECTOR3& vVel, float fAge, float T);
    // Pulls the trail behind the head into 5-unit links, sags and relaxes it, and writes the strip.
    void BuildStrip(const D3DXVECTOR3& vAxis, const D3DXVECTOR3& vHeadward, std::uint32_t dwColor, float fAge,
                    float T);

    CParticleSystem& m_System;
};

// A ribbon for the piece, appended to the scene's ribbon list; null without a scene to hold it.
CConfettiRibbon* CreateConfettiRibbon(CParticleSystem& system, int nIndex);
// Takes the ribbon off the scene's ribbon list (the last entry takes its place), retires it as a
// particle owner and deletes it.
void ReleaseConfettiRibbon(CConfettiRibbon* pRibbon);
// Whether the scene holds any ribbon.
bool HasConfettiRibbons();
