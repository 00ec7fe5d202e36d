#pragma once

#include "coreengine/Templates/String.h"
#include "coreengine/XML/SAXCallback.h"

#include <cstddef>
#include <cstdint>

// The player's options and their file "Settings.XML" in the player's folder.
//
// The global starts with plain defaults (a 1280 x 720 window without vertical sync, full detail) and
// reads nothing on its own: the program calls StartUp once the platform is up, which derives the
// first-run defaults from the desktop, reads the file and holds every value to its range. Tests and
// tools that never call it run on the plain defaults.
class CGameSettings : public ISAXCallback
{
public:
    std::uint32_t ResX = 1280;
    std::uint32_t ResY = 720;
    std::uint32_t FullScreen = 0;
    std::uint32_t Refresh = 60;
    // Volumes in tenths (0..10).
    std::uint32_t SFXVolume = 10;
    std::uint32_t MusicVolume = 7;
    // The players' colours come from the colour-blind palette.
    std::uint32_t ColorBlind = 0;
    // Pad rumble; kept for the file, as no rumble is built yet.
    std::uint32_t Vibration = 1;
    // The leaderboards screen's last board, -1 before the first visit.
    std::int32_t LastLBID = -1;
    // Set on processors whose vendor is not "Intel", where level checksums once differed in bit 0.
    // The physics no longer depends on the processor, so it stays 0; the formats keep the flip.
    std::uint32_t NonIntelProcessor = 0;
    // Rendering detail 0..2.
    std::uint32_t Detail = 2;
    std::uint32_t VSYNC = 0;
    // Factor on the pointer's movement while aiming.
    float MouseSpeed = 1.0f;
    // Where Save writes and Reload reads; empty until StartUp names the player's file.
    String SettingsPath;

    static constexpr const char* kFileName = "Settings.XML";
    // Suffix of a damaged file kept aside, so the player's next save does not destroy the evidence.
    static constexpr const char* kDamagedSuffix = ".bad";

    // First-run defaults from a desktop of the given size, then the file "Settings.XML" in
    // `saveFolder` (ending in '/'), then the clamps. A damaged file leaves the defaults and is kept
    // beside as "Settings.XML.bad".
    void StartUp(std::uint32_t desktopWidth, std::uint32_t desktopHeight, const String& saveFolder);

    // Writes every option but the processor flag to SettingsPath; false (logged) when the file could
    // not be replaced, which leaves the previous file as it was.
    bool Save() const;
    // Reads SettingsPath again; false, with the values unchanged, when it is missing or damaged.
    bool Reload();
    // Reads the options from a file's bytes and holds them to their ranges; false, with the values
    // unchanged, when the bytes are not a whole settings document.
    bool Parse(const void* data, std::size_t size);
    // Whether every option the player can change is the same (LastLBID and the processor flag are
    // not options).
    bool Equals(const CGameSettings& other) const;

    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;

    // The first-run size for a desktop: the desktop itself up to 1440 wide, else a size of the
    // desktop's shape that the game draws well.
    static void DesktopResolution(std::uint32_t width, std::uint32_t height, std::uint32_t& resX,
                                  std::uint32_t& resY);
    // Holds the size to the desktop (at least 640 x 400) and every other value to its range.
    void Clamp(std::uint32_t desktopWidth, std::uint32_t desktopHeight);

private:
    enum class ReadResult
    {
        Missing,
        Damaged,
        Read
    };
    ReadResult ReadFile();
    void ClampValues();
};

extern CGameSettings gGameSettings;

// Hands the settings' volumes to the sound layer: the engine's music and effect levels and the
// volume every game sound passes. The profile's load and the settings screens both call it.
void ApplySettingsVolumes();
