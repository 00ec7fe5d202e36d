#pragma once

#include "powder/App/ComboVideoPlayer.h"

class CGameManager;
class CVideoWrapper;

// The combo videos of the game manager ("Combos/Big" .. "Combos/Mammoth", "Combos/Chained") played
// through its big-combo player and shown as the scene's temporary sprites.
class CGameComboVideo final : public IComboVideoPlayer
{
public:
    explicit CGameComboVideo(CGameManager& manager) : m_Manager(manager) {}

    void SwitchTo(const char* pszVideo) override;
    void ShowAsTempSprite(const TComboVideoSprite& sprite) override;

    // The loaded combo video of that name (its file carries the language suffix); null when none.
    CVideoWrapper* FindVideo(const char* pszVideo) const;

private:
    CGameManager& m_Manager;
};
