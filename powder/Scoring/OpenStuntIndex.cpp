#include "powder/Scoring/OpenStuntIndex.h"

#include "powder/Scoring/Stunt.h"

#include <algorithm>

namespace
{
void Append(const std::unordered_map<const CPowderBall*, std::vector<int>>& map, const CPowderBall* pKey,
            std::vector<int>& out)
{
    const auto found = map.find(pKey);
    if (found != map.end())
        out.insert(out.end(), found->second.begin(), found->second.end());
}

void Note(std::unordered_map<const CPowderBall*, std::vector<int>>& map, const CPowderBall* pKey, int nIndex)
{
    std::vector<int>& indices = map[pKey];
    if (indices.empty() || indices.back() != nIndex)
        indices.push_back(nIndex);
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
        Note(m_ByTarget, target.pPowder, nIndex);
    for (const CPowderBall* pActor : stunt.m_Actors)
        Note(m_ByActor, pActor, nIndex);
}

void COpenStuntIndex::MarkChanged(int nIndex)
{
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
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
