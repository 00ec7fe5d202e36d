#pragma once

#include <vector>

class CLineObject;
class CPowderPhysics;
class CSceneRaster;

// Colours of the scene pictures (0xRRGGBBAA).
namespace ScenePictureColors
{
inline constexpr unsigned kBackground = 0x181C24FFu;
inline constexpr unsigned kLine = 0xE8E8E8FFu;
inline constexpr unsigned kSlideLine = 0x40D0FFFFu;
inline constexpr unsigned kSpikyLine = 0xFF4040FFu;
// A short tick from each segment's middle towards its front, the side balls collide from.
inline constexpr unsigned kFrontTick = 0xFFC020FFu;
inline constexpr unsigned kSpring = 0x5A6478FFu;
inline constexpr unsigned kBall = 0x80FF80FFu;
} // namespace ScenePictureColors

// Draws the lines (with their front ticks), then the springs, then the balls of a world.
void DrawScenePicture(CSceneRaster& raster, const CPowderPhysics& physics,
                      const std::vector<const CLineObject*>& lines);
