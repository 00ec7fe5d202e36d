#pragma once

#include "tools/shapegen/ShapeOutlines.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace shapegen
{

// The outline file of one outline: "count" and "data" in pixels of the drawing.
std::string OutlineFileText(const TOutline& outline);

// The shape's picture: its outlines filled (even-odd) in white on black, nSize x nSize grey pixels.
std::vector<std::uint8_t> ShapePicture(const TShape& shape, int nSize);

// Writes "Shapes/<name>0.XML", "<name>1.XML" ... and "Shapes/<name>.JPG" of every shape under the data
// folder; false with the reason at the first file that cannot be written.
bool WriteShapeFiles(const std::vector<TShape>& shapes, const std::filesystem::path& dataFolder,
                     std::string* pError);

} // namespace shapegen
