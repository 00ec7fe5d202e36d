#pragma once

#include "platform/d3d9/D3D9Structs.h"

#include <cstdint>

class CCutOutMesh;
class CGameScene;
class CGraphicsLayer;

// The alpha test of the level's front layers: a pixel of the picture is kept from this alpha (of 255)
// up. A level without a render mask has its main layer cut to what this test keeps.
inline constexpr std::uint8_t kFrontAlphaReference = 2;

// The scene's cut-out mesh when it may stand for the main layer drawn through the scene's camera into
// the viewport (a cover cut for the mip levels such a view reads), else null.
CCutOutMesh* CutOutForViewport(const CGameScene& scene, const CGraphicsLayer& main, const D3DVIEWPORT9& view);

// Whether the main layer drawn through the scene's camera into the viewport shows its picture at no more
// than about one texel a pixel, where a nearest-level mip filter reads the top level (up to the square
// root of two, with room for the rasteriser's estimate of the level): a twin that reads the top level
// alone then draws the same pixels.
bool MainLayerShowsTopLevel(const CGameScene& scene, const CGraphicsLayer& main, const D3DVIEWPORT9& view);
