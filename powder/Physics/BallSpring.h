#pragma once

#include "powder/Physics/PhysicsConstants.h"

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
    // The spring's place in the world's solver list and its colour (SolverColors.h); -1 while it is not
    // registered.
    int m_nSolverIndex = -1;
    // The colour and the flags share one word, so that a record takes 40 bytes rather than 48: the
    // spring pass reads every record in every step, and a large world's records then crowd the rest of
    // the step out of the processor's cache.
    int m_nColor : kRecordColorBits = -1;
    // Active (1), and a joint spring (2).
    int m_bActive : 32 - kRecordColorBits = 1;
};

static_assert(sizeof(CBallSpring) <= 40, "a spring record fills at most 40 bytes");
