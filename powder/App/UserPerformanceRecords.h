#pragma once

#include "coreengine/Templates/String.h"
#include "powder/App/UserLevelPerformance.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The star and trophy counts a stage or a theme keeps over its levels (RecountStars counts them).
class CUserStarCounts
{
public:
    void ClearStarCounts() { *this = CUserStarCounts(); }
    // Counts one level in: its stars, three possible, its won trophies (0..2) of `trophySlots`.
    void CountLevel(const CUserLevelPerformance& level, std::uint32_t trophySlots);
    std::uint32_t GetStarsEarned() const
    {
        return NumLevelsWith1Star + NumLevelsWith2Star + NumLevelsWith3Star;
    }
    std::uint32_t GetStarsPossible() const { return StarsPossible; }

    std::uint32_t NumLevelsWith1Star = 0;
    std::uint32_t NumLevelsWith2Star = 0;
    std::uint32_t NumLevelsWith3Star = 0;
    // 3 per level.
    std::uint32_t StarsPossible = 0;
    std::uint32_t TrophiesPossible = 0;
    std::uint32_t TrophiesWon = 0;
};

// The profile's record of one stage: its events' records, star and trophy counts and progress.
class CUserStagePerformance : public CUserStarCounts
{
public:
    // The stage's record in "savegame.dat" with its levels' records: the bytes written; the bytes
    // read, or 0 when the record does not fit in `available` bytes (nothing is then kept).
    std::size_t GetSavedSize() const;
    std::size_t Write(unsigned char* out) const;
    std::size_t Read(const unsigned char* in, std::size_t available);

    String m_strName;
    std::uint32_t ProgressPossible = 0;
    std::uint32_t ProgressEarned = 0;
    int Complete = 0;
    std::vector<std::unique_ptr<CUserLevelPerformance>> m_Levels;
};

// The profile's record of one theme: its stages' records and its star and trophy counts.
class CUserThemePerformance : public CUserStarCounts
{
public:
    // The theme's record in "savegame.dat" with its stages' records, as for a stage.
    std::size_t GetSavedSize() const;
    std::size_t Write(unsigned char* out) const;
    std::size_t Read(const unsigned char* in, std::size_t available);

    String m_strName;
    std::uint32_t Complete = 0;
    std::vector<std::unique_ptr<CUserStagePerformance>> m_Stages;
};

// A notice for the menus of what became available: its kind (0..11) and two indices, -1 when
// unused; a new one is {12, -1, -1}. Equal when all three are.
struct TUnlockEvent
{
    int nKind = 12;
    int nTheme = -1;
    int nStage = -1;

    bool operator==(const TUnlockEvent&) const = default;
};

// A record's name: the text with a leading "_" unless it has one, every space made "_".
void SetRecordName(String& name, const char* pszText);
