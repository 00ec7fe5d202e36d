#pragma once

// The show-off area (state 8), the player's trophy room: the nine stunts as icons (greyed while never
// performed) with a tip for the highlighted one, the lifetime statistics, the progress over events,
// stars and trophies with a marker that slides along the progress bar, and the achievement count;
// the achievements icon opens the online service's achievements page. Back returns to the pause menu
// when it opened the screen, else to the main menu.
//
// The intro runs once per opening on the menu intro clock: the icons pop in from 1.0 s, the marker
// slides from 1.675 s for 1.33 s, and from 3.675 s it replays its short move at random rests.

#include "powder/GUI/BaseMenu.h"

#include <cstdint>

class CTextureHandle;

// What the screen counts of the profile and the online service when it opens.
struct TShowOffFigures
{
    std::uint32_t nEventsCompleted = 0;
    std::uint32_t nEvents = 0;
    std::uint32_t nTrophiesWon = 0;
    std::uint32_t nTrophiesPossible = 0;
    std::uint32_t nStarsEarned = 0;
    std::uint32_t nStarsPossible = 0;
    std::uint32_t nAchieved = 0;
    std::uint32_t nAchievements = 0;

    // (stars + 10 x events completed + trophies won) over the same of the possible ones; 0 when
    // nothing is possible.
    float Progress() const;
};

// The whole percentage of part in total (integer division); 0 when the total is 0.
std::uint32_t WholePercent(std::uint32_t nPart, std::uint32_t nTotal);
// The marker's x on the reference screen for a progress (clamped to 0..1), truncated to a pixel.
int ShowOffMarkerX(float fProgress);

class CShowOffMenu final : public CBaseMenu
{
public:
    static constexpr int kStuntIcons = 9;
    // The stunt types of the icons, left to right.
    static constexpr int kStuntOrder[kStuntIcons] = {3, 2, 1, 9, 6, 5, 4, 8, 7};

    ~CShowOffMenu() override;

    void Open() override;
    int Update() override;
    void Render(float fAlpha) override;
    void ReleaseLayers() override;

    // The tip of a stunt type (empty for types without one).
    static const char* StuntTip(int nStuntType);

    // What tests read.
    const TShowOffFigures& GetFigures() const { return m_Figures; }
    float GetProgress() const { return m_fProgress; }
    CGUILayer* GetStuntIcon(int i) const { return m_apStuntIcons[i]; }
    CGUILayer* GetAchievementsIcon() const { return m_pAchievementsIcon; }
    CGUILayer* GetMarker() const { return m_pMarker; }
    CGUILayer* GetTipPanel() const { return m_pTipPanel; }
    // The icon the tip is shown for, or -1.
    int GetHighlightedIcon() const;

private:
    void BuildStuntIcons(CGUILayer* pRoot);
    void BuildPictures(CGUILayer* pRoot);
    void CountFigures();
    void PopInIcons();
    void SlideMarker();
    void PlayMarkerIdle();
    void PlayTicks(float fFill);
    // The fill the marker has reached: its move's time over its length, x 1.2, clamped to 0..1.
    float MarkerFill() const;
    bool TakeInput();
    void PlaceTip();
    void DrawTip(float fAlpha);
    void DrawStuntNames(float fAlpha);
    void DrawStatistics(float fAlpha);

    CGUILayer* m_pAchievementsIcon = nullptr;
    CGUILayer* m_pMarker = nullptr;
    CGUILayer* m_pTipPanel = nullptr;
    CGUILayer* m_apStuntIcons[kStuntIcons] = {};
    CTextureHandle* m_pProgressTexture = nullptr;
    CTextureHandle* m_pStarTexture = nullptr;
    CTextureHandle* m_pTipTexture = nullptr;
    TShowOffFigures m_Figures;
    float m_fProgress = 0.0f;
};
