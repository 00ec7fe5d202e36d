#pragma once

// The sample models of the data folder: the LED screen meshes ("CMF/LEDSample01.CMF" .. "03": a flat
// and a curved panel turned towards each other and a flat one in the middle, off the two, each with its
// texture-coordinate corners (0, 0), (1, 0) and (0, 1) on vertices) and a text model scene
// ("Models/Sample01.txt": a three-level hierarchy, ORDERED and INDEXED shapes, a three-key shape animation,
// LINEAR and CUBIC curves and a polygon list with attributes).

#include <cstdint>
#include <string>
#include <vector>

namespace modelgen
{

inline constexpr int kPanelCount = 3;

// The geometry file of sample screen n (1: flat, 2: curved, 3: flat, off the middle of the two).
std::vector<std::uint8_t> LEDPanelFile(int nPanel);
std::string SampleSceneText();

// Writes them all under the data folder; false with the reason when a file cannot be written.
bool WriteSampleModels(const std::string& dataFolder, std::string* pError);

} // namespace modelgen
