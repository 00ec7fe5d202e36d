#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXQuaternionFunctions.h"
#include "powder/Animation/AnimationSequence.h"

#include <algorithm>
#include <cmath>

namespace
{

// Times before the start, and a clock that is not a number, wait at the start.
float FromStart(float fTime)
{
    return fTime >= 0.0f ? fTime : 0.0f;
}

float ClampToDuration(float fTime, float fDuration, int& bWrapped)
{
    const float fCurrent = std::min(FromStart(fTime), fDuration);
    bWrapped = fCurrent == fDuration ? 1 : 0;
    return fCurrent;
}

// Whole periods come off at once, so a far-off time costs no more than a near one; fmod is exact and
// gives what subtracting the period once gives within the next period. A period without length is
// always at its end.
float WrapIntoPeriod(float fTime, float fPeriod, int& bWrapped)
{
    const float fFromStart = FromStart(fTime);
    if (!(fPeriod > 0.0f))
    {
        bWrapped = 1;
        return 0.0f;
    }
    if (fFromStart < fPeriod)
        return fFromStart;
    bWrapped = 1;
    return std::isinf(fFromStart) ? 0.0f : std::fmod(fFromStart, fPeriod);
}

float Mix(float a, float b, float t)
{
    return (1.0f - t) * a + t * b;
}

D3DXVECTOR3 Mix(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float t)
{
    return D3DXVECTOR3(Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t));
}

// How far `fTime` lies from key a to key b, held to [0, 1]: times outside the interval (before a
// first key later than 0) take the nearer key, and an interval without length its later key.
float IntervalFraction(const CKeyFrame& a, const CKeyFrame& b, float fTime)
{
    const float fSpan = b.m_fTime - a.m_fTime;
    if (!(fSpan > 0.0f))
        return 1.0f;
    const float t = (fTime - a.m_fTime) / fSpan;
    return t >= 0.0f ? std::min(t, 1.0f) : 0.0f;
}

CKeyFrame Interpolate(const CKeyFrame& a, const CKeyFrame& b, float t)
{
    CKeyFrame pose(Mix(a.m_vScale, b.m_vScale, t), Mix(a.m_vPosition, b.m_vPosition, t), a.m_qRotation);
    D3DXQuaternionSlerp(&pose.m_qRotation, &a.m_qRotation, &b.m_qRotation, t);
    return pose;
}

// Row vectors: scale first, then rotate, then translate.
void ComposeTransform(const CKeyFrame& pose, bool bWithScale, D3DXMATRIX* pTransform)
{
    D3DXMATRIX rotation;
    D3DXMATRIX translation;
    if (bWithScale)
        D3DXMatrixScaling(pTransform, pose.m_vScale.x, pose.m_vScale.y, pose.m_vScale.z);
    else
        D3DXMatrixIdentity(pTransform);
    D3DXMatrixRotationQuaternion(&rotation, &pose.m_qRotation);
    D3DXMatrixMultiply(pTransform, pTransform, &rotation);
    D3DXMatrixTranslation(&translation, pose.m_vPosition.x, pose.m_vPosition.y, pose.m_vPosition.z);
    D3DXMatrixMultiply(pTransform, pTransform, &translation);
}

} // namespace

bool CAnimationSequence::Evaluate(float fTime, D3DXMATRIX* pTransform)
{
    m_bWrapped = 0;
    m_bPassedStopFrame = 0;
    if (m_aKeyFrames.GetSize() < 2)
    {
        // Nothing to play between keys: the sequence is always at its end.
        m_fCurrentTime = 0.0f;
        m_nCurrentKey = 0;
        m_bWrapped = 1;
    }
    else
    {
        m_fCurrentTime = SettleTime(fTime);
        MoveCursor();
    }
    WriteTransform(pTransform);
    return m_bWrapped != 0;
}

float CAnimationSequence::SettleTime(float fTime)
{
    const float fDuration = GetLastKeyTime();
    switch (m_nAnimationMode)
    {
    case kPlayOnce:
        return ClampToDuration(fTime, fDuration, m_bWrapped);
    case kPlayPingPong:
    {
        const float fPeriod = 2.0f * fDuration;
        const float fCurrent = WrapIntoPeriod(fTime, fPeriod, m_bWrapped);
        return fCurrent >= fDuration ? fPeriod - fCurrent : fCurrent;
    }
    case kPlayLoop:
    {
        const float fCurrent = WrapIntoPeriod(fTime, fDuration, m_bWrapped);
        if (m_bWrapped)
            NoteStopKeysBeforeWrap(fTime >= 2.0f * fDuration ? 0.0f : m_fCurrentTime);
        return fCurrent;
    }
    default:
        return m_fCurrentTime;
    }
}

// A loop that wraps restarts its cursor from the first key; the stop keys between the previous time
// and the end were still passed on the way. The last key is the wrap itself, reported as wrapped.
void CAnimationSequence::NoteStopKeysBeforeWrap(float fPreviousTime)
{
    const int nLast = m_aKeyFrames.GetSize() - 1;
    for (int i = 1; i < nLast; ++i)
    {
        const CKeyFrame& key = m_aKeyFrames[i];
        if (key.m_nStopFrame != 0 && key.m_fTime > fPreviousTime)
            m_bPassedStopFrame = 1;
    }
}

// The cursor persists between calls, so a clock that advances steadily costs a step or two. Only
// stepping forward past a stop key raises the stop flag.
void CAnimationSequence::MoveCursor()
{
    const auto nLast = static_cast<std::uint32_t>(m_aKeyFrames.GetSize() - 1);
    m_nCurrentKey = std::min(m_nCurrentKey, nLast);
    while (m_nCurrentKey > 0 && m_aKeyFrames[static_cast<int>(m_nCurrentKey)].m_fTime > m_fCurrentTime)
        --m_nCurrentKey;
    while (m_nCurrentKey < nLast &&
           m_fCurrentTime > m_aKeyFrames[static_cast<int>(m_nCurrentKey + 1)].m_fTime)
    {
        ++m_nCurrentKey;
        if (m_aKeyFrames[static_cast<int>(m_nCurrentKey)].m_nStopFrame != 0)
            m_bPassedStopFrame = 1;
    }
}

void CAnimationSequence::WriteTransform(D3DXMATRIX* pTransform) const
{
    if (pTransform == nullptr)
        return;
    const int nCount = m_aKeyFrames.GetSize();
    if (nCount == 0)
    {
        D3DXMatrixIdentity(pTransform);
        return;
    }
    if (nCount == 1)
    {
        ComposeTransform(m_aKeyFrames[0], m_bAnimatedScale != 0, pTransform);
        return;
    }
    // Past the last key (a mode that keeps an outside time) the last interval still applies.
    const int nFirst = std::min(static_cast<int>(m_nCurrentKey), nCount - 2);
    const CKeyFrame& a = m_aKeyFrames[nFirst];
    const CKeyFrame& b = m_aKeyFrames[nFirst + 1];
    const CKeyFrame pose = Interpolate(a, b, IntervalFraction(a, b, m_fCurrentTime));
    ComposeTransform(pose, m_bAnimatedScale != 0, pTransform);
}
