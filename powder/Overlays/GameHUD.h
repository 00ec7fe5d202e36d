#pragma once

// The heads-up display of a level: one object the level world owns from its level load to its end.
// It owns the panel of the event type (the combo panel of training, Freestyle and Combo Rush, the
// master-shot markers of Master Shots, the clock and stars of Diz Eduvor Oruzivoz, and the flip banner
// for a player with the flip talent), the row of trophy clips at the top of the screen and the stunt
// icon target the flying stunt icons head for. It fades in while the event is played and nothing
// covers it, and out while a popup is open, a menu shows, the editor runs or the intro holds it back.
//
// Screen positions are pixels of a 1280-wide reference screen whose unit scales with the back
// buffer's width on both axes (on a 16:9 screen the 1280 x 720 reference). The calls the groups and
// the scoring make are virtual so that tests can note them.

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

class CGUILayer;
class CGameScene;
class CTextObject;
class CTextureHandle;
class CVideoWrapper;

inline constexpr int kHUDTrophySlots = 3;
inline constexpr int kHUDOlympicsStars = 3;

// The event whose fast-forward tip new players see in the level intro while it is locked (the first
// event of the first theme's fourth stage, by index).
inline constexpr int kFastForwardTheme = 0;
inline constexpr int kFastForwardStage = 3;
inline constexpr int kFastForwardEvent = 0;
// Whether that event is in the catalogue and still locked.
bool IsFastForwardEventLocked();

class CGameHUD
{
public:
    // Builds the HUD of the current scene's event type.
    CGameHUD();
    // Destroys every layer, clip and texture the HUD made.
    virtual ~CGameHUD();
    CGameHUD(const CGameHUD&) = delete;
    CGameHUD& operator=(const CGameHUD&) = delete;

    // A bomb group has popped: the combo panel's timer display goes back to 0.
    virtual void ResetDisplayLevel();
    // One update step (also while the scene is paused), and the HUD's draw each frame.
    void Update();
    void Render();
    // The combo icon's glow, in the scene's glow pass.
    void RenderGlow();
    // A flying stunt icon has arrived: combo confetti, the panel's icon, a reached master-shot marker.
    virtual void ShowStuntIcon(CTextureHandle* pIcon);
    // The level's trophy of the slot (0 .. 2) is awarded: its clip enters the trophy row.
    virtual void ShowTrophyAward(int nTrophyIndex);
    // The point in the level (on the plane z = 0) under the HUD's target for the icon: the combo
    // counter, the icon's master-shot marker or the clock; false when no marker matches the icon.
    virtual bool GetStuntIconPosition(const CTextureHandle* pIcon, D3DXVECTOR3& vPos) const;
    // Draws a text with the HUD's text object at reference pixels (negative x from the right edge,
    // negative y from the bottom edge); the caller sets the colour first.
    void DrawText(const char* pszText, int x, int y, float fScale, int nFlags);
    // The same with another text object of the HUD.
    void DrawText(CTextObject& text, const char* pszText, int x, int y, float fScale, int nFlags);
    // The HUD shows (the live rule): no popup, the event is played, no editor and not hidden.
    bool IsLive() const;
    // The screen point (back-buffer pixels) of the target for the icon; false when no marker matches.
    bool GetCounterScreenPoint(const CTextureHandle* pIcon, float& x, float& y) const;

    // The tip panel: a request hides a resting tip and waits for it to fade; ShowTip slides the
    // current tip in, HideTip fades it out, UpdateTips runs the panel once per HUD update.
    void RequestTip(int nTip, int nValue);
    void ShowTip();
    void HideTip();
    void UpdateTips();

    // Fields; the level intro sets m_bHidden while it holds the HUD back.
    CTextureHandle* m_pStarTexture = nullptr;
    // The tip panel's layer and state (shown by the tutorials' tips).
    CGUILayer* m_pTipLayer = nullptr;
    CGUILayer* m_pActiveTipLayer = nullptr;
    int m_nCurrentTip = 0;
    int m_nPendingTip = 0;
    int m_nTipValue = 0;
    int m_nTipRound = 0;
    CGUILayer* m_pFlipLayer = nullptr;
    CVideoWrapper* m_pFlipVideo = nullptr;
    int m_nFlipSide = 0;
    CTextureHandle* m_pOlympicsStripTexture = nullptr;
    CVideoWrapper* m_pOlympicsClockVideo = nullptr;
    CGUILayer* m_pOlympicsStripLayer = nullptr;
    CGUILayer* m_pOlympicsClockLayer = nullptr;
    CGUILayer* m_apOlympicsStarLayers[kHUDOlympicsStars] = {};
    CVideoWrapper* m_pComboPanelVideo = nullptr;
    CVideoWrapper* m_pComboCounterVideo = nullptr;
    CGUILayer* m_pComboPanelLayer = nullptr;
    CGUILayer* m_pComboCounterLayer = nullptr;
    CGUILayer* m_pComboIconLayer = nullptr;
    // 0 .. 1: how much of the combo window the panel shows as run out.
    float m_fComboTimerValue = 0.0f;
    // The trophy row, left to right, with the seconds each entry has held its first part and the level
    // trophy slot it shows.
    DynArray<CGUILayer*> m_TrophyLayers;
    DynArray<float> m_TrophyAges;
    DynArray<unsigned long> m_TrophySlots;
    int m_bRelayoutTrophies = 0;
    CVideoWrapper* m_apTrophyVideos[kHUDTrophySlots] = {};
    CTextureHandle* m_pMasterShotFirstTexture = nullptr;
    CTextureHandle* m_pMasterShotSecondTexture = nullptr;
    CGUILayer* m_pMasterShotLayer = nullptr;
    // Per round target of the current round: reached by a stunt icon, and the game time when.
    DynArray<int> m_TargetReached;
    DynArray<float> m_TargetReachedTime;
    int m_bOlympicsStar2 = 0;
    int m_bOlympicsStar3 = 0;
    int m_bHidden = 0;
    // Stunts counted on the combo panel: the stunts performed less the icons still flying.
    std::uint32_t m_nArrivedStunts = 0;
    // The icon of the last arrived stunt (not owned).
    CTextureHandle* m_pComboIconTexture = nullptr;
    CTextObject* m_pText = nullptr;
    // The combo panel's stunt count: the same few digits every frame, kept as the font's glyph quads.
    CTextObject* m_pCounterText = nullptr;
    // 0 .. 1, the HUD's text fade.
    float m_fFade = 0.0f;
    int m_bHasOlympicsPanel = 0;
    int m_bHasFlipBanner = 0;
    int m_bHasMasterShotMarkers = 0;
    int m_bHasComboPanel = 0;

protected:
    // A HUD that builds nothing (test doubles).
    struct TBare
    {
    };
    explicit CGameHUD(TBare) {}

private:
    // The panels: built by the constructor, updated by Update, drawn by Render (Diz Eduvor Oruzivoz
    // panel, flip banner, master-shot markers, combo panel, in this order).
    void BuildComboPanel();
    void UpdateComboPanel();
    void DrawComboPanel();
    void DrawComboGlow();
    void PlayComboPart(int nFrom, int nTo);
    void BuildMasterShotMarkers();
    void DrawMasterShotMarkers();
    float MarkerHeight(bool bLive);
    void BuildOlympicsPanel();
    void UpdateOlympicsPanel();
    void DrawOlympicsPanel();
    void BuildFlipBanner();
    // The round's HUD tips: a linked one while its element is active, an unlinked one once idle.
    void UpdateRoundTips(const CGameScene& scene);
    // The tips around the round's intro clip (watch it, skip it); false when the round's own tips
    // wait for this update.
    bool UpdateIntroClipTips(const CGameScene& scene);
    void UpdateFlipBanner();
    void DrawFlipBanner();
    void LoadTrophyVideos();
    void UpdateTrophyRow();
    void LayOutTrophyRow();
    void UpdateFade();
    // The current round's target for the stunt icon index: the first not reached of that icon, else
    // the last of that icon; -1 when none has it (or there is no round).
    int MatchingTarget(int nIconIndex) const;
    // The first target of the icon index not reached yet is reached now (with its sound).
    void ReachMasterShotTarget(int nIconIndex);
};
