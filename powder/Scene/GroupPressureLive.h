#pragma once

#include "coreengine/Templates/DynArray.h"

#include <vector>

// The entries of the group-pressure matrix that are not zero. The matrix is halved every substep and
// holds n x n entries for n groups, but only groups that touch ever have pressure: halving just the
// live entries gives the same matrix at a small part of the cost (halving zero gives zero). Every
// add to the matrix goes through Add so that the list stays complete.
class CGroupPressureLive
{
public:
    // matrix[nIndex] += fValue.
    void Add(DynArray<float>& matrix, int nIndex, float fValue);
    // Halves every entry; entries that reach zero leave the list.
    void Halve(DynArray<float>& matrix);
    // Forgets the list and takes the non-zero entries of the matrix as it stands.
    void Rebuild(const DynArray<float>& matrix);
    int GetLiveCount() const { return static_cast<int>(m_Live.size()); }

private:
    void MarkLive(int nIndex);

    std::vector<int> m_Live;
    std::vector<unsigned char> m_IsLive;
};
