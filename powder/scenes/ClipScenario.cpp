#include "powder/scenes/ClipScenario.h"

#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameClipLink.h"
#include "powder/App/GameLevelData.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Lines/MapLines.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PhysicsStep.h"
#include "powder/Player/ControllerInput.h"
#include "powder/Player/PlayerController.h"
#include "powder/scenes/BallStateHash.h"
#include "powder/scenes/ClipScenarioPlayer.h"
#include "powder/scenes/CollisionScene.h"
#include "testkit/game/RecordingGameManager.h"
#include "testkit/game/RecordingSoundPlayer.h"
#include "testkit/game/RecordingStuntFeed.h"
#include "testkit/game/ScopedTalents.h"
#include "testkit/game/ScriptedInput.h"

#include <cstring>

namespace
{

// Where the bodies stand, in level units: two Drobbles on the platform either side of the spike, one
// above the spike, and a crowd on the floor of the level boundary.
const D3DXVECTOR2 kFirstDrobble(330.0f, 280.0f);
const D3DXVECTOR2 kSecondDrobble(640.0f, 280.0f);
const D3DXVECTOR2 kAboveSpike(520.0f, 380.0f);
constexpr int kCrowdBodies = 8;
constexpr int kCrowdSide = 4;
constexpr float kCrowdX = 1000.0f;
constexpr float kCrowdGap = 90.0f;
constexpr float kCrowdY = 70.0f;
// Lit bombs stand in a row above the crowd; above 2.5 a bomb's hit timer lights it.
constexpr float kBombsX = 1000.0f;
constexpr float kBombGap = 36.0f;
constexpr float kBombsY = 220.0f;
constexpr float kLitHitTimer = 3.0f;

// The map, the bodies, the game manager, the player's controller and talents, and the clip link of the
// game, made in that order and gone in reverse.
class CClipWorld
{
public:
    CClipWorld(const TClipScenarioOptions& options, std::string& error)
        : m_World(CCollisionScene::kGameFrames), m_Talents(options.talents)
    {
        DCR_ResetAlternateSeeds();
        DCR_GetCountedGenerator().Reset();
        CGameScene& scene = Scene();
        // The whole-level clip names the level by the CRC its recording start calculates.
        scene.m_pLevelData = &m_Level;
        scene.m_pStuntFeed = &m_Stunts;
        TLineLoadContext context;
        context.m_MapFolder = MapFolderOf(options.mapPath.c_str());
        context.m_ReportProblem = [&error](const std::string& problem) { error += problem + "\n"; };
        if (AddMapLinesToScene(scene, options.mapPath.c_str(), context) == 0 && error.empty())
            error = options.mapPath + ": the map gives no lines";
        if (!error.empty())
            return;
        m_World.AddDrobble(kFirstDrobble);
        m_World.AddDrobble(kSecondDrobble);
        m_World.AddDrobble(kAboveSpike);
        for (int i = 0; i < kCrowdBodies; ++i)
        {
            const D3DXVECTOR2 vAt(kCrowdX + kCrowdGap * static_cast<float>(i), kCrowdY);
            m_World.AddGridBody(vAt, JELLY_DROBBLE, kCrowdSide, kCrowdSide);
        }
        AddLitBombs(options.nLitBombs);
        if (options.pPool)
        {
            m_World.Pass().SetWorkManager(options.pPool);
            scene.m_pPhysicsStep->SetPoolEveryPass(true);
        }
        // After the world: a scene made while a game manager runs would read the event's colour file.
        m_pManager = std::make_unique<CRecordingGameManager>();
        m_pLink = std::make_unique<CGameClipLink>();
        scene.m_apControllers[0] = new CPlayerController(0, kAnyColor);
        scene.m_nControllers = 1;
        m_bLoaded = true;
    }
    ~CClipWorld()
    {
        Scene().m_pStuntFeed = nullptr;
        Scene().m_pLevelData = nullptr;
        m_pLink.reset();
    }
    CClipWorld(const CClipWorld&) = delete;
    CClipWorld& operator=(const CClipWorld&) = delete;

    bool IsLoaded() const { return m_bLoaded; }
    CGameScene& Scene() { return m_World.Scene(); }
    CPlayerController& Controller() { return *Scene().m_apControllers[0]; }
    CGameManager& Manager() { return *m_pManager; }

    // One game update with the input of update n; the state hash after it.
    std::uint64_t Update(CScriptedInput& input, int n)
    {
        input.BeginUpdate(*m_pManager, n);
        ++m_pManager->m_nFrameCount;
        CGameScene& scene = Scene();
        scene.UpdateClipHousekeeping();
        scene.UpdatePhysicsFrame();
        for (std::uint32_t i = 0; i < scene.m_nControllers; ++i)
            scene.m_apControllers[i]->Update();
        input.EndUpdate(*m_pManager, n);
        return HashBallStates(*Scene().m_pPhysics);
    }

    int CountBombs()
    {
        int n = 0;
        for (const CPowderGroup* pGroup : Scene().m_Groups)
            n += pGroup->m_nJellyType == JELLY_BOMB ? 1 : 0;
        return n;
    }

private:
    void AddLitBombs(int nBombs)
    {
        for (int i = 0; i < nBombs; ++i)
        {
            CPowderGroup* pGroup =
                m_World.AddBomb(D3DXVECTOR2(kBombsX + kBombGap * static_cast<float>(i), kBombsY));
            if (!pGroup)
                return;
            pGroup->SetColorIndex(0);
            pGroup->m_Powders[0]->m_fHitTimer = kLitHitTimer;
        }
    }

    // Declared first: the groups still hold voices when the world goes.
    CRecordingSoundPlayer m_Sounds;
    CRecordingStuntFeed m_Stunts;
    CCollisionScene m_World;
    CScopedTalents m_Talents;
    CGameLevelData m_Level;
    std::unique_ptr<CRecordingGameManager> m_pManager;
    std::unique_ptr<CGameClipLink> m_pLink;
    bool m_bLoaded = false;
};

} // namespace

namespace
{
// The scripted player's play in a fresh world, recorded into a whole-level clip or not at all.
std::unique_ptr<CEventRecorder> PlayScripted(const TClipScenarioOptions& options, bool bRecord,
                                             TClipPlayResult& result, std::string& error, bool& bPlayed)
{
    bPlayed = false;
    CClipWorld world(options, error);
    if (!world.IsLoaded())
        return nullptr;
    CGameScene& scene = world.Scene();
    CScriptedInput input;
    input.Start(world.Manager());
    CScriptedPlayer player(world.Controller(), input);
    if (bRecord)
        scene.StartFullRecording();
    result.hashes.clear();
    for (int n = 0; n < options.nUpdates; ++n)
    {
        player.Act(n);
        result.hashes.push_back(world.Update(input, n));
    }
    result.nDrawCount = DCR_GetCountedGenerator().GetDrawCount();
    result.nBombsLeft = world.CountBombs();
    result.notes = player.TakeNotes();
    bPlayed = true;
    std::unique_ptr<CEventRecorder> pClip(scene.m_pRecorder);
    scene.m_pRecorder = nullptr;
    scene.m_bRecording = 0;
    return pClip;
}
} // namespace

std::unique_ptr<CEventRecorder> RecordScriptedPlay(const TClipScenarioOptions& options,
                                                   TClipPlayResult& result, std::string& error)
{
    bool bPlayed = false;
    return PlayScripted(options, true, result, error, bPlayed);
}

bool PlayScriptedLive(const TClipScenarioOptions& options, TClipPlayResult& result, std::string& error)
{
    bool bPlayed = false;
    PlayScripted(options, false, result, error, bPlayed);
    return bPlayed;
}

namespace
{
// Plays the clip the game manager holds cued; the world is fresh and its level current.
bool PlayCuedClip(CClipWorld& world, const TClipScenarioOptions& options, TClipPlayResult& result,
                  std::string& error)
{
    CGameScene& scene = world.Scene();
    CScriptedInput input;
    input.Start(world.Manager());
    scene.StartFullPlayback();
    if (!scene.IsClipPlayback())
    {
        error = "the clip has no events to play";
        return false;
    }
    result.hashes.clear();
    for (int n = 0; n < options.nUpdates; ++n)
        result.hashes.push_back(world.Update(input, n));
    result.nDrawCount = DCR_GetCountedGenerator().GetDrawCount();
    result.nBombsLeft = world.CountBombs();
    result.bDesync = scene.m_pRecorder ? scene.m_pRecorder->m_bDesync : 1u;
    return true;
}
} // namespace

bool ReplayClip(const TClipScenarioOptions& options, std::unique_ptr<CEventRecorder> pClip,
                TClipPlayResult& result, std::string& error)
{
    CClipWorld world(options, error);
    if (!world.IsLoaded())
        return false;
    // The level's CRC as a recording of this world names it.
    world.Scene().CalculateLevelCRC();
    delete world.Manager().m_pEventRecorder;
    world.Manager().m_pEventRecorder = pClip.release();
    return PlayCuedClip(world, options, result, error);
}

bool ReplayClipBytes(const TClipScenarioOptions& options, const std::vector<std::uint8_t>& bytes,
                     TClipPlayResult& result, std::string& error)
{
    CClipWorld world(options, error);
    if (!world.IsLoaded())
        return false;
    world.Scene().CalculateLevelCRC();
    CMemoryStream stream;
    if (!stream.SetSize(bytes.size()))
    {
        error = "no memory for the clip";
        return false;
    }
    if (!bytes.empty())
        std::memcpy(stream.GetData(), bytes.data(), bytes.size());
    auto pClip = std::make_unique<CEventRecorder>(1, 0);
    pClip->Parse(stream);
    if (!pClip->GetRefusal().empty())
    {
        error = pClip->GetRefusal();
        return false;
    }
    delete world.Manager().m_pEventRecorder;
    world.Manager().m_pEventRecorder = pClip.release();
    return PlayCuedClip(world, options, result, error);
}
