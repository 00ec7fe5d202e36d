#include "powder/Physics/GroupPressure.h"

void CGroupPressure::Refresh(int nGroups, bool bReset)
{
    if (nGroups == m_nGroups && m_Matrix.GetSize() == nGroups * nGroups)
    {
        if (bReset)
            ZeroLive();
        else
            HalveRows(0, nGroups);
        return;
    }
    m_nGroups = nGroups;
    m_Matrix.Resize(nGroups * nGroups);
    for (float& fPressure : m_Matrix)
        fPressure = bReset ? 0.0f : fPressure * 0.5f;
    RebuildLive();
}

void CGroupPressure::BeginAging(int nGroups)
{
    m_bAgedWhole = false;
    if (nGroups == m_nGroups && m_Matrix.GetSize() == nGroups * nGroups)
        return;
    Refresh(nGroups, false);
    m_bAgedWhole = true;
}

void CGroupPressure::AgeRows(int nFirst, int nEnd)
{
    if (!m_bAgedWhole)
        HalveRows(nFirst, nEnd);
}

void CGroupPressure::HalveRows(int nFirst, int nEnd)
{
    for (int nRow = nFirst < 0 ? 0 : nFirst; nRow < nEnd && nRow < m_nGroups; ++nRow)
        HalveRow(nRow);
}

void CGroupPressure::Clear()
{
    m_nGroups = 0;
    m_Matrix.Resize(0);
    RebuildLive();
}

void CGroupPressure::Add(int nIndex, float fValue)
{
    // Every entry that is not zero is listed already: only an entry that was zero may need listing, and
    // most adds go to pairs of groups that pressed each other in the steps before.
    float& fEntry = m_Matrix[nIndex];
    const bool bWasZero = fEntry == 0.0f;
    fEntry += fValue;
    const std::size_t i = static_cast<std::size_t>(nIndex);
    if (bWasZero && !m_IsLive[i])
    {
        m_IsLive[i] = 1;
        m_RowLive[static_cast<std::size_t>(nIndex / m_nGroups)].Push(nIndex);
    }
}

int CGroupPressure::GetLiveCount() const
{
    int nLive = 0;
    for (const TRowLive& row : m_RowLive)
        nLive += row.nCount;
    return nLive;
}

void CGroupPressure::TRowLive::Push(int nIndex)
{
    if (nCount < kInline)
        anInline[nCount] = nIndex;
    else
        more.push_back(nIndex);
    ++nCount;
}

void CGroupPressure::TRowLive::RemoveAt(int k)
{
    At(k) = At(nCount - 1);
    if (nCount > kInline)
        more.pop_back();
    --nCount;
}

void CGroupPressure::TRowLive::Clear()
{
    nCount = 0;
    more.clear();
}

void CGroupPressure::HalveRow(int nRow)
{
    TRowLive& live = m_RowLive[static_cast<std::size_t>(nRow)];
    int k = 0;
    while (k < live.nCount)
    {
        const int nIndex = live.At(k);
        float& fPressure = m_Matrix[nIndex];
        fPressure *= 0.5f;
        if (fPressure != 0.0f)
        {
            ++k;
            continue;
        }
        m_IsLive[static_cast<std::size_t>(nIndex)] = 0;
        live.RemoveAt(k);
    }
}

void CGroupPressure::ZeroLive()
{
    // Every entry that is not zero is listed, so zeroing the listed ones zeroes the matrix.
    for (TRowLive& live : m_RowLive)
    {
        for (int k = 0; k < live.nCount; ++k)
        {
            const int nIndex = live.At(k);
            m_Matrix[nIndex] = 0.0f;
            m_IsLive[static_cast<std::size_t>(nIndex)] = 0;
        }
        live.Clear();
    }
}

void CGroupPressure::RebuildLive()
{
    m_RowLive.assign(static_cast<std::size_t>(m_nGroups), {});
    m_IsLive.assign(static_cast<std::size_t>(m_Matrix.GetSize()), 0);
    for (int i = 0; i < m_Matrix.GetSize(); ++i)
    {
        // Not "!= 0": a NaN entry stays NaN when halved and must stay listed.
        if (!(m_Matrix[i] == 0.0f))
        {
            m_IsLive[static_cast<std::size_t>(i)] = 1;
            m_RowLive[static_cast<std::size_t>(i / m_nGroups)].Push(i);
        }
    }
}
