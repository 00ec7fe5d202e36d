#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

class CTextObject;
class IGameVideo;

// The roles of the cursor's videos. The first four belong to each player; the other three are shared.
enum ECursorSprite : int
{
    CURSOR_SPRITE_IDLE,
    CURSOR_SPRITE_IDLE_INACTIVE,
    CURSOR_SPRITE_ACTIVATE,
    CURSOR_SPRITE_DEACTIVATE,
    CURSOR_SPRITE_CHARGING,
    CURSOR_SPRITE_CHARGED,
    CURSOR_SPRITE_SPENT,
};
inline constexpr int kCursorSpriteRoles = 7;

// One draw of the cursor quad: at the level position and depth, turned to the axis, coloured and
// scaled, without culling or depth test, blended source alpha over inverse source alpha with the named
// technique.
struct TCursorQuadDraw
{
    D3DXVECTOR2 vPos;
    float fDepth = 0.0f;
    D3DXVECTOR2 vAxis;
    std::uint32_t dwColor = 0xFFFFFFFFu;
    float fScale = 1.0f;
    const char* pszTechnique = "";
};

// What the player controller shows besides its lines: the game manager's cursor videos, the quad that
// draws the current one at the end of the aim, and the squares of the glow trail. The game manager and
// the renderer install it; without it (tests, tools, headless runs) there are no cursor videos, no quad
// is made and nothing is drawn.
class IControllerPresentation
{
public:
    virtual ~IControllerPresentation() = default;

    // The player's video of the role (shared roles ignore the player); null when there is none.
    virtual IGameVideo* GetCursorSprite(int nPlayer, ECursorSprite eRole) = 0;
    // The video is a stream of the game's own format (drawn with its own alpha technique).
    virtual bool IsOwnVideoFormat(const IGameVideo* pVideo) = 0;
    // A text object showing a video, its layer flag cleared; null when none can be made.
    virtual CTextObject* CreateCursorQuad() = 0;
    virtual void ReleaseCursorQuad(CTextObject* pQuad) = 0;
    virtual void ShowVideo(CTextObject* pQuad, IGameVideo* pVideo) = 0;
    virtual void DrawCursorQuad(CTextObject* pQuad, const TCursorQuadDraw& draw) = 0;
    // A square of the scene's glow texture centred on the level point (projected to the screen), drawn
    // additively (source alpha, one).
    virtual void DrawGlowSquare(const D3DXVECTOR2& vCentre, float fSize, std::uint32_t dwColor) = 0;
};

// Installs the presentation (null removes it); returns the previous one.
IControllerPresentation* SetControllerPresentation(IControllerPresentation* pPresentation);
IControllerPresentation* GetControllerPresentation();
