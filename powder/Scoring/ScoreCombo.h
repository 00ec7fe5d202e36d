#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Scoring/OpenStuntIndex.h"
#include "powder/Scoring/ScoreMove.h"
#include "powder/Scoring/Stunt.h"

#include <cstdint>
#include <vector>

class CBaseStuntDisplayer;
class CPowderBall;
class CPowderGroup;
class CTextureHandle;

// The scene's collector of stunts, score moves and the running combo. The scene keeps the current
// one and a list of finished ones; a tracker owns its displayers and its stunt and move records.
class CScoreCombo
{
public:
    // Scene time as creation time; the combo-rush flag follows the scene's game mode (50).
    CScoreCombo();
    // Deletes the displayers, then the records.
    ~CScoreCombo();
    CScoreCombo(const CScoreCombo&) = delete;
    CScoreCombo& operator=(const CScoreCombo&) = delete;

    // The running combo's count when a combo runs and the count is at least 1, else 1.
    int GetComboCount() const;
    // The combo count in Combo Rush (count at least 1), else 1.
    int GetMultiplier() const;

    // A stunt event: dropped, merged into an open stunt of its kind, or stored (and performed at once
    // when it arrives with points).
    void AddStunt(const CStunt& stunt);
    // A score move: stored, or folded into a stored pickup move of the same colour.
    void AddScoreMove(CScoreMove& move);
    // A powder ball was popped or collected: the combo is refreshed, the pop counted, and open stunts
    // that the pop concerns are hit.
    void RegisterPop(CPowderBall* pPowder);
    // One pop for the stunt; true when the stunt scored with it.
    bool HitStunt(CStunt& stunt, CPowderBall* pPowder);
    // One combo step (none for an increment below 1e-6); returns the multiplier as it stood before.
    int BumpCombo(float fIncrement);
    // Once per scene update: tracked flags, stunt countdowns, the combo timer, the displayers.
    void Update();
    // A running combo ends now (sound, empty icon, and a fresh tracker); nothing without one.
    void EndCombo();
    // Archives this tracker into the scene's finished combos and installs a new one. The object stays
    // alive (the scene owns it) but is no longer current.
    void Retire();
    // Takes over another tracker's records and combo state: every member but the displayers, which
    // stay with the tracker that made them (a checkpoint's copy draws nothing and owns nothing).
    void CopyStateFrom(const CScoreCombo& other);
    // Every Slide stunt finishes.
    void EndSlides();
    // The first stunt of the type (finished or not) holding any of the powder balls: among its targets
    // for bombs, among its actors otherwise; null when none.
    CStunt* FindStuntWithBalls(int nType, const DynArray<CPowderBall*>& powders);
    // Confetti burst at a HUD stunt icon (null: the HUD's combo position).
    void EmitComboConfetti(float fSize, float fBase, std::uint32_t dwColor, float fSpread, int bSpecial,
                           const CTextureHandle* pIcon);
    // The displayers in the scene's main pass and in its glow pass.
    void RenderAll();
    void RenderGlowAll();

    DynArray<CBaseStuntDisplayer*> m_Displayers;
    DynArray<CScoreMove> m_ScoreMoves;
    DynArray<CStunt> m_Stunts;
    int m_nMovePoints = 0;
    int m_nComboCount = 0;
    float m_fCreatedAt = 0.0f;
    float m_fLatestEvent = 0.0f;
    float m_fComboTime = 0.0f;
    float m_fDisplaySize = 1.0f;
    int m_bWarningPlayed = 0;
    int m_bComboRush = 0;
    D3DXVECTOR2 m_vLastMovePosition;
    int m_bForceCelebration = 0;
    // A stunt has been performed in this tracker: a combo runs.
    int m_bComboActive = 0;
    int m_nStuntsPerformed = 0;
    // Launches in the air (plain or with a talent) while this tracker was current.
    int m_nMidAirActions = 0;
    int m_nPops = 0;
    float m_fLastPopTime = 0.0f;
    D3DXVECTOR2 m_vLastPopPosition;
    // Remaining part of the combo timer, 1 - elapsed / window.
    float m_fComboBar = 0.0f;

private:
    // The open stunts a pop may concern, and the scratch list of them for one pop.
    COpenStuntIndex m_OpenIndex;
    std::vector<int> m_PopCandidates;
    // Pieces of AddStunt and RegisterPop.
    bool IsDropped(const CStunt& stunt) const;
    CStunt* FindMatch(const CStunt& stunt);
    void Merge(CStunt& into, const CStunt& stunt);
    bool IsHitBy(const CStunt& stunt, const CPowderBall& powder) const;
    void HitIfOpen(CStunt& stunt, CPowderBall* pPowder);
    bool HitSplit(CStunt& stunt, CPowderBall& powder);
    void CountPop(CPowderBall& powder);
    // Pieces of Update.
    void MarkTrackedPowders();
    void CountDownStunts();
    void UpdateComboTimer();
    void UpdateDisplayers();
    void Celebrate();
};

// Seconds a combo stays open without a new step; shared with the HUD's combo bar. 5.0 until the first
// counted step of the run, then set by every counted step.
extern float gComboWindow;
inline constexpr float kInitialComboWindow = 5.0f;

// The multiplier a combo of the count gives: in Combo Rush (bComboRush) the count itself (1 below 1),
// elsewhere half the count limited to 1..10. bComboRushMode is the scene's mode being Combo Rush.
int ComboMultiplier(int nCount, int bComboRushMode, int bComboRush);
// The combo window after a counted step that brought the count to nCount.
float ComboWindowAfter(int nCount);

// Achievements on a group's per-type stunt flags and counts.
void CheckGroupStuntAchievements(CPowderGroup* pGroup);
