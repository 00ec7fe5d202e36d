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
    // Set on processors whose vendor is not "Intel", where level checksums once differed in bit 0.
    // The physics no longer depends on the processor, so it stays 0; the formats keep the flip.
    std::uint32_t NonIntelProcessor = 0;
    // The players' colours come from the colour-blind palette.
    std::uint32_t ColorBlind = 0;
    // Volumes in tenths (0..10).
    std::uint32_t SFXVolume = 10;
    std::uint32_t MusicVolume = 7;
};

extern CGameSettings gGameSettings;
