#pragma once

#include <cstdint>
#include <string>

// The values of an event's "LevelInfo.XML" the round tools need. The catalogue reads the whole
// description for the game; the tools read only these, with the same defaults.
struct TLevelInfo
{
    std::string mapName;
    float fScale = 1.0f;
    float fSpeed = 1.0f;
    int nTargetType = 0;
    // As stored: a signed decimal in the file, read as its 32-bit pattern.
    std::uint32_t dwLevelCRC32 = 0;
};

// Reads the LevelInfo element of the file; false with the reason in `error` when the file is missing,
// damaged or has no LevelInfo element.
bool ReadLevelInfo(const std::string& path, TLevelInfo& info, std::string& error);
