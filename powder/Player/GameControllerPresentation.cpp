/*
 * Draws the cursor and its glow with the game manager's videos, scene texture, viewport and
 * graphics device. A role and a player number select a video, which is then attached to a text
 * object that serves as the quad, and drawing does nothing until a video is attached. The videos
 * stay with the manager, while the quads are created and deleted here on request. Glow squares
 * need no quad and go straight to the screen as textured rectangles.
 */
#include "powder/Player/GameControllerPresentation.h"

#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/Screen/ScreenTextures.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/GameManager.h"
#include "powder/Scene/GameScene.h"

#include <utility>

namespace
{
// The aim arrows of one colour slot, in the order the loader stores them.
enum EAimArrowKind
{
    // These values are offsets into m_apAimArrowVideos, and AIM_ARROW_KINDS, here 5, is the step
    // from one slot to the next. A new or moved entry shifts each lookup, so the order must match
    // the loader's.
    AIM_ARROW_STEADY,
    AIM_ARROW_STEADY_NO_ARROW,
    AIM_ARROW_OUT,
    AIM_ARROW_IN,
    AIM_ARROW_GROWING,
    AIM_ARROW_KINDS
};
constexpr int kColourSlots = kAimArrowVideoCount / AIM_ARROW_KINDS;
// The video format code of the game's own streams.
constexpr int kOwnVideoFormat = 1;
// The cursor lies over everything, blended by its own alpha.
constexpr std::pair<D3DRENDERSTATETYPE, DWORD> kCursorStates[] = {{D3DRS_CULLMODE, D3DCULL_NONE},
                                                                  {D3DRS_ZENABLE, FALSE},
                                                                  {D3DRS_ALPHABLENDENABLE, TRUE},
                                                                  {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                                  {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}};

} // namespace

// Players share the colour slots in turn; a kind the player's slot lacks comes from the first slot.
CVideoWrapper* CGameControllerPresentation::GetCursorSprite(int nPlayer, ECursorSprite eRole)
{
    const auto arrow = [this, nPlayer](int nKind)
    {
        // With 4 slots, for example, player 5 gets slot 1, and its AIM_ARROW_IN is entry 1 * 5 + 3
        // = 8. Numbers of zero or below take slot 0, since a negative remainder would index before
        // the array. Players on the same slot get the same video object and so share its play
        // position.
        const int nSlot = nPlayer > 0 ? nPlayer % kColourSlots : 0;
        CVideoWrapper* pVideo = m_Manager.m_apAimArrowVideos[nSlot * AIM_ARROW_KINDS + nKind];
        // The first slot's entry may be null too, so callers must be ready for a null video.
        return pVideo ? pVideo : m_Manager.m_apAimArrowVideos[nKind];
    };
    switch (eRole)
    {
    case CURSOR_SPRITE_IDLE:
        return arrow(AIM_ARROW_STEADY);
    case CURSOR_SPRITE_IDLE_INACTIVE:
        return arrow(AIM_ARROW_STEADY_NO_ARROW);
    case CURSOR_SPRITE_ACTIVATE:
        return arrow(AIM_ARROW_IN);
    case CURSOR_SPRITE_DEACTIVATE:
        return arrow(AIM_ARROW_OUT);
    case CURSOR_SPRITE_CHARGING:
        // The shared roles read the first slot directly, whatever the player number.
        return m_Manager.m_apAimArrowVideos[AIM_ARROW_GROWING];
    case CURSOR_SPRITE_CHARGED:
        return m_Manager.m_pSlamArrowVideo;
    case CURSOR_SPRITE_SPENT:
        return m_Manager.m_apAimArrowVideos[AIM_ARROW_STEADY_NO_ARROW];
    }
    return nullptr;
}

bool CGameControllerPresentation::IsOwnVideoFormat(const CVideoWrapper* pVideo)
{
    return pVideo && pVideo->GetTypeCode() == kOwnVideoFormat;
}

// The caller holds the new quad and must hand it back through ReleaseCursorQuad, which deletes it.
CTextObject* CGameControllerPresentation::CreateCursorQuad()
{
    return new CTextObject();
}

void CGameControllerPresentation::ReleaseCursorQuad(CTextObject* pQuad)
{
    delete pQuad;
}

void CGameControllerPresentation::ShowVideo(CTextObject* pQuad, CVideoWrapper* pVideo)
{
    // Showing the video that is already attached changes nothing, so this can be called repeatedly
    // without disturbing playback.
    if (!pQuad || pQuad->GetVideo() == pVideo)
        return;
    if (!pVideo)
    {
        pQuad->SetVideo(nullptr);
        return;
    }
    // Mode, time and pause state are read before SetVideo and put back after it, so the video goes
    // on from where it was whatever attaching does to them. Reading them later could pick up
    // changed values.
    const std::uint32_t nMode = pVideo->GetPlayMode();
    const float fTime = pVideo->GetTime();
    const bool bPaused = pVideo->IsPaused() != 0;
    pQuad->SetVideo(pVideo);
    pVideo->SetPlayMode(nMode);
    pVideo->SetTime(fTime);
    if (!bPaused)
        pVideo->Play();
}

void CGameControllerPresentation::DrawCursorQuad(CTextObject* pQuad, const TCursorQuadDraw& draw)
{
    if (!pQuad || !pQuad->GetVideo())
        return;
    // A quad without an effect skips the technique but is still drawn.
    if (CBaseEffect* pEffect = pQuad->GetEffect())
        pEffect->SetTechniqueByName(draw.pszTechnique);
    pQuad->m_fScale = draw.fScale;
    pQuad->SetColor(draw.dwColor);
    pQuad->m_nBlendMode = 0;
    const D3DXVECTOR3 vAxis(draw.vAxis.x, draw.vAxis.y, 0.0f);
    pQuad->SetPosition(D3DXVECTOR3(draw.vPos.x, draw.vPos.y, draw.fDepth), &vAxis);
    if (CWGraphicsDevice* pDevice = m_Manager.GetGraphicsDevice())
    {
        for (const auto& [state, value] : kCursorStates)
            pDevice->SetRenderState(state, value);
    }
    pQuad->Draw();
}

// The square's side is measured in level units, like its centre.
void CGameControllerPresentation::DrawGlowSquare(const D3DXVECTOR2& vCentre, float fSize,
                                                 std::uint32_t dwColor)
{
    const CGameScene* pScene = m_Manager.m_pScene;
    CTextureHandle* pTexture = pScene ? pScene->m_pSparkle : nullptr;
    if (!pTexture || !pTexture->GetTexture())
        return;
    float afCentre[2];
    float afEdge[2];
    WorldToScreen(afCentre, vCentre.x, vCentre.y);
    // The size on screen is found by projecting a second point half a side to the right. If the
    // centre lands at x 400 and this point at 412, fHalf is 12 and the square is 24 pixels wide.
    // The difference is made positive in case the projection puts the point on the left.
    WorldToScreen(afEdge, vCentre.x + fSize * 0.5f, vCentre.y);
    const float fHalf = afEdge[0] > afCentre[0] ? afEdge[0] - afCentre[0] : afCentre[0] - afEdge[0];
    const D3DVIEWPORT9& viewport = m_Manager.m_Viewport;
    // The projected point is taken as relative to the viewport, so its origin is added: with X =
    // 100, a centre at 400 is drawn at 500.
    const float x = static_cast<float>(viewport.X) + afCentre[0];
    const float y = static_cast<float>(viewport.Y) + afCentre[1];
    const TScreenRect rect{x - fHalf, y - fHalf, x + fHalf, y + fHalf};
    DrawTexturePassThrough(pTexture->GetTexture(), 1, &rect, dwColor, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
}
