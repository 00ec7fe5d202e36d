/*
 * Answers whether one player's input of a given kind has come: a launch, a flip, Y or a press to
 * continue. The mouse and the keyboard count for player 0 alone, while the pad is read for other
 * players too. The launch, flip and Y checks refuse while the front end blocks input; the two
 * continue checks have no such gate.
 */
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Player/ControllerFrontEnd.h"
#include "powder/Player/ControllerInput.h"
#include "powder/Player/PlayerController.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/Scene/GameScene.h"

namespace
{
// The flip is a talent of the profile.
constexpr int kFlipTalent = 2;
} // namespace

// Not a pure query: a refused press raises m_nFailedLaunches, so asking twice about the same press
// counts it twice. Held and released kinds skip that rule.
int CPlayerController::IsLaunchInput(int nKind)
{
    if (GetControllerFrontEnd().IsInputBlocked() || GetActiveBillboardSprite())
        return 0;
    const bool bMouse = m_nPlayer == 0 && ReadMouseButton(0, nKind);
    if (!bMouse && !ReadPadButton(kPadButtonA, nKind))
        return 0;
    // A press while the stick rests is not aimed: it is not taken, and counts as a failed launch.
    if (nKind == kInputPressed && !m_bInputSeen && !(m_pGroup && m_pGroup->CanUseTalent10()))
    {
        if (CGameScene* pScene = gGlobalPointerToScene)
            ++pScene->m_nFailedLaunches;
        return 0;
    }
    return 1;
}

int CPlayerController::IsFlipInput(int nKind) const
{
    if (GetControllerFrontEnd().IsInputBlocked() || !ProfileHasTalent(kFlipTalent))
        return 0;
    return (m_nPlayer == 0 && ReadKey(kKeySpace, nKind)) || ReadPadTrigger(nKind) ? 1 : 0;
}

int CPlayerController::IsYInput(int nKind) const
{
    if (GetControllerFrontEnd().IsInputBlocked())
        return 0;
    return (m_nPlayer == 0 && ReadKey(kKeyY, nKind)) || ReadPadButton(kPadButtonY, nKind) ? 1 : 0;
}

int CPlayerController::IsContinuePressed() const
{
    if (ReadPadButton(kPadButtonA | kPadButtonB, kInputPressed))
        return 1;
    if (m_nPlayer != 0)
        return 0;
    for (int nButton : {0, 1})
    {
        if (ReadMouseButton(nButton, kInputPressed))
            return 1;
    }
    for (int nKey : {kKeyEnter, kKeyEscape, kKeySpace, kKeyR})
    {
        if (ReadKey(nKey, kInputPressed))
            return 1;
    }
    return 0;
}

// Narrower than IsContinuePressed: the mouse, Enter and Escape do not count here, but the pad's
// trigger does, for any player.
int CPlayerController::IsKeyboardContinuePressed() const
{
    if (ReadPadTrigger(kInputPressed))
        return 1;
    return m_nPlayer == 0 && (ReadKey(kKeySpace, kInputPressed) || ReadKey(kKeyR, kInputPressed)) ? 1 : 0;
}
