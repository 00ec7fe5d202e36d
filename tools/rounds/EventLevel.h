#pragma once

#include "powder/Round/GameRound.h"
#include "powder/scenes/CollisionScene.h"
#include "tools/rounds/LevelInfoFile.h"

#include <memory>
#include <string>
#include <vector>

// An event loaded headless: the lines of its map in a level world whose groups come from the scene's
// pools (as spawned groups do), the scale, speed and game mode of its level description, and the
// rounds of its folder, loaded as the game loads them.
class CEventLevel
{
public:
    CEventLevel();
    CEventLevel(const CEventLevel&) = delete;
    CEventLevel& operator=(const CEventLevel&) = delete;

    // The event folder's "LevelInfo.XML" and rounds, on the map (when empty, "Data/Maps/" and the map
    // the level description names). False with every reason in `problems` when the description or a
    // file of the map does not load, or a round file is damaged ("<file> line <n>: <reason>").
    bool Load(const std::string& eventFolder, const std::string& mapPath, std::vector<std::string>& problems);

    CGameScene& Scene() { return m_World.Scene(); }
    CCollisionScene& World() { return m_World; }
    const TLevelInfo& Info() const { return m_Info; }
    // The folder as the round files are named from it (ending in a separator).
    const std::string& Folder() const { return m_Folder; }
    // The level CRC the rounds give, with the level's scale and speed.
    std::uint32_t ComputedLevelCRC();

private:
    CCollisionScene m_World;
    TLevelInfo m_Info;
    std::string m_Folder;
};

// The folder with a separator at its end.
std::string WithSeparator(const std::string& folder);
