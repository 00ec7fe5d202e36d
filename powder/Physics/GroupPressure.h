#pragma once

#include "coreengine/Templates/DynArray.h"

#include <vector>

// How hard the balls of one group were pressed by the balls of another in recent substeps: for n groups
// an n x n matrix, entry [a x n + b] for the pressure group a took from group b. The ball pairs add to
// it in every substep and it halves at the start of the next.
//
// Only groups that touch ever have pressure, so the matrix keeps, row by row, a list of its entries that
// are not zero and halves or zeroes just those: the same matrix at a small part of the cost. Every add
// goes through Add so that the lists stay complete. A row is only ever written by one thread at a time,
// so the rows can be aged and added to on several threads at once, each thread on rows of its own: a
// step on the pool ages each row on the thread that later adds that row's pressure, so neither the
// row's entries nor its list leave that thread's caches.
class CGroupPressure
{
public:
    // Sizes the matrix to nGroups x nGroups: every entry zeroed with bReset, else halved.
    void Refresh(int nGroups, bool bReset);
    // Refresh(nGroups, false) in parts: BeginAging on one thread, then AgeRows for ranges of rows that
    // cover [0, nGroups) once, on any threads at once, each range on one. A matrix of another size is
    // sized and halved whole by BeginAging, and the rows then have nothing left to do.
    void BeginAging(int nGroups);
    void AgeRows(int nFirst, int nEnd);
    // No groups, no entries.
    void Clear();
    // entry[nIndex] += fValue. Threads that add at once must add to different rows.
    void Add(int nIndex, float fValue);

    int GetGroupCount() const { return m_nGroups; }
    int GetSize() const { return m_Matrix.GetSize(); }
    float operator[](int nIndex) const { return m_Matrix[nIndex]; }
    float Get(int nRow, int nColumn) const { return m_Matrix[nRow * m_nGroups + nColumn]; }
    const float* begin() const { return m_Matrix.begin(); }
    const float* end() const { return m_Matrix.end(); }
    int GetLiveCount() const;

private:
    // Rows [nFirst, nEnd) of the matrix, whatever BeginAging did.
    void HalveRows(int nFirst, int nEnd);
    void HalveRow(int nRow);
    void ZeroLive();
    // Forgets the lists and takes the entries of the matrix as it stands that are not zero.
    void RebuildLive();

    // The places in the matrix of one row's entries that may not be zero. A group mostly presses a
    // handful of others: they lie in the row's own line, the rows one after the other, so that ageing
    // them walks memory in order; a crowded row's further places go to a list of their own. A line per
    // row also keeps the rows of two threads apart.
    struct alignas(64) TRowLive
    {
        static constexpr int kInline = 7;
        int nCount = 0;
        int anInline[kInline] = {};
        std::vector<int> more;

        int& At(int k) { return k < kInline ? anInline[k] : more[static_cast<std::size_t>(k - kInline)]; }
        void Push(int nIndex);
        // Moves the last place to place k.
        void RemoveAt(int k);
        void Clear();
    };

    DynArray<float> m_Matrix;
    int m_nGroups = 0;
    std::vector<TRowLive> m_RowLive;
    // Per entry, 1 while it is in its row's list (one byte each: threads on other rows write other bytes).
    std::vector<unsigned char> m_IsLive;
    // BeginAging sized the matrix and halved it whole.
    bool m_bAgedWhole = false;
};
