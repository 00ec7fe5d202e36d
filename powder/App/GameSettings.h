#pragma once

#include <cstdint>

// The player's options as the application reads them so far; the profile adds the rest of the
// options and their file "Settings.XML". Until then every run starts with the file's defaults: a
// 1280 x 720 window without vertical sync, full detail.
class CGameSettings
{
public:
    std::uint32_t ResX = 1280;
    std::uint32_t ResY = 720;
    std::uint32_t FullScreen = 0;
    std::uint32_t Refresh = 60;
    std::uint32_t VSYNC = 0;
    // Rendering detail 0..2.
    std::uint32_t Detail = 2;
    // The players' colours come from the colour-blind palette.
    std::uint32_t ColorBlind = 0;
};

extern CGameSettings gGameSettings;
