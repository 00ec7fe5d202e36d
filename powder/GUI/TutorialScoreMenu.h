#pragma once

// The summary after a tutorial: it records the run at once (a finished tutorial always earns its first
// star) and offers Replay Level and Continue; Continue and the back input return to the stage's events.

#include "powder/GUI/BaseMenu.h"

class CTutorialScoreMenu : public CBaseMenu
{
public:
    static constexpr int kLineReplay = 0;
    static constexpr int kLineContinue = 1;

    void Open() override;
    int Update() override;

private:
    void CreateButton(int nPicture, float x);
    void RecordRun();
    void Replay();
    void Leave();

    // Set once the screen has chosen where to go: it acts once.
    int m_bLeaving = 0;
};
