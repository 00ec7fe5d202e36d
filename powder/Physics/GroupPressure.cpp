#include "powder/Physics/GroupPressure.h"

void CGroupPressure::Refresh(int nGroups, bool bReset)
{
    if (nGroups == m_nGroups && m_Matrix.GetSize() == nGroups * nGroups)
    {
        if (bReset)
            ZeroLive();
        else
            HalveLive();
        return;
    }
    m_nGroups = nGroups;
    m_Matrix.Resize(nGroups * nGroups);
    for (float& fPressure : m_Matrix)
        fPressure = bReset ? 0.0f : fPressure * 0.5f;
    RebuildLive();
}

void CGroupPressure::Clear()
{
    m_nGroups = 0;
    m_Matrix.Resize(0);
    RebuildLive();
}

void CGroupPressure::Add(int nIndex, float fValue)
{
    // Every entry that is not zero is listed already: only an entry that was zero may need its mark,
    // and most adds go to pairs of groups that pressed each other in the steps before.
    float& fEntry = m_Matrix[nIndex];
    const bool bWasZero = fEntry == 0.0f;
    fEntry += fValue;
    if (bWasZero)
        MarkLive(nIndex);
}

void CGroupPressure::AddInRow(int nIndex, float fValue, std::vector<int>& newlyLive)
{
    float& fEntry = m_Matrix[nIndex];
    const bool bWasZero = fEntry == 0.0f;
    fEntry += fValue;
    // The marks are one byte per entry, so threads on other rows write other bytes; the marks always
    // cover the whole matrix (RebuildLive), so none is resized here.
    const std::size_t i = static_cast<std::size_t>(nIndex);
    if (bWasZero && !m_IsLive[i])
    {
        m_IsLive[i] = 1;
        newlyLive.push_back(nIndex);
    }
}

void CGroupPressure::JoinLive(const std::vector<int>& newlyLive)
{
    // The order of the list changes no entry: halving and zeroing treat each on its own.
    m_Live.insert(m_Live.end(), newlyLive.begin(), newlyLive.end());
}

void CGroupPressure::MarkLive(int nIndex)
{
    const std::size_t i = static_cast<std::size_t>(nIndex);
    if (i >= m_IsLive.size())
        m_IsLive.resize(i + 1, 0);
    if (m_IsLive[i])
        return;
    m_IsLive[i] = 1;
    m_Live.push_back(nIndex);
}

void CGroupPressure::HalveLive()
{
    const int nSize = m_Matrix.GetSize();
    std::size_t k = 0;
    while (k < m_Live.size())
    {
        const int nIndex = m_Live[k];
        if (nIndex < nSize)
        {
            float& fPressure = m_Matrix[nIndex];
            fPressure *= 0.5f;
            if (fPressure != 0.0f)
            {
                ++k;
                continue;
            }
        }
        m_IsLive[static_cast<std::size_t>(nIndex)] = 0;
        m_Live[k] = m_Live.back();
        m_Live.pop_back();
    }
}

void CGroupPressure::ZeroLive()
{
    // Every entry that is not zero is listed, so zeroing the listed ones zeroes the matrix.
    for (const int nIndex : m_Live)
    {
        if (nIndex < m_Matrix.GetSize())
            m_Matrix[nIndex] = 0.0f;
        m_IsLive[static_cast<std::size_t>(nIndex)] = 0;
    }
    m_Live.clear();
}

void CGroupPressure::RebuildLive()
{
    m_Live.clear();
    m_IsLive.assign(static_cast<std::size_t>(m_Matrix.GetSize()), 0);
    for (int i = 0; i < m_Matrix.GetSize(); ++i)
    {
        // Not "!= 0": a NaN entry stays NaN when halved and must stay in the list.
        if (!(m_Matrix[i] == 0.0f))
            MarkLive(i);
    }
}
