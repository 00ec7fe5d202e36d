/*
 * Answers the controllers' questions about mouse, keys and pad from the state held by the global
 * game manager, and changes none of it. Button and key reads fetch a flag for now and one for
 * before and turn the pair into 1 or 0 by one shared rule. Pad reads first go through a lookup
 * that gives the merged record only while it is connected. Nothing is remembered here between
 * calls.
 */
#include "powder/Player/ControllerInput.h"

#include "powder/App/GameManager.h"
#include "powder/Player/PlayerController.h"

namespace
{

int ByKind(bool bDown, bool bBefore, int nKind)
{
    if (nKind == kInputPressed)
        return bDown && !bBefore ? 1 : 0;
    if (nKind == kInputReleased)
        return !bDown && bBefore ? 1 : 0;
    return bDown ? 1 : 0;
}

// The pointer leads into the manager's own record and is not a copy, so callers read it at once
// and do not keep it.
const PadRecord* ConnectedPad()
{
    const CGameManager* pManager = gGlobalGameManager;
    return pManager && pManager->m_MergedPad.bConnected ? &pManager->m_MergedPad : nullptr;
}

} // namespace

int ReadMouseButton(int nButton, int nKind)
{
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager || nButton < 0 || nButton >= kMouseButtonCount)
        return 0;
    return ByKind(pManager->m_abMouseButtons[nButton] != 0, pManager->m_abPrevMouseButtons[nButton] != 0,
                  nKind);
}

int ReadKey(int nKey, int nKind)
{
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return 0;
    // The mask keeps the index within 0..255 for any code: 269 reads the same entry as 13.
    const int key = nKey & 0xFF;
    return ByKind(pManager->m_anKeys[key] != 0, pManager->m_anPrevKeys[key] != 0, nKind);
}

int ReadPadButton(std::uint16_t wMask, int nKind)
{
    const PadRecord* pPad = ConnectedPad();
    if (!pPad)
        return 0;
    const bool bDown = (pPad->Gamepad.wButtons & wMask) != 0;
    // A press is taken from the record's own wPressed bits; the other kinds compare button words.
    // With a mask of several bits one set bit is enough, so for 0x3000 a release needs both
    // buttons up.
    if (nKind == kInputPressed)
        return (pPad->wPressed & wMask) != 0 ? 1 : 0;
    return ByKind(bDown, (pPad->wPreviousButtons & wMask) != 0, nKind);
}

int ReadPadTrigger(int nKind)
{
    const PadRecord* pPad = ConnectedPad();
    // A release query must leave here, because the last line would answer it as a held trigger.
    if (!pPad || nKind == kInputReleased)
        return 0;
    if (nKind == kInputPressed)
        return pPad->bLeftTriggerPressed || pPad->bRightTriggerPressed ? 1 : 0;
    return pPad->bLeftTriggerDown || pPad->bRightTriggerDown ? 1 : 0;
}

D3DXVECTOR2 ReadMouseMovement()
{
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return D3DXVECTOR2(0.0f, 0.0f);
    return D3DXVECTOR2(static_cast<float>(pManager->m_nMouseDX), static_cast<float>(pManager->m_nMouseDY));
}

D3DXVECTOR2 ReadLeftStick()
{
    const PadRecord* pPad = ConnectedPad();
    return pPad ? D3DXVECTOR2(pPad->fLeftX, pPad->fLeftY) : D3DXVECTOR2(0.0f, 0.0f);
}

bool IsPadConnected()
{
    return ConnectedPad() != nullptr;
}

bool IsPadInputMode()
{
    return gGlobalGameManager && gGlobalGameManager->m_bPadInputMode;
}

bool IsPadJustLost()
{
    // This bypasses ConnectedPad, which hides the record while bConnected is false.
    return gGlobalGameManager && gGlobalGameManager->m_MergedPad.bJustLost;
}
