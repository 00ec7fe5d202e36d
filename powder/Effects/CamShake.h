#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"

// One short wobble of the camera: a Hermite curve through a few random offsets in the xy-plane, with a
// zero key at each end, gaps that grow from key to key and an amplitude that decays. The camera sums
// its shakes every update and turns the change of the sum into a kick of its springs.
class CamShake
{
public:
    // Amplitude, nominal length in seconds, inner key count (two zero keys are added), and whether the
    // shake moves the look-at point as well as the eye.
    CamShake(float fAmplitude, float fDuration, int nCount, int bLookAt);
    // A shake without keys, finished from the start.
    CamShake() = default;

    // One game frame on; the current offset follows the curve. Finished once the last key is reached.
    void Update(float fFrameStep);
    bool IsFinished() const { return m_fElapsed >= m_fDuration; }

    float m_fElapsed = 0.0f;
    // Time of the last key (about half the nominal length).
    float m_fDuration = 0.0f;
    float m_fAmplitude = 0.0f;
    int m_nKeyCount = 0;
    int m_bLookAt = 0;
    D3DXVECTOR3 m_vOffset{0.0f, 0.0f, 0.0f};
    DynArray<float> m_KeyTimes;
    DynArray<D3DXVECTOR3> m_KeyOffsets;
    DynArray<D3DXVECTOR3> m_KeyTangents;

private:
    // The amplitude in a random direction of the xy-plane.
    D3DXVECTOR3 RandomOffset() const;
};

// A point the camera's attention step weighs into its look-at point.
struct CamAttention
{
    D3DXVECTOR3 vPoint{0.0f, 0.0f, 0.0f};
    float fWeight = 0.0f;
};
