#pragma once

#include "coreengine/Templates/DynArray.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The colours of one solver list. The force passes add each record's force to its balls; when two
// threads add to one ball at once, or in an order that depends on the split, results stop being
// reproducible. So the records are coloured: no two records of one colour share a ball, and the list
// is kept sorted by colour, colour 0 first. A pass over the list in list order then gives every ball
// its forces colour by colour, and within a colour a ball receives at most one force, so the records of
// a colour may be solved in any order and on any number of threads with the same bits; colours run one
// after the other.
//
// A record gets the lowest colour that no record sharing a ball with it has (greedy colouring) when it
// is registered, and keeps it until it leaves the list. Taking records out never makes two records of a
// colour share a ball, so bodies that split, merge, burst or tear stay correctly coloured without a
// pass over the whole world. Records carry only their place in the list (m_nSolverIndex; -1 while
// unregistered): the colour is the one whose entries hold that place.
class CSolverColors
{
public:
    int GetColorCount() const { return static_cast<int>(m_Starts.size()) - 1; }
    // The records of colour c are the list entries [GetColorStart(c), GetColorEnd(c)).
    int GetColorStart(int c) const { return m_Starts[static_cast<std::size_t>(c)]; }
    int GetColorEnd(int c) const { return m_Starts[static_cast<std::size_t>(c) + 1]; }

    // The colour of list entry nIndex (-1 for a place outside the list).
    int ColorAt(int nIndex) const;
    // The colour of a record, from its place (-1 while unregistered).
    template <typename TRecord> int ColorOf(const TRecord& record) const
    {
        return ColorAt(record.m_nSolverIndex);
    }

    // The lowest colour that none of the registered records on the balls' lists has. Each ball's
    // list holds its records (a ball at several corners of one record lists it once per corner).
    template <typename TRecord, int N>
    int FirstFreeColor(const DynArray<TRecord*>* const (&ballLists)[N]) const;

    // Puts the record at the end of its colour's entries; later colours each move their first entry to
    // their end.
    template <typename TRecord> void Insert(DynArray<TRecord*>& list, TRecord* pRecord, int nColor);
    // Takes the entry out of the list: its colour's last entry fills the gap, and later colours each
    // move their last entry back into the gap that opens before them. Returns the record, untouched
    // but for its place (-1).
    template <typename TRecord> TRecord* Erase(DynArray<TRecord*>& list, int nIndex);
    // Forgets every colour (the list is emptied by its owner).
    void Clear() { m_Starts.assign(1, 0); }

private:
    template <typename TRecord> static void Place(DynArray<TRecord*>& list, int nIndex, TRecord* pRecord)
    {
        list[nIndex] = pRecord;
        pRecord->m_nSolverIndex = nIndex;
    }

    // m_Starts[c] is colour c's first entry; the last entry is the list's count.
    std::vector<int> m_Starts = std::vector<int>(1, 0);
};

inline int CSolverColors::ColorAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_Starts.back())
        return -1;
    // The last colour whose first entry is at or before the place.
    const auto it = std::upper_bound(m_Starts.begin() + 1, m_Starts.end(), nIndex);
    return static_cast<int>(it - (m_Starts.begin() + 1));
}

template <typename TRecord, int N>
int CSolverColors::FirstFreeColor(const DynArray<TRecord*>* const (&ballLists)[N]) const
{
    const int nColorCount = GetColorCount();
    // Colours beyond these words are never needed in practice (a ball's records would have to number
    // in the hundreds); past them the next new colour is free by construction.
    constexpr int kTrackedColors = 512;
    std::uint64_t adwUsed[kTrackedColors / 64] = {};
    for (const DynArray<TRecord*>* pList : ballLists)
    {
        if (!pList)
            continue;
        for (const TRecord* pOther : *pList)
        {
            const int c = ColorOf(*pOther);
            if (c >= 0 && c < kTrackedColors)
                adwUsed[c / 64] |= std::uint64_t{1} << (c % 64);
        }
    }
    for (int w = 0; w < kTrackedColors / 64; ++w)
    {
        if (~adwUsed[w] != 0)
        {
            const int c = w * 64 + __builtin_ctzll(~adwUsed[w]);
            return c < nColorCount + 1 ? c : nColorCount;
        }
    }
    return nColorCount;
}

template <typename TRecord> void CSolverColors::Insert(DynArray<TRecord*>& list, TRecord* pRecord, int nColor)
{
    while (GetColorCount() <= nColor)
        m_Starts.push_back(m_Starts.back());
    const int nCount = list.GetSize();
    list.Resize(nCount + 1);
    // The free entry walks down from the end of the list to the end of the record's colour.
    int nFree = nCount;
    for (int c = GetColorCount() - 1; c > nColor; --c)
    {
        const int nFirst = m_Starts[static_cast<std::size_t>(c)];
        if (nFirst != nFree)
            Place(list, nFree, list[nFirst]);
        nFree = nFirst;
        ++m_Starts[static_cast<std::size_t>(c)];
    }
    ++m_Starts.back();
    Place(list, nFree, pRecord);
}

template <typename TRecord> TRecord* CSolverColors::Erase(DynArray<TRecord*>& list, int nIndex)
{
    TRecord* pRecord = list[nIndex];
    const int nColor = ColorAt(nIndex);
    // The gap walks up from the record's place to the end of the list.
    int nGap = nIndex;
    for (int c = nColor; c < GetColorCount(); ++c)
    {
        const int nLast = m_Starts[static_cast<std::size_t>(c) + 1] - 1;
        if (nLast != nGap)
            Place(list, nGap, list[nLast]);
        nGap = nLast;
        if (c > nColor)
            --m_Starts[static_cast<std::size_t>(c)];
    }
    --m_Starts.back();
    list.Resize(list.GetSize() - 1);
    // Colours left empty at the top go.
    while (GetColorCount() > 0 && m_Starts[m_Starts.size() - 2] == m_Starts.back())
        m_Starts.pop_back();
    pRecord->m_nSolverIndex = -1;
    return pRecord;
}
