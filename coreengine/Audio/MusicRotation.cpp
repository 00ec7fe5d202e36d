#include "coreengine/Audio/MusicRotation.h"

namespace
{

constexpr int kSevenRing[7] = {6, 7, 4, 10, 2, 11, 3};
constexpr int kEightRing[8] = {9, 3, 8, 10, 11, 12, 5, 7};

bool UsesEightRing(int nKind)
{
    return nKind == 2 || nKind == 3;
}

// Steps the index along its ring once, and once more when it lands on the other ring's loop.
template <int N> int Advance(int& index, const int (&ring)[N], int otherLoop)
{
    index = (index + 1) % N;
    if (ring[index] == otherLoop)
        index = (index + 1) % N;
    return ring[index];
}

} // namespace

int CMusicRotation::Next(int nKind)
{
    if (UsesEightRing(nKind))
        return Advance(m_nEightIndex, kEightRing, kSevenRing[m_nSevenIndex]);
    return Advance(m_nSevenIndex, kSevenRing, kEightRing[m_nEightIndex]);
}

void CMusicRotation::Reset()
{
    m_nSevenIndex = 6;
    m_nEightIndex = 7;
}
