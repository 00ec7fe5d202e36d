#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

struct CConfettiWind;
struct TConfettiJobInput;
struct TParticle;

// One wind as the confetti run uses it.
struct TConfettiRunWind
{
    D3DXVECTOR3 vPos;
    D3DXVECTOR3 vDir;
    D3DXVECTOR3 vUnitDir;
    float fRadius = 0.0f;
    // 1 / radius; 0 for a wind without reach.
    float fInvRadius = 0.0f;
};

// What one run of the confetti update holds fixed for all its pieces.
struct TConfettiRun
{
    static constexpr int kMaxWinds = 4;

    // The step of the run: 1.5 scene steps (confetti age and die faster than the scene clock).
    float dt = 0.0f;
    // Cap of the flutter ramp: 1 - 0.45 x the camera blur amount.
    float K = 1.0f;
    // The common tumble axis.
    D3DXVECTOR3 N{1.0f, 0.0f, 0.0f};
    int nWinds = 0;
    TConfettiRunWind winds[kMaxWinds];
};

// The run for a job's input and its winds (the first four act).
TConfettiRun MakeConfettiRun(const TConfettiJobInput& input, const CConfettiWind* pWinds, int nWinds);

// Both runs advance the pieces [nFirst, nEnd) of a contiguous record array by one step and remove
// those whose life was already below 0 by moving the last piece before the end into their place (the
// moved piece is not simulated again in the run). They return the new end. A run whose step is below
// 1e-6 (the scene halted) changes nothing. Only position, velocity, axis, life and age change; the
// size, weight, flags, owner and colour of every piece stay bit for bit.
//
// On SIMD lanes, eight pieces at a time where the processor has AVX2 and four otherwise, each read
// as 16-byte rows; every width gives a piece the same bits.
std::uint32_t RunConfettiSimd(TParticle* pRecords, std::uint32_t nFirst, std::uint32_t nEnd,
                              const TConfettiRun& run);
// The same formulas one piece at a time in plain floats: the reference the SIMD run is held to.
std::uint32_t RunConfettiScalar(TParticle* pRecords, std::uint32_t nFirst, std::uint32_t nEnd,
                                const TConfettiRun& run);
// One piece of the scalar run; whether it is to be removed.
bool StepConfettiPiece(TParticle& p, const TConfettiRun& run);
