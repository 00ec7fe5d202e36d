#pragma once

#include "powder/App/GameLevelData.h"
#include "powder/Scene/GameScene.h"
#include "testkit/game/RecordingGameManager.h"
#include "testkit/game/RecordingOverlays.h"
#include "testkit/game/RecordingScoringSeams.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <memory>
#include <string>
#include <vector>

class CStunt;

// A fixed run of stunt events and pops fed to a headless scene's scoring, update by update, without
// physics: bodies are records placed by hand. The event has three trophies ("Slides_1", "Combo_3",
// "Splits_3"). In order: a Slide, a Sniper, a Split whose parts pop twice far enough apart to pair
// twice, a Rainy Day, two pod pickups 0.3 s apart, and ten pops of which two are hit by the Rainy
// Day's Drobble; every pop is worth 500 points through the scene's score. Then the combo ends: by
// time in Combo Rush, by the end of the round elsewhere. Sounds, HUD calls, floating digits and the
// profile are recorded.
class CScoringScenario
{
public:
    explicit CScoringScenario(int nGameMode);
    ~CScoringScenario();
    CScoringScenario(const CScoringScenario&) = delete;
    CScoringScenario& operator=(const CScoringScenario&) = delete;

    // Plays the whole run.
    void Run();
    // One scene update of the scoring: the clock, the events due, the trophies, the tracker.
    void RunFrame();
    bool IsOver() const { return m_nFrame >= kLastFrame; }

    CGameScene& Scene() { return *m_pScene; }
    const CRecordingSoundPlayer& Sounds() const { return m_Sounds; }
    CRecordingHUD& HUD() { return *m_pHUD; }
    CRecordingGameManager& Manager() { return *m_pManager; }
    const CRecordingFloatingDigits& Digits() const { return m_Digits; }
    // The combo count the run reached before its combo ended.
    int GetPeakComboCount() const { return m_nPeakCombo; }

    // A body in the scene: one powder record in its own group, centred at vAt (no balls).
    CPowderBall* AddBody(const D3DXVECTOR2& vAt);
    // A tracker full of work for the benchmarks: nOpen open stunts and nStored finished ones over the
    // scenario's bodies, and nFinished retired trackers of nStored / nFinished stunts each.
    void FillTrackers(int nOpen, int nStored, int nFinished);

    static constexpr int kLastFrame = 600;

private:
    void Feed(int nFrame);
    void Pop(CPowderBall* pPowder, CPowderBall* pHitter);
    CStunt Event(int nType, float fTimeLeft);

    // Declared first so that they outlive the scene that plays through them.
    CRecordingSoundPlayer m_Sounds;
    CRecordingFloatingDigits m_Digits;
    CScopedFrontEndState m_FrontEnd;
    std::unique_ptr<CGameScene> m_pScene;
    // After the scene: a scene made while a game manager runs would load the palette files.
    std::unique_ptr<CRecordingGameManager> m_pManager;
    CGameLevelData m_Level;
    CRecordingHUD* m_pHUD = nullptr;
    int m_nFrame = 0;
    int m_nPeakCombo = 0;
    int m_nSurface = 0;
    CPowderBall* m_pSlider = nullptr;
    CPowderBall* m_pSniper = nullptr;
    CPowderBall* m_pRainer = nullptr;
    CPowderBall* m_apParts[3] = {};
    CPowderBall* m_apPods[2] = {};
    CPowderBall* m_apPopped[10] = {};
};
