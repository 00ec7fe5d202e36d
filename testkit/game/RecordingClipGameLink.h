#pragma once

#include "powder/Clips/ClipGameLink.h"

#include <vector>

// The game as a clip sees it, set by the test: place, data folder, level CRC and the player's flags.
// Notes every flag swap of a playback start, and takes the clip's flags as the player's then (as the
// game manager does). Installs itself while it lives.
class CRecordingClipGameLink final : public IClipGameLink
{
public:
    CRecordingClipGameLink() { m_pPrevious = SetClipGameLink(this); }
    ~CRecordingClipGameLink() override { SetClipGameLink(m_pPrevious); }
    CRecordingClipGameLink(const CRecordingClipGameLink&) = delete;
    CRecordingClipGameLink& operator=(const CRecordingClipGameLink&) = delete;

    TClipPlace GetPlace() const override { return place; }
    String GetDataFolder() const override { return dataFolder; }
    bool GetLevelCRC(std::uint32_t* pCRC) const override
    {
        *pCRC = dwLevelCRC;
        return bHasLevel;
    }
    TClipProfileFlags GetProfileFlags() const override { return flags; }
    void SwapInClipFlags(const TClipProfileFlags& clipFlags) override
    {
        keptForPlaybackEnd.push_back(flags);
        flags = clipFlags;
    }

    TClipPlace place;
    String dataFolder = "Data/";
    bool bHasLevel = false;
    std::uint32_t dwLevelCRC = 0;
    TClipProfileFlags flags;
    // The player's flags at each playback start, in order.
    std::vector<TClipProfileFlags> keptForPlaybackEnd;

private:
    IClipGameLink* m_pPrevious = nullptr;
};
