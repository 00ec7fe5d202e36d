#include "powder/Animation/AnimationSequence.h"

#include <algorithm>
#include <utility>

namespace
{

// Scales closer to 1 than this are authoring noise: applying them would only make rigid lines
// breathe and cost the segment-length refresh.
constexpr float kScaleNoise = 0.02f;

} // namespace

float CAnimationSequence::GetLastKeyTime() const
{
    const int nCount = m_aKeyFrames.GetSize();
    return nCount > 0 ? m_aKeyFrames[nCount - 1].m_fTime : 0.0f;
}

CKeyFrame* CAnimationSequence::GetKey(int nIndex)
{
    return nIndex >= 0 && nIndex < m_aKeyFrames.GetSize() ? &m_aKeyFrames[nIndex] : nullptr;
}

const CKeyFrame* CAnimationSequence::GetKey(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_aKeyFrames.GetSize() ? &m_aKeyFrames[nIndex] : nullptr;
}

void CAnimationSequence::RemapKeyPositions(const D3DXVECTOR2& vOffset, const D3DXVECTOR2& vScale)
{
    for (CKeyFrame& key : m_aKeyFrames)
    {
        key.m_vPosition.x = key.m_vPosition.x * vScale.x + vOffset.x;
        key.m_vPosition.y = (1.0f - key.m_vPosition.y) * vScale.y + vOffset.y;
    }
}

void CAnimationSequence::SetKeys(DynArray<CKeyFrame> keys)
{
    m_aKeyFrames = std::move(keys);
    m_nCurrentKey = 0;
    UpdateAnimatedScale();
}

// The flag describes the keys held now: keys that replaced scaled ones do not inherit scaling.
void CAnimationSequence::UpdateAnimatedScale()
{
    float fLargest = 1.0f;
    float fSmallest = 1.0f;
    for (const CKeyFrame& key : m_aKeyFrames)
    {
        fLargest = std::max({fLargest, key.m_vScale.x, key.m_vScale.y, key.m_vScale.z});
        fSmallest = std::min({fSmallest, key.m_vScale.x, key.m_vScale.y, key.m_vScale.z});
    }
    m_bAnimatedScale = fLargest - fSmallest > kScaleNoise ? 1 : 0;
}
