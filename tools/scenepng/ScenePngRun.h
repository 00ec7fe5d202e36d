#pragma once

#include <string>
#include <vector>

// What one run of the picture tool does: a named scene, or a map with a few bodies dropped into it,
// stepped for a number of physics steps with a picture every so many steps.
struct TScenePngOptions
{
    // Exactly one of the two.
    std::string sceneName;
    std::string mapPath;
    std::string texturesFolder;
    int nBodies = 3;
    int nSteps = 600;
    // A picture before the first step and after every nEvery steps.
    int nEvery = 60;
    int nWidth = 960;
    // Pictures are "<prefix>0000.png", "<prefix>0001.png" ...
    std::string outPrefix = "frame";
};

// Reads the command line (without the program name); false with the reason in `error`.
bool ParseScenePngOptions(const std::vector<std::string>& args, TScenePngOptions& options,
                          std::string& error);

// Runs the scene and writes its pictures; the paths written, in order. Empty with the reason in
// `error` when the scene is unknown, a file of the map did not load (each named with its problem),
// the map gave no lines or a picture could not be written.
std::vector<std::string> WriteScenePictures(const TScenePngOptions& options, std::string& error);

// The command-line help, with the names of the scenes --scene takes.
std::string ScenePngUsage();
