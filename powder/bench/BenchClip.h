#pragma once

#include "powder/Clips/ClipGameLink.h"
#include "powder/Clips/EventRecorder.h"

#include <cstdint>

// Game clips as the game records them, for the clip benchmarks: a given number of minutes of play at
// 7,200 events and two snapshots of 1,000 balls a minute.
namespace benchclip
{

constexpr int kEventsPerMinute = 7200;
constexpr int kSnapshotsPerMinute = 2;
constexpr int kSnapshotBalls = 1000;
constexpr std::uint32_t kLevelCRC = 0x1E7E1C3Cu;

// The level a bench clip is read for; the rest as without a game manager.
class CBenchClipLink final : public IClipGameLink
{
public:
    TClipPlace GetPlace() const override { return {}; }
    String GetDataFolder() const override { return String("Data/"); }
    bool GetLevelCRC(std::uint32_t* pCRC) const override
    {
        *pCRC = kLevelCRC;
        return true;
    }
    TClipProfileFlags GetProfileFlags() const override { return {}; }
    void SwapInClipFlags(const TClipProfileFlags&) override {}
};

// Mostly aims, with launches, stunts, losses, entries and popups, and the snapshots among them.
void FillClip(CEventRecorder& recorder, int nMinutes);

} // namespace benchclip
