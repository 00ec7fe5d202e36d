/*
 * Gives the stage menu its shared geometry and small helpers: grid and card indices become
 * normalised positions, progress becomes a number of boxes, and layers are placed or animated with
 * one scale for all axes. Only LogOnce keeps state, one flag per note for the whole run.
 */
#include "powder/GUI/StagesMenuParts.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"

#include <array>
#include <atomic>

namespace stages_menu
{

namespace
{

constexpr float kGridStepX = 0.375f;
constexpr float kGridTopY = 0.525f;
constexpr float kGridRowStep = 0.35f;
constexpr float kEventFirstX = 0.09f;
constexpr float kEventStepX = 0.34f;
constexpr float kEventTopY = 0.585f;
constexpr float kEventRowStep = 0.45f;

std::array<std::atomic<bool>, kLogOnceCount> gLogged{};

} // namespace

CGameManager* Manager()
{
    return gGlobalGameManager;
}

float GUIFrameSeconds()
{
    return GUIFrameTime();
}

void LogOnce(ELogOnce eWhich, int nCount)
{
    // exchange sets the flag and returns its old value in one step, so two threads cannot both
    // write the note.
    if (gLogged[static_cast<std::size_t>(eWhich)].exchange(true))
        return;
    if (eWhich == kLogManyStages)
        DebugLogAt("CStagesMenu", __FILE__, __LINE__, "a world of %d stages: the grid reaches the first six",
                   nCount);
    else
        DebugLogAt("CStagesMenu", __FILE__, __LINE__,
                   "a stage of %d events: cards past the fifth go one row lower", nCount);
}

D3DXVECTOR3 StageGridPosition(int i)
{
    // Card 4 is column 1 of row 1, so x is 0 and y 0.175.
    const int column = i % 3;
    const int row = i / 3;
    return D3DXVECTOR3(static_cast<float>(column - 1) * kGridStepX,
                       kGridTopY - static_cast<float>(row) * kGridRowStep, 0.0f);
}

D3DXVECTOR3 EventCardPosition(int i)
{
    if (i < 2)
        return D3DXVECTOR3(kEventFirstX + static_cast<float>(i) * kEventStepX, kEventTopY, 0.0f);
    // Card 5 gives row 2 and column 0, so it lands at x 0.09 and y -0.315.
    const int row = 1 + (i - 2) / kEventCardsPerRow;
    const int column = (i - 2) % kEventCardsPerRow;
    return D3DXVECTOR3(kEventFirstX + static_cast<float>(column) * kEventStepX,
                       kEventTopY - static_cast<float>(row) * kEventRowStep, 0.0f);
}

int ProgressBoxCount(std::uint32_t nEarned, std::uint32_t nPossible)
{
    if (nPossible == 0)
        return 0;
    // Rounded down: 7 of 15 gives 4 boxes. The 64-bit product cannot overflow for 32-bit counts,
    // and earning more than is possible stops at 10.
    const std::uint64_t tenths = 10ull * nEarned / nPossible;
    return static_cast<int>(tenths > 10 ? 10 : tenths);
}

void PlaceLayer(CGUILayer& layer, float x, float y, float fScale)
{
    layer.SetTransform(D3DXVECTOR3(x, y, 0.0f), D3DXVECTOR3(fScale, fScale, fScale), kGUIReferenceWidth,
                       kGUIReferenceHeight, 0);
}

void AnimateLayer(CGUILayer& layer, const D3DXVECTOR3& vTo, float fScale, float fSeconds)
{
    D3DXVECTOR3 vTarget = vTo;
    layer.AnimateTo(vTarget, D3DXVECTOR3(fScale, fScale, fScale), fSeconds);
}

} // namespace stages_menu
