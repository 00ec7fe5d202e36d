#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CBasicBall;
class CGameScene;
class CPowderBall;

// The records one shape builder adds to a body: balls, springs and area elements taken from the
// physics world's pools and registered at once, each also appended to the body's own lists. Until
// Keep is called, everything added through this object is given back when it goes out of scope, so a
// builder that meets an empty pool leaves the body, the world and the pools as they were.
class CPowderShapeRecords
{
public:
    // The body's lists as they stand now mark what a discard goes back to.
    CPowderShapeRecords(CPowderBall& body, CGameScene& scene);
    ~CPowderShapeRecords();
    CPowderShapeRecords(const CPowderShapeRecords&) = delete;
    CPowderShapeRecords& operator=(const CPowderShapeRecords&) = delete;

    // Room in the body's lists for this many more records (no records are taken).
    void Reserve(int nBalls, int nSprings, int nElements);

    // A ball of density 1 at rest position vPos moving with vVel, owned by the body, registered with
    // the world and the grid; null when the ball pool is empty.
    CBasicBall* AddBall(const D3DXVECTOR2& vPos, float fRadius, const D3DXVECTOR2& vVel);
    // A spring whose rest length is the balls' current distance, with the world's caps on K and D;
    // false when the spring pool is empty.
    bool AddSpring(CBasicBall* pBall0, CBasicBall* pBall1, float fK, float fD);
    // An element whose rest area is the current signed area of the three balls, D 0; false when the
    // element pool is empty.
    bool AddElement(CBasicBall* pBall0, CBasicBall* pBall1, CBasicBall* pBall2, float fK);

    // The records stay with the body; its ball count follows its list.
    void Keep();
    // Gives back everything added so far, newest first.
    void Discard();

private:
    CPowderBall& m_Body;
    CGameScene& m_Scene;
    int m_nFirstBall;
    int m_nFirstSpring;
    int m_nFirstElement;
    unsigned m_dwNumBallsBefore;
    bool m_bKept = false;
};
