/*
 * Directs a single Drobble through a fixed sequence of phases and logs its changes of state along
 * the way. The constructor places the body and starts its entry flight; after that each call of
 * Direct notes any change, then tests the one condition that lets the current phase end. Enter
 * restarts the phase clock, which the waits before the two launches are measured against. The
 * launches are the only pushes the story gives; the other phases wait for the group's own state to
 * change.
 */
#include "powder/scenes/DrobbleLife.h"

#include "powder/Physics/BasicBall.h"

#include <cmath>
#include <cstdio>

namespace
{
// The story's timing and launches, in scene seconds and level units per second.
constexpr float kRestBeforeLaunch = 0.5f;
constexpr float kFlightBeforeAction = 0.35f;
constexpr float kSpinShown = 2.5f;
// A launch up and to the right, off the platform; the action then drives the body down-right.
const D3DXVECTOR2 kLaunchFromRest(450.0f, 1150.0f);
const D3DXVECTOR2 kMidAirAction(1300.0f, -200.0f);

const char* StateName(int nState)
{
    switch (nState)
    {
    case GROUP_STATE_NORMAL:
        return "free";
    case GROUP_STATE_ENTRY_FLIGHT:
        return "entry";
    case GROUP_STATE_AFTER_ACTION:
        return "spent";
    default:
        return "?";
    }
}

float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
} // namespace

CDrobbleLifeStory::CDrobbleLifeStory(const char* pszMapPath) : CMapStory(pszMapPath)
{
    // Leaves m_pDrobble null when the map has problems; Direct then ends the story before it
    // touches the body.
    if (!Problems().empty())
        return;
    const D3DXVECTOR2 vHome(kHomeX, kHomeY);
    m_pDrobble = World().AddDrobble(vHome);
    m_pDrobble->StartEntryFlight(vHome);
    m_pDrobble->m_nState = GROUP_STATE_ENTRY_FLIGHT;
    m_fPhaseStart = SceneTime();
    // The remembered state and mode start at -1, so the entry state is noted at once.
    NoteChanges();
}

void CDrobbleLifeStory::Enter(EPhase phase)
{
    m_Phase = phase;
    m_fPhaseStart = SceneTime();
}

void CDrobbleLifeStory::Direct()
{
    if (!m_pDrobble)
    {
        End("no Drobble: the map did not load");
        return;
    }
    NoteChanges();
    CPowderGroup& group = *m_pDrobble;
    const float fInPhase = SceneTime() - m_fPhaseStart;
    // Moves on by at most one phase per call, even if the next condition already holds.
    switch (m_Phase)
    {
    case kEntering:
        if (group.m_nState == GROUP_STATE_NORMAL)
            Enter(kSettling);
        break;
    case kSettling:
        if (group.m_bReady && fInPhase > kRestBeforeLaunch)
        {
            group.Launch(kLaunchFromRest, 0);
            Enter(kLaunched);
        }
        break;
    case kLaunched:
        if (group.m_nActionMode == 0 && group.m_bAirborne && fInPhase > kFlightBeforeAction)
        {
            group.Launch(kMidAirAction, 1);
            Enter(kActing);
        }
        break;
    case kActing:
        if (group.m_nState == GROUP_STATE_AFTER_ACTION)
            Enter(kSpinning);
        break;
    case kSpinning:
        // Uses the group's own state clock, not the phase clock, which starts only when Direct
        // sees the change.
        if (group.m_fStateTime >= kSpinShown)
            End("stopped 2.5 s into the spin (state time)");
        break;
    }
}

void CDrobbleLifeStory::NoteChanges()
{
    const CPowderGroup& group = *m_pDrobble;
    if (group.m_nState == m_nLastState && group.m_nActionMode == m_nLastMode)
        return;
    // Must be worked out before m_nLastState is overwritten, as it needs both the old and the new
    // state.
    const bool bLanded = m_nLastState == GROUP_STATE_ENTRY_FLIGHT && group.m_nState == GROUP_STATE_NORMAL;
    m_nLastState = group.m_nState;
    m_nLastMode = group.m_nActionMode;
    char szHome[64] = "";
    if (bLanded)
        std::snprintf(szHome, sizeof(szHome), ", landed %.5f from home",
                      static_cast<double>(LandingDistanceFromHome()));
    char szLine[256];
    std::snprintf(szLine, sizeof(szLine), "state=%d (%s) mode=%d speed=%.1f stunts=%zu sounds=%zu%s",
                  group.m_nState, StateName(group.m_nState), group.m_nActionMode,
                  static_cast<double>(Length(group.m_vVelocity)), Stunts().m_Stunts.size(),
                  Sounds().Played().size(), szHome);
    Note(szLine);
}

float CDrobbleLifeStory::LandingDistanceFromHome()
{
    const float fStep = Scene().m_fStepTime;
    float fFarthest = 0.0f;
    for (int i = 0; i < m_pDrobble->m_Balls.GetSize(); ++i)
    {
        const CBasicBall& ball = *m_pDrobble->m_Balls[i];
        // Takes away the last step's movement before measuring. At 600 units per second and a step
        // of 1/600 s, that is 1 unit, which would otherwise count as distance from home.
        fFarthest = std::fmax(fFarthest, Length(ball.m_vPos - ball.m_vVel * fStep - ball.m_vHomePos));
    }
    return fFarthest;
}
