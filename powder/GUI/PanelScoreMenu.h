#pragma once

// What the Freestyle, Combo Rush and Master Shots score screens share: a score panel clip and a side
// character clip that whoosh in at 0.5 s and 1.0 s, the move reveal from 2.0 s, the stars 0.2 s after
// it (or at 2.0 s for a run without moves) in a row under the panel, and the panel's two text colours.

#include "powder/GUI/BaseScoreMenu.h"

class CUserLevelPerformance;

// Where a screen's clips and stars sit on the 1280 x 720 reference screen.
struct TScorePanelLayout
{
    const char* pszPanelClip;
    int nPanelX;
    int nPanelY;
    const char* pszSideClip;
    int nSideX;
    int nSideY;
    int nStarY;
};

class CPanelScoreMenu : public CBaseScoreMenu
{
public:
    static constexpr float kPanelTime = 0.5f;
    static constexpr float kSideTime = 1.0f;
    static constexpr float kRevealTime = 2.0f;
    static constexpr float kStarsAfterReveal = 0.2f;
    static constexpr int kStarX[kScoreStarCount] = {420, 475, 530};

    void Open() override;
    int Update() override;

    // The run's moves revealed so far and in all.
    int ShownMoves() const { return m_nSlotsRevealed; }
    int MoveCount() const { return m_ScoreMoves.GetSize(); }

    CGUILayer* m_pPanelLayer = nullptr;
    CGUILayer* m_pSideLayer = nullptr;

protected:
    virtual TScorePanelLayout Layout() const = 0;
    // A screen's own layers and placements, after the shared ones are built.
    virtual void OpenOwnParts() {}

    // Values (the menu manager's large text) and labels (its medium text) in the panel's colours for
    // the render's fade argument.
    float DrawValue(const String& what, int px, int py, float fAlpha, float fScaleFactor = 1.0f,
                    DWORD dwFlags = 0x1400) const;
    float DrawLabel(const String& what, int px, int py, float fAlpha, float fScaleFactor = 1.0f,
                    DWORD dwFlags = 0x1400) const;
    // The profile's record of the run just finished (may be null).
    static const CUserLevelPerformance* RunRecord();

private:
    void PlaceStars();
};

// A number with thousands separators.
String NumberWithCommas(std::uint64_t nValue);
