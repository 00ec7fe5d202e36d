#pragma once

// The scene's heads-up display; built with the in-game overlays. The scene only owns and deletes it
// so far.
class CGameHUD
{
public:
    CGameHUD() = default;
    virtual ~CGameHUD() = default;
    CGameHUD(const CGameHUD&) = delete;
    CGameHUD& operator=(const CGameHUD&) = delete;
};
