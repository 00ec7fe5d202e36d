#include "powder/scenes/DrobbleLife.h"

#include "coreengine/math/Random.h"
#include "powder/Lines/MapLines.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/scenes/PositionHash.h"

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
// A story that has not ended by then never will (a body stuck somewhere).
constexpr float kLongestStory = 30.0f;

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

CDrobbleLifeScene::CDrobbleLifeScene(const char* pszMapPath) : m_World(CCollisionScene::kGameFrames)
{
    DCR_ResetAlternateSeeds();
    CGameScene& scene = Scene();
    scene.m_pStuntFeed = &m_Stunts;
    TLineLoadContext context;
    context.m_MapFolder = MapFolderOf(pszMapPath);
    context.m_ReportProblem = [this](const std::string& problem) { m_Problems.push_back(problem); };
    m_nLines = AddMapLinesToScene(scene, pszMapPath, context);
    const D3DXVECTOR2 vHome(kHomeX, kHomeY);
    m_pDrobble = m_World.AddDrobble(vHome);
    m_pDrobble->StartEntryFlight(vHome);
    m_pDrobble->m_nState = GROUP_STATE_ENTRY_FLIGHT;
    NoteChanges();
}

CDrobbleLifeScene::~CDrobbleLifeScene()
{
    Scene().m_pStuntFeed = nullptr;
}

bool CDrobbleLifeScene::Step()
{
    if (m_Phase == kOver)
        return false;
    m_World.Step();
    NoteChanges();
    Direct();
    return m_Phase != kOver;
}

void CDrobbleLifeScene::Direct()
{
    CPowderGroup& group = *m_pDrobble;
    const float fInPhase = SceneTime() - m_fPhaseStart;
    auto enter = [this](EPhase phase)
    {
        m_Phase = phase;
        m_fPhaseStart = SceneTime();
    };
    if (SceneTime() > kLongestStory)
    {
        Note("the story did not end in time");
        enter(kOver);
        return;
    }
    switch (m_Phase)
    {
    case kEntering:
        if (group.m_nState == GROUP_STATE_NORMAL)
            enter(kSettling);
        break;
    case kSettling:
        if (group.m_bReady && fInPhase > kRestBeforeLaunch)
        {
            group.Launch(kLaunchFromRest, 0);
            enter(kLaunched);
        }
        break;
    case kLaunched:
        if (group.m_nActionMode == 0 && group.m_bAirborne && fInPhase > kFlightBeforeAction)
        {
            group.Launch(kMidAirAction, 1);
            enter(kActing);
        }
        break;
    case kActing:
        if (group.m_nState == GROUP_STATE_AFTER_ACTION)
            enter(kSpinning);
        break;
    case kSpinning:
        if (group.m_fStateTime >= kSpinShown)
        {
            Note("stopped 2.5 s into the spin (state time)");
            enter(kOver);
        }
        break;
    case kOver:
        break;
    }
}

void CDrobbleLifeScene::NoteChanges()
{
    const CPowderGroup& group = *m_pDrobble;
    if (group.m_nState == m_nLastState && group.m_nActionMode == m_nLastMode)
        return;
    const bool bLanded = m_nLastState == GROUP_STATE_ENTRY_FLIGHT && group.m_nState == GROUP_STATE_NORMAL;
    m_nLastState = group.m_nState;
    m_nLastMode = group.m_nActionMode;
    char szHome[64] = "";
    if (bLanded)
        std::snprintf(szHome, sizeof(szHome), ", landed %.5f from home",
                      static_cast<double>(LandingDistanceFromHome()));
    char szLine[256];
    std::snprintf(szLine, sizeof(szLine), "t=%.4f state=%d (%s) mode=%d speed=%.1f stunts=%zu sounds=%zu%s",
                  static_cast<double>(SceneTime()), group.m_nState, StateName(group.m_nState),
                  group.m_nActionMode, static_cast<double>(Length(group.m_vVelocity)),
                  m_Stunts.m_Stunts.size(), m_Sounds.Played().size(), szHome);
    m_Notes.emplace_back(szLine);
}

void CDrobbleLifeScene::Note(const char* pszWhat)
{
    char szLine[256];
    std::snprintf(szLine, sizeof(szLine), "t=%.4f %s", static_cast<double>(SceneTime()), pszWhat);
    m_Notes.emplace_back(szLine);
}

float CDrobbleLifeScene::LandingDistanceFromHome()
{
    const float fStep = Scene().m_fStepTime;
    float fFarthest = 0.0f;
    for (int i = 0; i < m_pDrobble->m_Balls.GetSize(); ++i)
    {
        const CBasicBall& ball = *m_pDrobble->m_Balls[i];
        fFarthest = std::fmax(fFarthest, Length(ball.m_vPos - ball.m_vVel * fStep - ball.m_vHomePos));
    }
    return fFarthest;
}

std::vector<std::string> CDrobbleLifeScene::TakeNotes()
{
    std::vector<std::string> notes;
    notes.swap(m_Notes);
    return notes;
}

std::uint64_t CDrobbleLifeScene::PositionHash()
{
    return HashBallPositions(*Scene().m_pPhysics);
}
