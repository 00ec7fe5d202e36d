#pragma once

#include <string>

// What re-levelshot is asked for: the event by its 1-based world, stage and event numbers in
// "Data/Worlds" (optionally on another map), the Drobbles dropped into it, the game updates run and
// the picture's file. The picture has the display mode's size (the back buffer's).
struct TLevelShotOptions
{
    int anEvent[3] = {1, 1, 1};
    int nDrobbles = 3;
    int nUpdates = 60;
    std::string outPath = "level.png";
    // A map of "Data/Maps" played in place of the event's own; empty keeps the event's.
    std::string mapName;
};

// Reads the command line; false with the reason in `error` on an unknown or malformed argument.
bool ParseLevelShotOptions(int argc, const char* const* argv, TLevelShotOptions& options, std::string& error);

// Loads the event through the game manager on an OpenGL device, adds the Drobbles, runs the updates,
// draws one frame of the scene and writes it as a PNG. 0 on success; otherwise the reason is printed.
int RunLevelShot(const TLevelShotOptions& options);
