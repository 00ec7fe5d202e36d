/*
 * Runs one catalogue event of the game without a display, one update at a time, and returns a hash
 * of the ball states after each. The constructor resets the random state and installs the services
 * a run needs; Load then picks the event, lets the game manager load its stage and strips the
 * intro, HUD and camera from the scene. After that an attempt begins either with StartAttempt or
 * with StartPlayback, and Update is called once per frame. The scene belongs to the manager, and
 * the methods steer it through its flags, so their order matters.
 */
#include "powder/scenes/HeadlessLevel.h"

#include "coreengine/math/Random.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/ConfettiShape.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameScene.h"
#include "powder/scenes/BallStateHash.h"
#include "testkit/game/ScriptedInput.h"

#include <cstdio>

namespace
{
// The three folder names of "theme/stage/event"; fewer when the path has fewer parts.
std::vector<std::string> PathParts(const std::string& path)
{
    // Empty parts are dropped, so leading, trailing and doubled separators do not count: "/a//b/"
    // gives two parts, a and b.
    std::vector<std::string> parts;
    std::string part;
    for (char c : path)
    {
        if (c == '/' || c == '\\')
        {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        }
        else
        {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// "theme,stage,event" as three numbers from 1; false for anything else.
bool ReadEventNumbers(const std::string& text, int (&anNumbers)[3])
{
    // The %c after the third number catches leftover text: "1,2,3" converts three items and
    // passes, "1,2,3x" converts four and fails, "1,2" converts two and fails.
    char cRest = 0;
    return std::sscanf(text.c_str(), "%d,%d,%d%c", &anNumbers[0], &anNumbers[1], &anNumbers[2], &cRest) ==
               3 &&
           anNumbers[0] > 0 && anNumbers[1] > 0 && anNumbers[2] > 0;
}

// Calls the predicate once per item, in order from 0, and stops at the first match. The lambdas in
// SelectEvent count their own calls to know the index, so they depend on this order.
template <typename T, typename F> int IndexWhere(const DynArray<T*>& items, F matches)
{
    for (int i = 0; i < items.GetSize(); ++i)
    {
        if (matches(*items[i]))
            return i;
    }
    return -1;
}
} // namespace

CHeadlessLevel::CHeadlessLevel(const THeadlessLevelOptions& options)
    : m_Options(options), m_Talents(options.talents)
{
    // The random state goes back to its start before the manager is made, so a run does not depend
    // on what ran earlier in the process.
    DCR_ResetAlternateSeeds();
    DCR_GetCountedGenerator().Reset();
    m_pManager = std::make_unique<CRecordingGameManager>();
    // The bodies wear the game's faces: they steer the sticky floor rule, so a replay needs them.
    m_pManager->ServeFaces();
    m_pLink = std::make_unique<CGameClipLink>();
    // An audio object the caller has already installed stays in use; m_pAudio is then null, which
    // the destructor checks before it clears anything.
    if (!GetGameAudio())
    {
        m_pAudio = std::make_unique<CRecordingGameAudio>();
        SetGameAudio(m_pAudio.get());
    }
    if (options.bGameRoundServices)
    {
        m_pRoundServices = std::make_unique<CGameRoundServices>(*m_pManager);
        m_pPreviousRoundServices = SetRoundServices(m_pRoundServices.get());
    }
}

CHeadlessLevel::~CHeadlessLevel()
{
    // The members are destroyed only after this body, so the previous services are back in place
    // before the ones made here go.
    if (m_pRoundServices)
        SetRoundServices(m_pPreviousRoundServices);
    m_pLink.reset();
    // Cleared only when the installed audio is still the one made here; audio set by somebody else
    // is left alone.
    if (m_pAudio && GetGameAudio() == m_pAudio.get())
        SetGameAudio(nullptr);
}

CGameScene& CHeadlessLevel::Scene()
{
    // The manager must hold a scene by now; Load first comes here after LoadCurrentStage has
    // succeeded.
    return *m_pManager->m_pScene;
}

bool CHeadlessLevel::SelectEvent(std::string& error)
{
    CGameManager& manager = *m_pManager;
    manager.SetUpFolders();
    manager.LoadCatalogue();
    const std::vector<std::string> parts = PathParts(m_Options.eventPath);
    int anNumbers[3] = {};
    const bool bNumbered = ReadEventNumbers(m_Options.eventPath, anNumbers);
    if (parts.size() != 3 && !bNumbered)
    {
        error = "\"" + m_Options.eventPath + "\" is not theme/stage/event";
        return false;
    }
    // Folders are matched by name, numbers ("1,1,1") by their place in the catalogue.
    auto matches = [&](int nPart, int nIndex, const String& folder)
    { return bNumbered ? anNumbers[nPart] == nIndex + 1 : parts[nPart] == folder.c_str(); };
    // Each lambda carries its own counter i, which follows the index in IndexWhere. With "2,1,3"
    // the theme at index 1 matches, then the stage at index 0 within it, then the event at index
    // 2.
    const int nTheme = IndexWhere(manager.m_Themes, [&, i = 0](const CGameTheme& t) mutable
                                  { return matches(0, i++, t.m_strFolder); });
    const int nStage =
        nTheme < 0 ? -1
                   : IndexWhere(manager.m_Themes[nTheme]->m_Stages, [&, i = 0](const CGameStage& s) mutable
                                { return matches(1, i++, s.m_strFolder); });
    // A miss on an outer level passes -1 inwards, so the single test of nEvent below covers all
    // three levels.
    const int nEvent = nStage < 0 ? -1
                                  : IndexWhere(manager.m_Themes[nTheme]->m_Stages[nStage]->m_Events,
                                               [&, i = 0](const CGameLevelData& e) mutable
                                               { return matches(2, i++, e.m_strFolder); });
    if (nEvent < 0)
    {
        error = "the catalogue under " + std::string(manager.m_strWorldsFolder.c_str()) + " has no event " +
                m_Options.eventPath;
        return false;
    }
    manager.SelectTheme(nTheme);
    manager.SelectStage(nStage);
    manager.SelectEvent(nEvent);
    return true;
}

bool CHeadlessLevel::Load(std::string& error)
{
    if (!SelectEvent(error))
        return false;
    // The confetti shapes the loader gives the game: pops throw them.
    if (m_pManager->m_ConfettiShapes.IsEmpty())
        LoadConfettiShapeTable(m_pManager->m_strDataFolder, m_pManager->m_ConfettiShapes);
    // Loads what SelectEvent chose, so it has to come after it. The presentation is removed only
    // afterwards, because the load is what fills the scene.
    if (!m_pManager->LoadCurrentStage())
    {
        error = "the map " + std::string(m_pManager->m_strMapPath.c_str()) + " is missing";
        return false;
    }
    LeaveOutPresentation();
    return true;
}

void LeaveOutUnbuiltPresentation(CGameScene& scene)
{
    // Deleting a null pointer does nothing, so parts the scene lacks need no test; setting each
    // pointer to null keeps it from being used or deleted again.
    delete scene.m_pLevelIntro;
    scene.m_pLevelIntro = nullptr;
    delete scene.m_pHUD;
    scene.m_pHUD = nullptr;
    delete scene.m_pSprites;
    scene.m_pSprites = nullptr;
}

void CHeadlessLevel::LeaveOutPresentation()
{
    CGameScene& scene = Scene();
    // No intro and no HUD: nobody watches. The temporary sprites stay: a tutorial's popup is one, and
    // it holds the game until the player accepts it.
    delete scene.m_pLevelIntro;
    scene.m_pLevelIntro = nullptr;
    delete scene.m_pHUD;
    scene.m_pHUD = nullptr;
    delete scene.m_pCamera;
    scene.m_pCamera = new CRecordingCamera();
}

void CHeadlessLevel::StartAttempt()
{
    Scene().RestartLevel();
}

bool CHeadlessLevel::StartPlayback(std::unique_ptr<CEventRecorder> pClip, std::string& error)
{
    CGameScene& scene = Scene();
    // The restart comes before the clip flags are set, since it makes the how-to offer that is
    // withdrawn below.
    scene.RestartLevel();
    // The manager holds its recorder by raw pointer, so the old one is deleted here and the clip's
    // ownership passes over, even if the start then fails.
    delete m_pManager->m_pEventRecorder;
    m_pManager->m_pEventRecorder = pClip.release();
    // Served as a level load serves a cued clip: the restart's offer of the first round's how-to clip
    // is withdrawn, or the first round's start would take it up in the middle of the replay.
    scene.m_bHowToClip = 0;
    scene.m_bRoundClipPending = 0;
    scene.m_bPlaybackRequest = 1;
    scene.StartFirstAttemptClip();
    if (!scene.IsSharedClipPlayback())
    {
        error = "the clip has no events to play";
        return false;
    }
    return true;
}

std::uint64_t CHeadlessLevel::Update(CScriptedInput& input, int nUpdate)
{
    CGameManager& manager = *m_pManager;
    CGameScene& scene = Scene();
    input.BeginUpdate(manager, nUpdate);
    // The frame count rises once per update, before the scene runs, and a pending restart is
    // handled ahead of the scene's update so that it takes effect in this same frame.
    ++manager.m_nFrameCount;
    scene.HandleRestartRequest();
    scene.Update();
    scene.PostStepUpdate();
    input.EndUpdate(manager, nUpdate);
    // Hashed after the post-step work, so that two runs can be compared update by update.
    return HashBallStates(*scene.m_pPhysics);
}

std::unique_ptr<CEventRecorder> CHeadlessLevel::TakeRecording()
{
    if (!IsRecordingWholeLevel())
        return nullptr;
    CGameScene& scene = Scene();
    // Ownership leaves the scene: its pointer and recording flag are cleared so that it neither
    // writes to nor frees the clip. A second call therefore returns null.
    std::unique_ptr<CEventRecorder> pClip(scene.m_pRecorder);
    scene.m_pRecorder = nullptr;
    scene.m_bRecording = 0;
    return pClip;
}

bool CHeadlessLevel::IsRecordingWholeLevel()
{
    const CGameScene& scene = Scene();
    // A recorder alone is not enough: a single round's clip is recorded with m_bSharedClip at 0.
    return scene.m_bRecording && scene.m_bSharedClip && scene.m_pRecorder;
}

void CHeadlessLevel::MarkEventCompleted()
{
    ::MarkEventCompleted(m_LevelRecord);
    // The manager gets only a pointer; the record itself lives in this object.
    m_pManager->user.m_pLevelRecord = &m_LevelRecord;
}
