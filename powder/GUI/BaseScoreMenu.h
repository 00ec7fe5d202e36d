#pragma once

// The shared part of the end-of-event score screens: the button bar with Play Again and Next, the red
// monitor with the event's name, type and difficulty, three stars that appear by the run's result, six
// star slots with the targets, up to three trophy badges with tips, the unlock videos the event
// earned and the status line. Behind its timeline it records the run in the profile, commits and
// saves it and updates the progress. The concrete screens build on it: their Open calls Open,
// CreateStars, usually CreateTrophyRow and the move reveal's layers, then hides the menu; their
// Update starts the clock, runs the reveal, sets m_fStarStart, then UpdateStarsAndTrophies and
// Update.
//
// Everything is timed on the score-screen clock (game timer 56, started at 0 s by the concrete screen
// on its first step); a time "passes" in exactly the one step its timer crosses it.

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/MenuFactory.h"
#include "powder/Scoring/ScoreMove.h"

#include <cfloat>

class CScoreCombo;
class CStunt;
class CTextureHandle;
class CVideoWrapper;

inline constexpr int kScoreMoveTypes = 19;
inline constexpr int kStatSlotCount = 6;
inline constexpr int kScoreStarCount = 3;
inline constexpr int kRevealSlotCount = 4;
// The x positions of the six star slots on the reference screen: slot 0 is star 1's, 1-2 star 2's,
// 3-5 star 3's.
inline constexpr int g_StatSlotX[kStatSlotCount] = {167, 327, 348, 469, 485, 501};
inline constexpr float kScoreTimeUnset = FLT_MAX;

class CBaseScoreMenu : public CBaseMenu, public ITrophyBadges
{
public:
    CBaseScoreMenu();
    ~CBaseScoreMenu() override;

    void Open() override;
    // The timeline's profile steps, the unlock videos, the recording key, the trophy tips and the
    // buttons; returns m_bAccepted, or 1 when the recording key restarted the event as a replay.
    int Update() override;
    void ShowTrophyInfo(int nIndex) override;
    void Render(float fAlpha) override;

    const DynArray<CGUILayer*>* GetTrophyBadges() override { return &m_TrophyBadges; }

    // --- What the concrete screens call from their Open
    void CreateStars();
    void CreateTrophyRow();
    // The four slot layers and the icon layer of the move reveal.
    void CreateMoveRevealLayers();
    // Shows the monitor, the star slots and the badges (the bar and the buttons show with the menu).
    void ShowScreenLayers();
    // A clip layer of a concrete screen: the GUI clip of that name centred on the reference pixel,
    // opaque white, scale 1, hidden, a child of the root and in the layer list (no clip for null).
    CGUILayer* CreateClipLayer(const char* pszClip, int px, int py);

    // --- What the concrete screens call every step
    // Stars, slot spin, trophy flashes and twinkle; needs m_fStarStart (nothing before it is set).
    void UpdateStarsAndTrophies();
    // One step of the reveal of the run's moves; 1 while moves remain to be shown in the slots.
    int UpdateMoveReveal();

    // The run's moves from the scene's stunt trackers, in order (Open calls it).
    void CollectScoreMoves();
    // The same from the trackers given, finished ones first.
    void CollectScoreMovesOf(const DynArray<CScoreCombo*>& trackers);
    void AddTrophyFlash(int nIndex);
    void DrawStatTexts();

    DynArray<enScoreMove> m_ScoreMoves;
    DynArray<CStunt*> m_Stunts;
    DynArray<unsigned long> m_MoveCounts;
    float m_fRevealStart = kScoreTimeUnset;
    int m_nSlotsRevealed = 0;
    int m_nIconsRevealed = 0;
    int m_nNextSlot = 0;
    CGUILayer* m_pSlotLayers[kRevealSlotCount] = {};
    CGUILayer* m_pIconLayer = nullptr;
    // Supplied by the concrete screen (may be null): they pulse with the reveal's slots and icons.
    CGUILayer* m_pSlotFrameLayer = nullptr;
    CGUILayer* m_pIconFrameLayer = nullptr;
    CTextureHandle* m_pMonitorTexture = nullptr;
    CTextureHandle* m_pBarTexture = nullptr;
    CGUILayer* m_pBarLayer = nullptr;
    CGUILayer* m_pMonitorLayer = nullptr;
    float m_fStarStart = kScoreTimeUnset;
    CGUILayer* m_pStarLayers[kScoreStarCount] = {};
    CVideoWrapper* m_pStarVideo = nullptr;
    DynArray<CGUILayer*> m_TrophyBadges;
    DynArray<CGUILayer*> m_TrophyFlashes;
    int m_nTrophyTipShown = -1;
    float m_fCommitTime = kScoreTimeUnset;
    float m_fUnlockTime = kScoreTimeUnset;
    float m_fFadeAlpha = 1.0f;
    CGUILayer* m_pUnlockLayer = nullptr;
    DynArray<CGUILayer*> m_StatSlots;
    String m_EventName;
    String m_EventTypeName;
    String m_DifficultyName;
    int m_nDifficultyColor = 0;
    int m_bResultsRecorded = 0;
    // The trophy flashes already started (one per trophy of the event).
    int m_abTrophyFlashed[3] = {};
    // The stars already shown.
    int m_abStarShown[kScoreStarCount] = {};
    // Which pictures the buttons show (-1 before the first step).
    int m_bGreyButtons = -1;

private:
    void CreateButtons();
    void CreateMonitor();
    void ReadHeaderTexts();
    void UpdateButtonPictures();
    void ShowMenuAndButtons();
    void UpdateProfileSteps();
    void UpdateUnlockVideos();
    void UpdateUnlockFade();
    int UpdateRecordingKey();
    void UpdateTrophyTips();
    void UpdateButtons();
    void UpdateClocks();
    void UpdateSlotSpin();
    void UpdateTrophyFlashes();
    void UpdateTwinkle(int nStars);
    void ShowStar(int nStar, int nStars);
    void PlayAgain();
    void GoNext();
    void OpenEventBoard();
    // The two companion layers and the three stars, which fade while an unlock video plays.
    int CollectFadingLayers(CGUILayer* apLayers[5]) const;
    void RenderLabels(float fAlpha);
    void RenderHeader();
    void RenderStatusLine(float fAlpha);
};

// The score-screen clock's time (game timer 56).
float ScoreClockTime();
// The screens' whoosh (sound 45) at a pitch between fLowestPitch and 0.4 above it.
void PlayScoreWhoosh(float fLowestPitch);
// The finished event's TargetType; 0 without a current event.
int CurrentEventType();

// A star target as the slot row writes it: "%d %s" with the event type's unit word, Combo Rush (50)
// in thousands ("1K Views") or millions with one decimal ("2.5M Views").
String FormatStarTarget(int nValue, int nEventType);
// The event type's unit word: "Stunts", "Coins", "Views" or "".
const char* StarTargetUnit(int nEventType);
