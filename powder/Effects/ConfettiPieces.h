#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <emmintrin.h>

class CRandomLanes;

// What a cannon's step holds the same for every piece it emits.
struct TConfettiBurst
{
    D3DXVECTOR3 vPosition;
    D3DXVECTOR3 vDirection;
    // The emitter's own velocity: pieces are strewn back along the path it covered.
    D3DXVECTOR3 vDrift;
    D3DXVECTOR3 vBaseAxis;
    float fSpeed;
    float fSpeedSpread;
    float fAxisSpread;
    // How far back along that path (times a draw) a piece may start, in seconds of its velocity.
    float fStrewTime;
};

inline constexpr int kConfettiLanes = 4;

// A burst's values spread over the four lanes once per step, not once per four pieces.
struct TConfettiBurstLanes
{
    explicit TConfettiBurstLanes(const TConfettiBurst& burst);

    __m128 aPosition[3];
    __m128 aDirection[3];
    __m128 aDrift[3];
    __m128 aBaseAxis[3];
    __m128 fSpeedFloor;
    __m128 fSpeedRange;
    __m128 fAxisSpread;
    __m128 fStrewTime;
};

// Four pieces, one a lane: a coordinate's four values side by side.
struct TConfettiPieces
{
    alignas(16) float aPoint[3][kConfettiLanes];
    alignas(16) float aVelocity[3][kConfettiLanes];
    alignas(16) float aAxis[3][kConfettiLanes];
    // The draw that whitens the burst's colour for the piece.
    alignas(16) float aShade[kConfettiLanes];

    D3DXVECTOR3 Point(int i) const { return {aPoint[0][i], aPoint[1][i], aPoint[2][i]}; }
    D3DXVECTOR3 Velocity(int i) const { return {aVelocity[0][i], aVelocity[1][i], aVelocity[2][i]}; }
    D3DXVECTOR3 Axis(int i) const { return {aAxis[0][i], aAxis[1][i], aAxis[2][i]}; }
};

// The next four pieces of a burst, from five draws of the lanes each: the shade; the speed, from
// (1 - spread) to 1 of the burst's along its direction; the start, up to the strew time back along the
// piece's velocity relative to the emitter; the spin axis, the base axis plus a random unit direction
// times the axis spread, made unit length (left as it is when that sum is zero).
void MakeConfettiPieces(const TConfettiBurstLanes& burst, CRandomLanes& lanes, TConfettiPieces& pieces);
