#pragma once

#include "platform/d3dx9/D3DXVector.h"

struct D3DXMATRIX;

// The pivot animation a collision line follows: key frames of a position, a rotation and optionally
// a scale, evaluated into a 4 x 4 transform (row vectors). The game's animation sequence implements it;
// the line deletes the sequence it was given.
class IAnimationSequence
{
public:
    virtual ~IAnimationSequence() = default;

    // Play modes.
    static constexpr int kPlayOnce = 0;
    static constexpr int kPlayLoop = 2;

    // Evaluates at an absolute time. Played once, the time is clamped to [0, last key time] and the
    // result is true at the end; looping, the time wraps and the result is true when it wrapped. The
    // resulting time is kept (GetCurrentTime).
    virtual bool Evaluate(float fTime, D3DXMATRIX* pTransform) = 0;
    virtual float GetCurrentTime() const = 0;
    virtual bool HasWrapped() const = 0;
    virtual bool HasPassedStopFrame() const = 0;
    virtual float GetLastKeyTime() const = 0;
    // True when the transform includes the keys' scale (segment lengths then change).
    virtual bool AnimatesScale() const = 0;
    virtual int GetPlayMode() const = 0;
    virtual void SetPlayMode(int nMode) = 0;
    // Maps key positions from layer coordinates (0..1, y down) to level units:
    // x' = x sx + ox, y' = (1 - y) sy + oy.
    virtual void RemapKeyPositions(const D3DXVECTOR2& vOffset, const D3DXVECTOR2& vScale) = 0;
};
