#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/LinkedList.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Physics/GridCellRange.h"
#include "powder/Physics/PhysicsConstants.h"

#include <cstdint>

class CBallAreaElement;
class CBallSpring;
class CLineObject;
class CPowderBall;
class IPhysicsHost;

// One point mass of a soft body. Records start on a cache line (so the step's fields below fill
// exactly the first two, whatever address the pool got) and begin with two 4-lane vectors,
// (x, y, vx, vy) and (fx, fy, mass, radius), which the solvers load as units.
// Records come from the physics world's ball pool; Init gives a record its start state.
class alignas(64) CBasicBall
{
public:
    CBasicBall();
    CBasicBall(const CBasicBall&) = delete;
    CBasicBall& operator=(const CBasicBall&) = delete;

    // Places the ball at rest; mass := max(35, density x pi x radius^2). Keeps both link lists' storage.
    void Init(float x, float y, float fRadius, float fDensity);

    // Ends a sticky binding and tells the host, which lowers the owning powder ball's bound-ball count.
    // A free ball is left alone, so a binding is never counted off twice.
    void Unstick(IPhysicsHost& host);
    bool IsStuck() const { return m_pStickyLine != nullptr; }
    // The point of the bound segment the ball is held to: m_fStickyParam of the way along it. False
    // for a free ball and for a segment its line no longer has.
    bool GetStickyAnchor(D3DXVECTOR2* pAnchor) const;

    // Link queries over this ball's spring and element lists.
    CBallSpring* FindSpringTo(const CBasicBall* pOther) const;
    CBallAreaElement* FindElementWith(const CBasicBall* pA, const CBasicBall* pB) const;
    // Neighbours along the body's outline: the ball that follows this one in the winding of the one
    // element a boundary spring belongs to, and the one that precedes it. Null when none.
    void FindWindingNeighbours(CBasicBall** ppNext, CBasicBall** ppPrev) const;
    void FindNextNeighbour(CBasicBall** ppNext) const;
    void FindPrevNeighbour(CBasicBall** ppPrev) const;

    // The fields a physics step reads and writes lie in the first two cache lines: the solvers, the
    // integration and the collision pass reach every ball in every step, and a ball's colder fields
    // (drawing, bookkeeping) would otherwise spread its step over a third line. The first line holds
    // all that the forces, the bodies' sums, the solvers and the collision pass read of a ball held by
    // nothing and away from the lines; only the integration (and contacts with lines) also reads the
    // second. A pile of 4000 balls fills the second-level cache, and each stage that reads a second line
    // of every ball pushes out others' lines that the next stage reads again.
    D3DXVECTOR2 m_vPos;
    D3DXVECTOR2 m_vVel;
    D3DXVECTOR2 m_vForce;
    float m_fMass = kMinBallMass;
    float m_fRadius = 1.0f;
    // Start of the collision sweep of the current step.
    D3DXVECTOR2 m_vPrevPos;
    CLineObject* m_pStickyLine = nullptr;
    CPowderBall* m_pPowder = nullptr;
    CLineObject* m_pRestLine = nullptr;
    float m_fInvMass = 1.0f / kMinBallMass;
    float m_fFriction = 1.0f;
    // (x, y, vx, vy) when the ball was last placed in the grid; only x and y are read.
    D3DXVECTOR4 m_vGridPos;
    // Position after the last contact in the resting line's own frame, (x, y, 0, 1).
    D3DXVECTOR4 m_vRestLocal{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t m_dwStickyIndex = 0;
    int m_nRestIndex = -1;
    float m_fStickyParam = 0.0f;
    float m_fStickyK = 0.0f;
    float m_fStickyTime = 0.0f;
    // kBallFlagAttachment, kBallFlagLoose.
    std::uint32_t m_dwBallFlags = 0;
    // Read by the step only when the ball moved far enough to be registered again.
    TCellRange m_GridRange;
    D3DXVECTOR2 m_vHomePos;
    D3DXVECTOR2 m_vTexCoord;
    D3DXVECTOR2 m_vTexCoord2;
    D3DXVECTOR2 m_vTexGradient{1.0f, 0.0f};
    TListNode<CBasicBall*>* m_pListNode = nullptr;
    std::uint32_t m_dwColor = 0;
    // The ball's number within the round it was loaded from or captured into (-1 when none), and a
    // scratch distance that the face fitting overwrites; the physics reads neither.
    int m_nRoundIndex = -1;
    float m_fScratchDistance = 0.0f;
    DynArray<CBallSpring*> m_Springs;
    DynArray<CBallAreaElement*> m_Elements;
};
