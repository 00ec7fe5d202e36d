#pragma once

// Renders and encodes the sound set into a data folder, on several threads, in a fixed order of
// files: the same tool writes the same bytes on every run.

#include <filesystem>
#include <string>
#include <vector>

namespace soundsynth
{

// Ogg Vorbis bytes of a mono 44100 Hz sound, with the given stream serial.
std::string EncodeSound(const std::vector<float>& samples, int serial);

// Writes every file of the set below `dataFolder`; false (with the reason in `error`) when a file
// cannot be encoded or written.
bool WriteSoundSet(const std::filesystem::path& dataFolder, int jobs, std::string& error);

} // namespace soundsynth
