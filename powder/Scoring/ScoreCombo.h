#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Scoring/ScoreMove.h"
#include "powder/Scoring/Stunt.h"

class CBaseStuntDisplayer;
class CPowderBall;
class CTempSprite;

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

    void AddStunt(const CStunt& stunt);
    void AddScoreMove(CScoreMove& move);
    void RegisterPop(CPowderBall* pPowder);
    int BumpCombo(float fIncrement);
    void Update();
    void EndCombo();
    void Retire();
    void EndSlides();
    CStunt* FindStuntWithBalls(int nType, const DynArray<CPowderBall*>& powders);
    void EmitComboConfetti(float fSize, float fBase, unsigned int dwColor, float fSpread, int bSpecial,
                           CTempSprite* pIcon);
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
};

// Seconds a combo stays open without a new step; shared with the HUD's combo bar.
extern float gComboWindow;
