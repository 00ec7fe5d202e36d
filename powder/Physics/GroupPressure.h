#pragma once

#include "coreengine/Templates/DynArray.h"

#include <vector>

// How hard the balls of one group were pressed by the balls of another in recent substeps: for n groups
// an n x n matrix, entry [a x n + b] for the pressure group a took from group b. The ball pairs add to
// it in every substep and it halves at the start of the next.
//
// Only groups that touch ever have pressure, so the matrix keeps a list of its entries that are not zero
// and halves or zeroes just those: the same matrix at a small part of the cost. Every add goes through
// Add so that the list stays complete.
class CGroupPressure
{
public:
    // Sizes the matrix to nGroups x nGroups: every entry zeroed with bReset, else halved.
    void Refresh(int nGroups, bool bReset);
    // No groups, no entries.
    void Clear();
    // entry[nIndex] += fValue.
    void Add(int nIndex, float fValue);
    // The same, from one of several threads that add at once, each to rows no other adds to: an entry
    // that becomes live goes to the thread's own list, which JoinLive takes in once they are done.
    void AddInRow(int nIndex, float fValue, std::vector<int>& newlyLive);
    void JoinLive(const std::vector<int>& newlyLive);

    int GetGroupCount() const { return m_nGroups; }
    int GetSize() const { return m_Matrix.GetSize(); }
    float operator[](int nIndex) const { return m_Matrix[nIndex]; }
    float Get(int nRow, int nColumn) const { return m_Matrix[nRow * m_nGroups + nColumn]; }
    const float* begin() const { return m_Matrix.begin(); }
    const float* end() const { return m_Matrix.end(); }
    int GetLiveCount() const { return static_cast<int>(m_Live.size()); }

private:
    void MarkLive(int nIndex);
    void HalveLive();
    void ZeroLive();
    // Forgets the list and takes the entries of the matrix as it stands that are not zero.
    void RebuildLive();

    DynArray<float> m_Matrix;
    int m_nGroups = 0;
    std::vector<int> m_Live;
    std::vector<unsigned char> m_IsLive;
};
