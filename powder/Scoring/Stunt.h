#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Scoring/ScoreMove.h"

class CPowderBall;
class CTempSprite;

// A powder ball a stunt acts on, with where it was when it became a target. Kept as one record so the
// target and its start position can never fall out of step when targets are added or removed.
struct TStuntTarget
{
    CPowderBall* pPowder = nullptr;
    D3DXVECTOR2 vStart;
};

// One stylish event of the player's bodies (a slide, a split, a magnet pull ...). The tracker merges
// repeated events of one stunt and performs it once it has points. Copies are deep.
class CStunt : public CScoreMove
{
public:
    // Stunt type 28 (none), time stamp from the scene, time left -1, direction (1, 0).
    CStunt();
    // A stunt of the type staying open for fTimeLeft seconds; base points by type, and for the
    // types that score at once points := base x the stunt multiplier.
    CStunt(int nType, float fTimeLeft);

    // 1 when the powder ball was appended, 0 when it was listed already.
    int AddActor(CPowderBall* pPowder);
    // Also notes the powder ball's current centre as its start.
    int AddTarget(CPowderBall* pPowder);
    int AddPartner(CPowderBall* pPowder);
    int HasTarget(const CPowderBall* pPowder) const;
    // The physics code's names for the same two lists.
    int AddPowder(CPowderBall* pPowder) { return AddActor(pPowder); }
    int AddBall(CPowderBall* pPowder) { return AddTarget(pPowder); }
    void SetPosition(const D3DXVECTOR2& vPosition) { m_vPosition = vPosition; }

    // Turns a scored stunt into the player's reward.
    void Perform();
    void PinIconToTutorialPopup(CTempSprite* pSprite, int nPopupKind);

    int m_nStuntType = SCORE_NONE;
    // Seconds the stunt stays open; negative once finished.
    float m_fTimeLeft = -1.0f;
    // -1 until the stunt has points, then the scene time the tracker first saw it scored.
    float m_fScoredTime = -1.0f;
    D3DXVECTOR2 m_vDirection{1.0f, 0.0f};
    // For slides, the surface the slide runs on.
    const void* m_pSurface = nullptr;
    DynArray<CPowderBall*> m_Actors;
    DynArray<TStuntTarget> m_Targets;
    DynArray<CPowderBall*> m_Partners;
    int m_nBasePoints = 0;
    int m_nHits = 0;
    int m_nSplitIndex = 0;
    DynArray<D3DXVECTOR2> m_SplitPoints;
};

// Base points of a stunt type; 0 for anything that is not a stunt type.
int GetStuntBasePoints(int nStuntType);
// The HUD label of a stunt icon (low 24 bits of the index); "" beyond the table.
const char* GetStuntIconName(int nIndex);
