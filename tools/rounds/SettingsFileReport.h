#pragma once

// re-rounds --file on the editors' other files of an event: "<name>LED.XML" (the LED screens'
// settings) and "Colors.XML" (the player colours), each read by the game's own reader.

#include <string>

enum class EEditorFileKind
{
    kRoundOrBank,
    kLEDSettings,
    kColors,
};

// By the file's name, as the game finds these files (without regard to case).
EEditorFileKind KindOfEditorFile(const std::string& path);

// The file's report line, or false with "<file> line <n>: <reason>" in `error`.
bool DescribeLEDSettingsFile(const std::string& path, std::string& line, std::string& error);
bool DescribeColorsFile(const std::string& path, std::string& line, std::string& error);
