#pragma once

#include "powder/Player/ControllerBillboard.h"
#include "powder/Player/ControllerFrontEnd.h"
#include "powder/Player/ControllerPresentation.h"
#include "testkit/game/ScriptedVideo.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What a player controller shows and asks, noted for tests. Each fake installs itself while it lives.

// Cursor videos (a scripted video per player and role, made on first request and named
// "P<player>:<role>"), the cursor quads made, released and drawn, the video each quad shows, and the
// glow squares.
class CRecordingControllerPresentation final : public IControllerPresentation
{
public:
    struct TQuad
    {
        IGameVideo* pShown = nullptr;
        bool bReleased = false;
        std::vector<TCursorQuadDraw> draws;
    };
    struct TGlowSquare
    {
        D3DXVECTOR2 vCentre;
        float fSize;
        std::uint32_t dwColor;
    };

    CRecordingControllerPresentation() { m_pPrevious = SetControllerPresentation(this); }
    ~CRecordingControllerPresentation() override { SetControllerPresentation(m_pPrevious); }
    CRecordingControllerPresentation(const CRecordingControllerPresentation&) = delete;
    CRecordingControllerPresentation& operator=(const CRecordingControllerPresentation&) = delete;

    IGameVideo* GetCursorSprite(int nPlayer, ECursorSprite eRole) override { return &Sprite(nPlayer, eRole); }
    bool IsOwnVideoFormat(const IGameVideo*) override { return m_bOwnFormat; }
    CTextObject* CreateCursorQuad() override;
    void ReleaseCursorQuad(CTextObject* pQuad) override { Of(pQuad).bReleased = true; }
    void ShowVideo(CTextObject* pQuad, IGameVideo* pVideo) override { Of(pQuad).pShown = pVideo; }
    void DrawCursorQuad(CTextObject* pQuad, const TCursorQuadDraw& draw) override
    {
        Of(pQuad).draws.push_back(draw);
    }
    void DrawGlowSquare(const D3DXVECTOR2& vCentre, float fSize, std::uint32_t dwColor) override
    {
        m_Glow.push_back({vCentre, fSize, dwColor});
    }

    // The video of the role (shared roles are player 0's).
    CScriptedVideo& Sprite(int nPlayer, ECursorSprite eRole);
    TQuad& Of(const CTextObject* pQuad);
    int QuadCount() const { return static_cast<int>(m_Quads.size()); }

    bool m_bOwnFormat = true;
    // Seconds of every cursor video.
    float m_fSpriteDuration = 0.5f;
    std::vector<TGlowSquare> m_Glow;

private:
    std::map<std::pair<int, int>, std::unique_ptr<CScriptedVideo>> m_Sprites;
    std::vector<std::unique_ptr<TQuad>> m_Quads;
    IControllerPresentation* m_pPrevious = nullptr;
};

// The front end's locks and the settings, as the test sets them; counts the cleared aim hints.
class CRecordingControllerFrontEnd final : public IControllerFrontEnd
{
public:
    CRecordingControllerFrontEnd() { m_pPrevious = SetControllerFrontEnd(this); }
    ~CRecordingControllerFrontEnd() override { SetControllerFrontEnd(m_pPrevious); }
    CRecordingControllerFrontEnd(const CRecordingControllerFrontEnd&) = delete;
    CRecordingControllerFrontEnd& operator=(const CRecordingControllerFrontEnd&) = delete;

    int IsInputBlocked() override { return m_bInputBlocked; }
    int IsLaunchLocked() override { return m_bLaunchLocked; }
    void ClearPlaybackAimHint() override { ++m_nAimHintsCleared; }
    float GetMouseSpeed() override { return m_fMouseSpeed; }
    int IsStickReleaseOn() override { return m_bStickRelease; }

    int m_bInputBlocked = 0;
    int m_bLaunchLocked = 0;
    int m_nAimHintsCleared = 0;
    float m_fMouseSpeed = 1.0f;
    int m_bStickRelease = 1;

private:
    IControllerFrontEnd* m_pPrevious = nullptr;
};

// Popup sprites made by the test (Popup()), with their placement; notes the popups ended.
class CRecordingControllerBillboard final : public IControllerBillboard
{
public:
    CRecordingControllerBillboard() { m_pPrevious = SetControllerBillboard(this); }
    ~CRecordingControllerBillboard() override { SetControllerBillboard(m_pPrevious); }
    CRecordingControllerBillboard(const CRecordingControllerBillboard&) = delete;
    CRecordingControllerBillboard& operator=(const CRecordingControllerBillboard&) = delete;

    void EndPopup(CTempSprite* pSprite) override { m_Ended.push_back(pSprite); }
    TBillboardPlacement GetPlacement(const CTempSprite* pSprite) override { return Of(pSprite); }
    void SetPlacement(CTempSprite* pSprite, const D3DXVECTOR3& vPos, float fAlpha) override
    {
        Of(pSprite).vPos = vPos;
        Of(pSprite).fAlpha = fAlpha;
    }

    // A popup sprite with the placement.
    CTempSprite* Popup(const TBillboardPlacement& placement);
    TBillboardPlacement& Of(const CTempSprite* pSprite);

    std::vector<CTempSprite*> m_Ended;

private:
    std::vector<std::unique_ptr<TBillboardPlacement>> m_Popups;
    IControllerBillboard* m_pPrevious = nullptr;
};
