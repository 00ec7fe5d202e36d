#pragma once

#include "platform/d3dx9/D3DXQuaternion.h"
#include "platform/d3dx9/D3DXVector.h"

// One key of an animation sequence: the transform's scale, position and rotation at a time on the
// sequence's clock. A non-zero stop flag makes passing the key stop the animation's owner.
struct CKeyFrame
{
    CKeyFrame() = default;
    CKeyFrame(const D3DXVECTOR3& vScale, const D3DXVECTOR3& vPosition, const D3DXQUATERNION& qRotation)
        : m_vScale(vScale), m_vPosition(vPosition), m_qRotation(qRotation)
    {
    }

    int m_nStopFrame = 0;
    D3DXVECTOR3 m_vScale{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 m_vPosition;
    D3DXQUATERNION m_qRotation{0.0f, 0.0f, 0.0f, 1.0f};
    float m_fTime = 0.0f;
};
