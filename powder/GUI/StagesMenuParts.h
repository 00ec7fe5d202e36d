#pragma once

// What the stage menu's three files share: the grid and card places, the layer placement on the
// reference screen, the progress boxes' count and the notes logged once.

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

class CGameManager;
class CGUILayer;

namespace stages_menu
{

inline constexpr int kStageGridCells = 6;
inline constexpr int kKeyEventCells = 4;
// Event cards per row after the first row of two; rows past the second go on lower in the same way.
inline constexpr int kEventCardsPerRow = 3;

enum ELogOnce : int
{
    kLogManyStages,
    kLogManyEvents,
    kLogOnceCount
};

CGameManager* Manager();
// The frame time the menu's fades move by.
float GUIFrameSeconds();
// Writes the note with its count to the log the first time it comes in this run.
void LogOnce(ELogOnce eWhich, int nCount);

// The stage card's place in the 3 x 2 grid (normalised, animation targets).
D3DXVECTOR3 StageGridPosition(int i);
// The event card's place: two cards in the first row, three per row below.
D3DXVECTOR3 EventCardPosition(int i);
// Green boxes of ten for the progress earned of the possible; none when nothing is possible.
int ProgressBoxCount(std::uint32_t nEarned, std::uint32_t nPossible);

// Places the layer at the normalised point with a uniform scale on the 1280 x 720 reference screen.
void PlaceLayer(CGUILayer& layer, float x, float y, float fScale);
void AnimateLayer(CGUILayer& layer, const D3DXVECTOR3& vTo, float fScale, float fSeconds);

} // namespace stages_menu
