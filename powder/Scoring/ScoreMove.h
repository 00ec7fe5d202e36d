#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CPowderBall;

// Stunt kinds and score-move kinds in one numbering.
enum enScoreMove
{
    SCORE_CLEAR_SCREEN = 0,
    SCORE_SLIDE = 1,
    SCORE_RAINY_DAY = 2,
    SCORE_SPLIT = 3,
    SCORE_SNIPER = 4,
    SCORE_AIR_STRIKE = 5,
    SCORE_MAGNET = 6,
    SCORE_BIRDY = 7,
    SCORE_HELPFUL_NUDGE = 8,
    SCORE_BALLISTIC = 9,
    // A stunt with no base points and no points.
    SCORE_SPECIAL_STUNT = 16,
    SCORE_MOVE_250_A = 20,
    SCORE_MOVE_250_B = 21,
    SCORE_MOVE_250_C = 22,
    SCORE_MOVE_50 = 23,
    // Pod pickups: 24 + the colour index (0..2) of the collected powder ball.
    SCORE_POD_PICKUP = 24,
    SCORE_MOVE_ZERO = 27,
    SCORE_NONE = 28
};

// A score move (a pod pickup and the like); also the head every stunt record begins with.
class CScoreMove
{
public:
    // Type 28 (none), count INT_MAX, everything else 0.
    CScoreMove();
    // A move of the type whose position is the powder ball's centre; points by type.
    CScoreMove(int nType, CPowderBall* pPowder, int nValue);

    int m_nMoveType;
    int m_nPoints = 0;
    // A pod pickup that absorbs repeats counts them from 1.
    int m_nCount;
    // Scene time of the event (a stunt's is refreshed on every merge and hit).
    float m_fTime = 0.0f;
    float m_fFirstTime = 0.0f;
    D3DXVECTOR2 m_vPosition;
    // Where the icon and the floating award appear (set when a stunt is performed).
    D3DXVECTOR2 m_vDisplayPosition;
    // First pop position, then the running midpoint of later pops.
    D3DXVECTOR2 m_vAnchor;
    CPowderBall* m_pPowder = nullptr;
    CPowderBall* m_pPowder2 = nullptr;
    // The scene's score just before a stunt's flat award.
    int m_nScoreAtPerform = 0;
};
