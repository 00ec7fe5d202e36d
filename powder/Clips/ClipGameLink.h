#pragma once

#include "coreengine/Templates/String.h"
#include "powder/Clips/ClipFormat.h"

#include <cstdint>

// Where in the game play happens: the game manager's current theme, stage and event (0-based).
struct TClipPlace
{
    std::uint32_t nTheme = 0;
    std::uint32_t nStage = 0;
    std::uint32_t nEvent = 0;
};

// The player's stunt and talent flags (1 = available), as a clip keeps them.
struct TClipProfileFlags
{
    std::uint32_t aHasStunt[kClipStuntFlagCount] = {};
    std::uint32_t aHasTalent[kClipTalentFlagCount] = {};
};

// What a game clip needs of the game around the level world: the game manager's place and data
// folder, the current level's stored CRC, and the player's flags. The game manager installs its link
// when it starts. Without one (tools, tests, headless runs) the defaults below answer.
class IClipGameLink
{
public:
    virtual ~IClipGameLink() = default;

    virtual TClipPlace GetPlace() const = 0;
    // The game's data folder with '/' separators and a trailing '/'.
    virtual String GetDataFolder() const = 0;
    // The level information's stored level CRC; false when no level is current.
    virtual bool GetLevelCRC(std::uint32_t* pCRC) const = 0;
    virtual TClipProfileFlags GetProfileFlags() const = 0;
    // A playback starts: the player's flags are kept for its end (the clip-playback overlay gives them
    // back) and the clip's flags take their place.
    virtual void SwapInClipFlags(const TClipProfileFlags& clipFlags) = 0;
    // The player's own flags answer again (a live attempt starts); nothing when they already do.
    virtual void RestorePlayerFlags() {}
};

// Installs the link (null removes it); returns the previous one.
IClipGameLink* SetClipGameLink(IClipGameLink* pLink);
// The installed link, or the headless one: place 0, 0, 0; the engine's data folder ("Data/" without an
// engine); the scene's level CRC; every stunt available and the talents the profile query unlocks;
// flags are not swapped, as there is no game manager to hold them.
IClipGameLink& GetClipGameLink();
// The headless link alone (links of the game fall back to it where the game has no answer).
IClipGameLink& GetHeadlessClipGameLink();
