#pragma once

#include <cfloat>

class CBasicBall;

// A damped spring between two balls. Records live in the physics world's spring pool; a pool reset
// leaves every record in the state below.
class CBallSpring
{
public:
    // The end that is not b (ball0 for anything but ball0).
    CBasicBall* OtherBall(const CBasicBall* b) const { return b == m_pBall0 ? m_pBall1 : m_pBall0; }

    float m_fK = 0.0f;
    float m_fD = 0.0f;
    float m_fRestLength = FLT_MAX;
    float m_fInitRestLength = FLT_MAX;
    CBasicBall* m_pBall0 = nullptr;
    CBasicBall* m_pBall1 = nullptr;
    int m_bActive = 1;
    // The spring's colour and place in the world's solver list (SolverColors.h); -1 while it is not
    // registered.
    int m_nColor = -1;
    int m_nSolverIndex = -1;
};
