#pragma once

#include "powder/Player/ControllerPresentation.h"

class CGameManager;

// The game's presentation of the player controllers: the cursor videos are the game manager's aim
// arrows (a steady arrow per player colour, the arrow without its head while inactive, the arrow
// flying in and out when the controller is switched on and off, the growing arrow while charging and
// the slam arrow once charged), shown on pooled text objects placed in the level, and the glow trail
// is drawn with the level's sparkle texture.
class CGameControllerPresentation final : public IControllerPresentation
{
public:
    explicit CGameControllerPresentation(CGameManager& manager) : m_Manager(manager) {}

    CVideoWrapper* GetCursorSprite(int nPlayer, ECursorSprite eRole) override;
    bool IsOwnVideoFormat(const CVideoWrapper* pVideo) override;
    CTextObject* CreateCursorQuad() override;
    void ReleaseCursorQuad(CTextObject* pQuad) override;
    // A change of video keeps the video's own play mode, time and pause (the controller sets them).
    void ShowVideo(CTextObject* pQuad, CVideoWrapper* pVideo) override;
    void DrawCursorQuad(CTextObject* pQuad, const TCursorQuadDraw& draw) override;
    void DrawGlowSquare(const D3DXVECTOR2& vCentre, float fSize, std::uint32_t dwColor) override;

private:
    CGameManager& m_Manager;
};
