/*
 * Copies one update's keys, mouse and viewport size out of the game manager, so the editor can
 * clear keys in its own copy without changing the manager's.
 */
#include "editors/EditorInput.h"

#include "powder/App/GameManager.h"

#include <algorithm>

TEditorInput ReadEditorInput(const CGameManager& manager)
{
    TEditorInput input;
    // The smaller table bounds both copies; editor keys beyond it stay zero and read as not held.
    const int nKeys = std::min(kEditorKeyCount, kKeyCount);
    std::copy_n(manager.m_anKeys, nKeys, input.anKeys.begin());
    std::copy_n(manager.m_anPrevKeys, nKeys, input.anPrevKeys.begin());
    std::copy_n(manager.m_abMouseButtons, 3, input.abButtons.begin());
    std::copy_n(manager.m_abPrevMouseButtons, 3, input.abPrevButtons.begin());
    input.nMouseX = manager.m_nMouseX;
    input.nMouseY = manager.m_nMouseY;
    input.nWheel = manager.m_nMouseWheel;
    // A headless manager has no viewport: the mapping keeps the game's standard back buffer.
    if (manager.m_Viewport.Width > 0 && manager.m_Viewport.Height > 0)
    {
        input.fWidth = static_cast<float>(manager.m_Viewport.Width);
        input.fHeight = static_cast<float>(manager.m_Viewport.Height);
    }
    return input;
}
