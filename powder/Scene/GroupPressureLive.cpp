/*
 * Keeps a duplicate-free list of matrix indices to halve, with a flag per index that answers
 * membership without a search.
 */
#include "powder/Scene/GroupPressureLive.h"

void CGroupPressureLive::Add(DynArray<float>& matrix, int nIndex, float fValue)
{
    matrix[nIndex] += fValue;
    MarkLive(nIndex);
}

void CGroupPressureLive::MarkLive(int nIndex)
{
    const std::size_t i = static_cast<std::size_t>(nIndex);
    if (i >= m_IsLive.size())
        m_IsLive.resize(i + 1, 0);
    if (m_IsLive[i])
        return;
    m_IsLive[i] = 1;
    m_Live.push_back(nIndex);
}

void CGroupPressureLive::Halve(DynArray<float>& matrix)
{
    const int nSize = matrix.GetSize();
    std::size_t k = 0;
    while (k < m_Live.size())
    {
        const int nIndex = m_Live[k];
        // An index past the end of the matrix is dropped without touching the matrix.
        if (nIndex < nSize)
        {
            float& fPressure = matrix[nIndex];
            fPressure *= 0.5f;
            if (fPressure != 0.0f)
            {
                ++k;
                continue;
            }
        }
        m_IsLive[static_cast<std::size_t>(nIndex)] = 0;
        // The last index fills the gap and k stays put, so the moved entry is still halved: with
        // 3, 7, 9 listed and 7 reaching zero, 9 takes slot 1 and comes next.
        m_Live[k] = m_Live.back();
        m_Live.pop_back();
    }
}

void CGroupPressureLive::Rebuild(const DynArray<float>& matrix)
{
    m_Live.clear();
    m_IsLive.assign(static_cast<std::size_t>(matrix.GetSize()), 0);
    for (int i = 0; i < matrix.GetSize(); ++i)
    {
        // Not "!= 0": a NaN entry stays NaN when halved and must stay in the list.
        if (!(matrix[i] == 0.0f))
            MarkLive(i);
    }
}
