#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstddef>
#include <map>
#include <vector>

class CGameScene;
class CPowderGroup;
class CScriptedInput;

// Where a body is in one update: what tells it apart from the others, its centre and size, and whether
// it is still flying in.
struct TRestPlace
{
    const void* pBody = nullptr;
    D3DXVECTOR2 vCentre = D3DXVECTOR2(0.0f, 0.0f);
    float fRadius = 0.0f;
    bool bEntering = false;
};

// Tells when a level has come to rest: every body has moved less than its own size (and at least a
// few units) over the last second. A faced disc keeps wobbling about its place, at times at 100 units
// a second, and never stands still: the speed of one update says nothing, where it went over a second
// does.
class CRestWatch
{
public:
    // One second of game updates.
    static constexpr std::size_t kWindow = 75;
    static constexpr float kSmallestAllowance = 4.0f;

    // Notes where every body is; once per update. A body flying in starts its window again.
    void Note(const std::vector<TRestPlace>& places);
    void Note(const CGameScene& scene);
    bool IsAtRest() const;
    void Forget() { m_Trails.clear(); }

private:
    struct TTrail
    {
        float fRadius = 0.0f;
        std::vector<D3DXVECTOR2> centres;
    };
    std::map<const void*, TTrail> m_Trails;
};

// Plays a round for its targets, reading them from the round and the bodies from the scene:
// - a Slide target: the Drobble that landed on a slide line is launched down it as soon as it is in
//   hand (it slides off by itself), with a full charge; sliding fast counts as flying, so the press is
//   an air strike along the slide;
// - every unlit bomb: the nearest launchable Drobble of its colour (only its drops light the bomb) is
//   chosen (Shift, the aim pointing at it) and slammed onto the bomb: a steep quick throw whose top
//   lies over the bomb, then the air strike from the top straight down at it;
// - other targets still unmet: the nearest launchable Drobble is thrown up and slammed down where it
//   stands (every air strike is a stunt);
// - with nothing left to throw it waits for the round to settle, and skips it once everything has
//   rested a while (CRestWatch).
// A failed try is played again with the top of each throw at a bomb moved a little, one way then the
// other: the play is exact, so the same throws would fail again.
class CTargetRoundPlayer
{
public:
    CTargetRoundPlayer(CGameScene& scene, CScriptedInput& input);

    // A round or a retry starts: its plan starts again.
    void Restart(int nTry);
    // The input of update n, before the update runs.
    void Act(int nUpdate);

private:
    struct TMove
    {
        CPowderGroup* pGroup = nullptr;
        CPowderGroup* pBomb = nullptr;
        D3DXVECTOR2 vAim = D3DXVECTOR2(1.0f, 0.0f);
        int nHoldUpdates = 0;
        bool bAirStrike = false;
        bool bSlide = false;
    };
    enum class EStep
    {
        kWaitForLanding,
        kChoose,
        kSelect,
        kLaunch,
        kInFlight,
        kWaitForEnd,
    };

    // Notes the Drobble that touched a slide line first in this try, and the line's downhill way: it
    // bounces on and off the line as it lands.
    void NoteSlider();
    bool PlanMove(TMove& move) const;
    bool PlanSlide(TMove& move) const;
    bool PlanBomb(TMove& move) const;
    bool PlanStunt(TMove& move) const;
    CPowderGroup* HeldGroup() const;
    bool IsAnyEntering() const;
    bool IsUnmet(const char* pszTarget) const;
    bool IsLaunchable(const CPowderGroup& group) const;
    // The aim of the quick throw whose top lies over the bomb.
    D3DXVECTOR2 AimAtBomb(const CPowderGroup& group, const CPowderGroup& bomb) const;
    void PointCursor(int nUpdate, const D3DXVECTOR2& vAim);
    void Enter(EStep step, int nUpdate);

    CGameScene& m_Scene;
    CScriptedInput& m_Input;
    CRestWatch m_Rest;
    EStep m_Step = EStep::kWaitForLanding;
    int m_nStepSince = 0;
    int m_nTry = 0;
    int m_nSelectTries = 0;
    bool m_bAirStrikeUsed = false;
    TMove m_Move;
    CPowderGroup* m_pSlider = nullptr;
    D3DXVECTOR2 m_vSlideDown = D3DXVECTOR2(1.0f, 0.0f);
};
