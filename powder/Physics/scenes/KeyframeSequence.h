#pragma once

#include "powder/Physics/AnimationSequence.h"

#include <cfloat>
#include <vector>

// One key of a pivot animation: where the pivot is (layer coordinates 0..1, y down, until the keys
// are remapped), how far it is turned (radians, counter-clockwise) and scaled.
struct TPivotKey
{
    float fTime = 0.0f;
    D3DXVECTOR2 vPos;
    float fAngle = 0.0f;
    float fScale = 1.0f;
};

// A small key-frame pivot animation for scenes built in code: linear between keys, turned with the
// engine's polynomial sine so every build computes the same transforms.
class CKeyframeSequence final : public IAnimationSequence
{
public:
    CKeyframeSequence(std::vector<TPivotKey> keys, int nPlayMode);

    // Evaluations at or past this time report a passed stop frame.
    void SetStopTime(float fTime) { m_fStopTime = fTime; }

    bool Evaluate(float fTime, D3DXMATRIX* pTransform) override;
    float GetCurrentTime() const override { return m_fCurrentTime; }
    bool HasWrapped() const override { return m_bWrapped; }
    bool HasPassedStopFrame() const override { return m_bPassedStop; }
    float GetLastKeyTime() const override;
    bool AnimatesScale() const override;
    int GetPlayMode() const override { return m_nPlayMode; }
    void SetPlayMode(int nMode) override { m_nPlayMode = nMode; }
    void RemapKeyPositions(const D3DXVECTOR2& vOffset, const D3DXVECTOR2& vScale) override;

private:
    float PlaceTime(float fTime, bool& bReachedEnd);
    TPivotKey Interpolate(float fTime) const;

    std::vector<TPivotKey> m_Keys;
    int m_nPlayMode;
    float m_fCurrentTime = 0.0f;
    float m_fStopTime = FLT_MAX;
    bool m_bWrapped = false;
    bool m_bPassedStop = false;
};
