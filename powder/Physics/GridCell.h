#pragma once

#include "powder/Physics/LineData.h"

#include <cstdint>
#include <memory>

class CBasicBall;
struct TCellSpill;

// One cell of the broad-phase grid: the segments and balls registered over it. The first 24 segments
// and 40 balls live in the cell itself; a crowded cell keeps the rest in a spill block of its own,
// so every entry is found by whoever reads the cell (collision, segment queries, particles) and no
// object ever drops out of the broad phase. Only entries below the counts may be read. Entries are indexed 0
// .. count - 1 across both parts; removal moves the cell's last entry into the gap.
// Cells start on a cache line, and the counts come first with the balls right after them: the collision
// pass reads both counts and the first balls of a cell for every ball, so a cell of up to six balls
// costs one line; the segments, which most cells of a pile have none of, come last.
class alignas(64) GridCell
{
public:
    static constexpr int kInlineSegments = 24;
    static constexpr int kInlineBalls = 40;

    GridCell();
    ~GridCell();
    GridCell(const GridCell&) = delete;
    GridCell& operator=(const GridCell&) = delete;

    int GetSegmentCount() const { return static_cast<int>(m_dwNumLines); }
    // Inline: the collision pass reads every entry of a cell for every ball in every step.
    const LineData& GetSegment(int i) const
    {
        return i < kInlineSegments ? m_Inline.aLines[i] : GetSpilledSegment(i);
    }
    int GetBallCount() const { return static_cast<int>(m_dwNumBalls); }
    CBasicBall* GetBall(int i) const { return i < kInlineBalls ? m_pBalls[i] : GetSpilledBall(i); }
    // The first min(count, kInlineBalls) balls, held in the cell itself.
    CBasicBall* const* GetInlineBalls() const { return m_pBalls; }
    // True once more entries arrived than the cell holds itself.
    bool HasSpill() const { return m_pSpill != nullptr; }
    int GetSpilledSegmentCount() const;
    int GetSpilledBallCount() const;

    void AddSegment(const LineData& segment);
    // Removes the first equal entry; false when there is none.
    bool RemoveSegment(const LineData& segment);
    void AddBall(CBasicBall* pBall);
    bool RemoveBall(const CBasicBall* pBall);

private:
    const LineData& GetSpilledSegment(int i) const;
    CBasicBall* GetSpilledBall(int i) const;
    LineData& SegmentAt(int i);
    CBasicBall*& BallAt(int i);
    TCellSpill& Spill();

    // The entries past the counts are never read, so the inline arrays are left as they come: a level's
    // grid holds tens of thousands of cells (megabytes), most of them never used.
    union TInlineLines
    {
        TInlineLines() {}
        LineData aLines[kInlineSegments];
    };
    std::uint32_t m_dwNumLines = 0;
    std::uint32_t m_dwNumBalls = 0;
    std::unique_ptr<TCellSpill> m_pSpill;
    CBasicBall* m_pBalls[kInlineBalls];
    // On a line of their own (the cell's size stays the same): the first four segments take one read.
    alignas(64) TInlineLines m_Inline;
};
