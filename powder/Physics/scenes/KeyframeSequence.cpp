/*
 * Plays a list of pivot keys as a 2D transform. An evaluation first places the requested time
 * within the sequence according to the play mode, then blends the two keys around it and builds
 * the matrix. It also refreshes the current time and the wrapped and stop flags, so those getters
 * describe the latest evaluation.
 */
#include "powder/Physics/scenes/KeyframeSequence.h"

#include "coreengine/math/FastTrig.h"
#include "platform/d3dx9/D3DXMatrix.h"

#include <cmath>
#include <utility>

CKeyframeSequence::CKeyframeSequence(std::vector<TPivotKey> keys, int nPlayMode)
    : m_Keys(std::move(keys)), m_nPlayMode(nPlayMode)
{
    // One default key keeps the list non-empty, which the calls to back() rely on. The keys are
    // not sorted here, so they must come in ascending time.
    if (m_Keys.empty())
        m_Keys.push_back(TPivotKey{});
}

float CKeyframeSequence::GetLastKeyTime() const
{
    return m_Keys.back().fTime;
}

bool CKeyframeSequence::AnimatesScale() const
{
    for (const TPivotKey& key : m_Keys)
    {
        if (key.fScale != 1.0f)
            return true;
    }
    return false;
}

void CKeyframeSequence::RemapKeyPositions(const D3DXVECTOR2& vOffset, const D3DXVECTOR2& vScale)
{
    // Flips y as it scales: with scale 1080 and offset 0, y 0.25 becomes 810. A second call would
    // remap the already remapped positions.
    for (TPivotKey& key : m_Keys)
        key.vPos = D3DXVECTOR2(key.vPos.x * vScale.x + vOffset.x, (1.0f - key.vPos.y) * vScale.y + vOffset.y);
}

float CKeyframeSequence::PlaceTime(float fTime, bool& bReachedEnd)
{
    const float fLast = GetLastKeyTime();
    m_bWrapped = false;
    // Written as a negated test so that NaN becomes 0 as well as negative times.
    if (!(fTime > 0.0f))
        fTime = 0.0f;
    if (m_nPlayMode == kPlayLoop)
    {
        if (fLast > 0.0f && fTime >= fLast)
        {
            // Takes off whole rounds: with the last key at 4, time 9 becomes 9 - 2 * 4 = 1. A last
            // key at 0 never gets here, which avoids a division by zero.
            fTime -= std::floor(fTime / fLast) * fLast;
            m_bWrapped = true;
        }
        bReachedEnd = m_bWrapped;
        return fTime;
    }
    bReachedEnd = fTime >= fLast;
    return bReachedEnd ? fLast : fTime;
}

TPivotKey CKeyframeSequence::Interpolate(float fTime) const
{
    std::size_t k = 0;
    // Stops at the last key not later than fTime; of several keys at one time, the last one
    // counts.
    while (k + 1 < m_Keys.size() && m_Keys[k + 1].fTime <= fTime)
        ++k;
    if (k + 1 >= m_Keys.size())
        return m_Keys.back();
    const TPivotKey& a = m_Keys[k];
    const TPivotKey& b = m_Keys[k + 1];
    const float fSpan = b.fTime - a.fTime;
    const float u = fSpan > 0.0f ? (fTime - a.fTime) / fSpan : 0.0f;
    TPivotKey key;
    key.fTime = fTime;
    key.vPos = a.vPos + (b.vPos - a.vPos) * u;
    key.fAngle = a.fAngle + (b.fAngle - a.fAngle) * u;
    key.fScale = a.fScale + (b.fScale - a.fScale) * u;
    return key;
}

bool CKeyframeSequence::Evaluate(float fTime, D3DXMATRIX* pTransform)
{
    bool bReachedEnd = false;
    m_fCurrentTime = PlaceTime(fTime, bReachedEnd);
    m_bPassedStop = m_fCurrentTime >= m_fStopTime;
    const TPivotKey key = Interpolate(m_fCurrentTime);
    // The scale is folded into the two rotation rows, so the translation in the fourth row stays
    // unscaled.
    const float c = FastCos(key.fAngle) * key.fScale;
    const float s = FastSin(key.fAngle) * key.fScale;
    *pTransform = D3DXMATRIX(c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, key.vPos.x,
                             key.vPos.y, 0.0f, 1.0f);
    return bReachedEnd;
}
