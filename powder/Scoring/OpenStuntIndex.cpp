/*
 * Finds the candidate stunts of a pop by binary search in two lists of body and stunt number. Each
 * rebuild runs Clear, then AddOpen, then Seal; Collect relies on the sorting done by Seal.
 */
#include "powder/Scoring/OpenStuntIndex.h"

#include "powder/Scoring/Stunt.h"

#include <algorithm>

namespace
{
using TEntry = std::pair<const CPowderBall*, int>;

void Append(const std::vector<TEntry>& entries, const CPowderBall* pKey, std::vector<int>& out)
{
    // Index -1 sorts before the stored indices, so the search lands on the body's first entry.
    auto it = std::lower_bound(entries.begin(), entries.end(), TEntry(pKey, -1));
    for (; it != entries.end() && it->first == pKey; ++it)
        out.push_back(it->second);
}
} // namespace

void COpenStuntIndex::Clear(int nStored)
{
    m_ByTarget.clear();
    m_ByActor.clear();
    m_Changed.clear();
    m_nIndexed = nStored;
}

void COpenStuntIndex::AddOpen(int nIndex, const CStunt& stunt)
{
    for (const TStuntTarget& target : stunt.m_Targets)
        m_ByTarget.emplace_back(target.pPowder, nIndex);
    for (const CPowderBall* pActor : stunt.m_Actors)
        m_ByActor.emplace_back(pActor, nIndex);
}

void COpenStuntIndex::Seal()
{
    std::sort(m_ByTarget.begin(), m_ByTarget.end());
    std::sort(m_ByActor.begin(), m_ByActor.end());
}

void COpenStuntIndex::MarkChanged(int nIndex)
{
    // Collect adds the stunts from m_nIndexed on anyway, so marking them is needless.
    if (nIndex < m_nIndexed)
        m_Changed.push_back(nIndex);
}

void COpenStuntIndex::Collect(const CPowderBall* pPowder, const CPowderBall* pHitter, int nStored,
                              std::vector<int>& out) const
{
    out.clear();
    Append(m_ByTarget, pPowder, out);
    if (pHitter)
        Append(m_ByActor, pHitter, out);
    out.insert(out.end(), m_Changed.begin(), m_Changed.end());
    for (int i = std::min(m_nIndexed, nStored); i < nStored; ++i)
        out.push_back(i);
    if (out.size() > 1)
    {
        // One stunt can arrive as target, actor and changed entry; sorting makes the repeats
        // neighbours for unique.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}
