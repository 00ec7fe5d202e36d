#pragma once

// The score screen of Diz Eduvor Oruzivoz events (type 40): no move reveal; the panel tells whether
// every coin was picked up (with the run's time counting up over half a second) or the time ran out,
// and two rows of small stars stand by the coin targets of the second and third star.

#include "powder/GUI/BaseScoreMenu.h"

class COlympicsScoreMenu : public CBaseScoreMenu
{
public:
    static constexpr int kTargetStarCount = 5;
    static constexpr float kPanelTime = 0.5f;
    static constexpr float kPanelRestTime = 1.0f;
    static constexpr float kStarsAfterPanel = 1.0f;

    ~COlympicsScoreMenu() override;
    void Open() override;
    int Update() override;
    void Render(float fAlpha) override;

    // The run time the panel shows at the score clock's time: the event's run time, counted up over
    // the half second before the star time.
    float ShownRunTime() const;
    // The panel's two result lines.
    void ResultLines(String& first, String& second) const;

    CGUILayer* m_pPanelLayer = nullptr;
    CVideoWrapper* m_pTargetStarVideo = nullptr;
    CGUILayer* m_apTargetStars[kTargetStarCount] = {};

private:
    void PlaceTargetStars();
};
