#pragma once

#include "powder/Physics/PhysicsConstants.h"

#include <cfloat>

class CBasicBall;

// A damped spring between two balls. Records live in the physics world's spring pool; a pool reset
// leaves every record in the state below. The rest length the spring was made with is the world's to
// keep (CPowderPhysics::GetInitRestLength): nothing in a step reads it. The step solves springs from
// copies of K, D, the rest length and the balls made when the solver lists change: once a spring is
// registered, its rest length changes through CPowderPhysics::SetSpringRestLength, and its constants
// and balls stay as registered.
class alignas(32) CBallSpring
{
public:
    // The end that is not b (ball0 for anything but ball0).
    CBasicBall* OtherBall(const CBasicBall* b) const { return b == m_pBall0 ? m_pBall1 : m_pBall0; }

    float m_fK = 0.0f;
    float m_fD = 0.0f;
    float m_fRestLength = FLT_MAX;
    // The spring's place in the world's solver list, which also tells its colour (SolverColors.h); -1
    // while it is not registered. The place and the flags share one word, so that a record takes 32
    // bytes and never straddles two cache lines: the spring pass reads every record in every step.
    int m_nSolverIndex : kRecordPlaceBits = -1;
    // Active (1), and a joint spring (2).
    unsigned m_bActive : 32 - kRecordPlaceBits = 1;
    CBasicBall* m_pBall0 = nullptr;
    CBasicBall* m_pBall1 = nullptr;
};

static_assert(sizeof(CBallSpring) == 32, "a spring record fills half a cache line");
