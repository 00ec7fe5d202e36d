// The level on screen without the menus: the bare game manager holds the event's catalogue entry and
// content folders, the scene loads the level as the game does, the shape builders drop Drobbles over
// it, the scene runs its physics updates and one frame of its passes is read back from the back buffer.
#include "tools/levelshot/LevelShot.h"
#include "powder/Effects/ConfettiCannon.h"
#include "tools/levelshot/LevelShotFaces.h"

#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/LineRender.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Screen/BackBufferPicture.h"
#include "coreengine/Graphics/WindowDesc.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/math/Random.h"
#include "platform/d3d9/D3D9.h"
#include "powder/App/DrobblesMain.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameWiring.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/NotBuiltYet.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Round/RoundLevelCompanions.h"
#include "powder/Scene/GameScene.h"
#include "tools/levelshot/LevelShotParticles.h"
#include "tools/levelshot/LevelShotPicture.h"
#include "tools/rounds/LevelInfoFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr char kWorldsFolder[] = "Data/Worlds";
constexpr char kMapsFolder[] = "Data/Maps/";
constexpr int kDrobbleShape = 0;
constexpr int kPlayerColours = 4;
constexpr UINT kPreferredWidth = 1280;
constexpr UINT kPreferredHeight = 720;
// The game's job queue.
constexpr std::uint32_t kJobSlots = 128;

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The n-th (1-based) sub-folder of `folder` whose name starts with `letter`, in name order.
fs::path NthFolder(const fs::path& folder, char letter, int n)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && !name.empty() && name[0] == letter)
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return n >= 1 && n <= static_cast<int>(found.size()) ? found[static_cast<std::size_t>(n - 1)]
                                                         : fs::path();
}

String Text(const std::string& s)
{
    return String(s.c_str());
}

// The catalogue of the one event: a theme with a stage with the event, selected.
bool InstallEvent(CGameManager& manager, const TLevelShotOptions& options)
{
    fs::path event = NthFolder(kWorldsFolder, 'W', options.anEvent[0]);
    event = event.empty() ? event : NthFolder(event, 'S', options.anEvent[1]);
    event = event.empty() ? event : NthFolder(event, 'E', options.anEvent[2]);
    if (event.empty())
    {
        std::fprintf(stderr, "re-levelshot: no event %d,%d,%d under %s\n", options.anEvent[0],
                     options.anEvent[1], options.anEvent[2], kWorldsFolder);
        return false;
    }
    TLevelInfo info;
    std::string error;
    if (!ReadLevelInfo((event / "LevelInfo.XML").string(), info, error))
    {
        std::fprintf(stderr, "re-levelshot: %s\n", error.c_str());
        return false;
    }
    // The event's theme as the catalogue reads it, with its stages and events.
    const std::string themeFolder = event.parent_path().parent_path().filename().string();
    auto* pTheme = new CGameTheme(Text(themeFolder));
    pTheme->LoadStages(Text(std::string(kWorldsFolder) + "/"), themeFolder.c_str());
    manager.m_Themes.Add(pTheme);
    manager.SelectTheme(0);
    manager.SelectStage(options.anEvent[1] - 1);
    manager.SelectEvent(options.anEvent[2] - 1);
    CGameLevelData* pLevel = manager.GetCurrentLevelData();
    if (!pLevel)
    {
        std::fprintf(stderr, "re-levelshot: the catalogue has no event %d,%d,%d\n", options.anEvent[0],
                     options.anEvent[1], options.anEvent[2]);
        return false;
    }

    if (!options.mapName.empty())
    {
        info.mapName = options.mapName;
        pLevel->m_strMapName = Text(info.mapName);
    }
    std::string base = info.mapName;
    if (const std::size_t dot = base.rfind('.'); dot != std::string::npos)
        base.resize(dot);
    manager.m_strMapPath = Text(kMapsFolder + info.mapName);
    manager.m_strMapFolder = Text(kMapsFolder + base + "/");
    manager.m_strEventFolder = Text(event.string() + "/");
    manager.m_strDataFolder = "Data/";
    manager.m_strTexturesFolder = "Data/Textures/";
    // The level's HUD takes its star from the front end's pictures.
    manager.m_strGUIFolder = "Data/GUI/";
    manager.m_strXMLFolder = "Data/XML/";
    return true;
}

// A Drobble by the game's shape builder at the point, coloured as the rounds colour what they spawn.
bool AddDrobbleTo(CGameScene& scene, const D3DXVECTOR2& vAt, int nColour)
{
    CPowderBall* pPowder = scene.m_PowderPool.Allocate(1);
    CPowderGroup* pGroup = scene.m_GroupPool.Allocate(1);
    if (!pPowder || !pGroup)
        return false;
    pPowder->Reset();
    pGroup->Reset();
    if (!pPowder->BuildShapeInto(*pGroup, vAt, D3DXVECTOR2(0.0f, 0.0f), JELLY_DROBBLE, kDrobbleShape, 0))
    {
        scene.m_GroupPool.Free(pGroup, 1);
        scene.m_PowderPool.Free(pPowder, 1);
        return false;
    }
    pPowder->SetColorIndex(nColour);
    pPowder->SetColor(scene.GetPlayerColor(nColour));
    scene.RebuildBallList();
    return true;
}

// Drobbles spread across the upper half of the level, one player colour after another.
void AddDrobbles(CGameScene& scene, int nCount)
{
    for (int i = 0; i < nCount; ++i)
    {
        const float x = scene.m_fLeft + (scene.m_fRight - scene.m_fLeft) * (static_cast<float>(i) + 1.0f) /
                                            (static_cast<float>(nCount) + 1.0f);
        const float y = scene.m_fBottom + (scene.m_fTop - scene.m_fBottom) * 0.7f;
        if (!AddDrobbleTo(scene, D3DXVECTOR2(x, y), i % kPlayerColours))
            return;
    }
}

// What a shot leaves out of the level, as any headless run does: the level intro, the HUD and the
// sprite list. The camera stays: the shot is taken through it.
void LeaveOutPresentation(CGameScene& scene)
{
    delete scene.m_pLevelIntro;
    scene.m_pLevelIntro = nullptr;
    delete scene.m_pHUD;
    scene.m_pHUD = nullptr;
    delete scene.m_pSprites;
    scene.m_pSprites = nullptr;
}

// A shot shows the level as it is played: its rounds load no recorded clips, so the how-to clip a first
// visit is offered never plays in its place.
class CShotRoundCompanions final : public ILevelRoundCompanions
{
public:
    void CalculateLevelCRC(CGameScene& scene) override { scene.CalculateLevelCRC(); }
    void LoadRoundClips(CGameRound& round) override { (void)round; }
};

CShotRoundCompanions gShotRoundCompanions;

// The event's LED screens in the scene's slot, as the background editor and the tools make them.
void AddBackScreens(CGameScene& scene)
{
    delete scene.m_pBackScreens;
    scene.m_pBackScreens = new CBackScreens();
    scene.m_pBackScreens->Create();
    std::printf("re-levelshot: %d LED screens\n", scene.m_pBackScreens->Screens().GetSize());
}
} // namespace

CLevelShotSession::CLevelShotSession(const TLevelShotOptions& options)
    // Compiled effects go to a folder of this run's own, so that runs side by side never share one.
    : m_Cache((fs::temp_directory_path() / ("re-levelshot-" + std::to_string(getpid()))).string()),
      m_bPostProcess(options.bPostProcess),
      // A shot shows the game as far as it is built: an unbuilt step of the update is named and passed.
      m_bPassedOverBefore(PassOverNotBuiltYet(true))
{
    // The counted generator steers the rounds (where and how bodies come in): a session starts from its
    // start words as the game does, so two sessions in one process play the same frames.
    DCR_ResetAlternateSeeds();
    SetLevelRoundCompanions(&gShotRoundCompanions);
    SetD3D9Backend(options.bNullDevice ? D3D9Backend::Null : D3D9Backend::OpenGL);
    std::error_code error;
    fs::create_directories(m_Cache, error);
    m_pDevice = std::make_unique<CGraphicsDevice>();
    m_pDevice->SetContentFolders("Data/Shaders/", "Data/Textures/");
    m_pDevice->SetEffectCacheFolder(Text(m_Cache + "/"));
    TWindowDesc desc;
    if (options.bGameWindow)
        FillWindowDesc(&desc);
    desc.pfnWndProc = WindowProcedure;
    if (!options.bGameWindow)
    {
        // The game's own size; the device takes the nearest mode the display offers.
        desc.nWidth = kPreferredWidth;
        desc.nHeight = kPreferredHeight;
    }
    if (!m_pDevice->Initialize(&desc))
    {
        std::fprintf(stderr, "re-levelshot: no OpenGL device (run under xvfb-run -a)\n");
        return;
    }
    m_pManager = std::make_unique<CGameManager>();
    gGlobalGameManager = m_pManager.get();
    m_pManager->m_pDevice = m_pDevice->GetDeviceWrapper();
    if (options.bWired)
    {
        // What the booted game sets up for the level on screen: its hooks, the text objects' effects
        // and the wide-line renderer on the device.
        m_pWiring = std::make_unique<CGameWiring>(*m_pManager);
        m_pManager->LoadTextEffects();
        GetLineRender()->Initialize(m_pDevice->GetDeviceWrapper());
        // The front end makes the game's fonts: the score boards' ticker and the HUD write with them.
        m_bOwnsFonts = GetFontList().IsEmpty();
        m_pManager->m_pGameMenu = new GameMenu();
    }
    if (!InstallEvent(*m_pManager, options))
        return;
    // The Drobbles wear the game's faces, made of the face media and the game's pools.
    m_bFaces = options.bFaces;
    if (m_bFaces)
    {
        m_pManager->LoadFaceTypes();
        m_pManager->ServeFaces();
    }
    m_nCannons = options.nCannons;
    // The score boards' star bar shows the shared white texture, which the game's loader loads.
    if (options.bWired)
        m_pManager->LoadTexture(String("White.DDS"), &m_pManager->m_apSharedTextures[kSharedWhiteTexture], 0);
    // Full brightness: the game's fade-in has ended.
    m_pManager->m_fSceneBrightness = 1.0f;
    m_pManager->CreateRenderTargets();
    m_pManager->ResetViewport(0);
    m_nDrobbles = options.nDrobbles;
    m_bLed = options.bLed;
    m_nFlashUpdate = options.nFlashUpdate;
    m_bEventInstalled = true;
    if (options.bLoadLevel)
        LoadLevel();
}

bool CLevelShotSession::LoadLevel()
{
    if (!m_bEventInstalled)
        return false;
    ReleaseScene();
    m_pScene = std::make_unique<CGameScene>();
    m_pScene->LoadLevel();
    LeaveOutPresentation(*m_pScene);
    // The picture shows the level lit, as after its intro.
    m_pManager->m_fSceneBrightness = 1.0f;
    // The camera holds the fit of the main layer, as the level intro holds it.
    if (m_pScene->m_pCamera)
        m_pScene->m_pCamera->SetRefit(1);
    AddDrobbles(*m_pScene, m_nDrobbles);
    if (m_bFaces)
        PutFacesOn(*m_pScene);
    if (m_bLed)
        AddBackScreens(*m_pScene);
    return true;
}

bool CLevelShotSession::AddDrobble(const D3DXVECTOR2& vAt, int nColour)
{
    return m_pScene && AddDrobbleTo(*m_pScene, vAt, nColour % kPlayerColours);
}

void CLevelShotSession::ReleaseScene()
{
    if (m_pScene)
    {
        // The records go back with the pools; the groups are not taken out one by one.
        m_pScene->m_Groups.Resize(0);
        m_pScene->m_Powders.Resize(0);
    }
    m_pScene.reset();
}

CLevelShotSession::~CLevelShotSession()
{
    ReleaseScene();
    if (m_pWiring)
    {
        m_pWiring.reset();
        GetLineRender()->Release();
    }
    PassOverNotBuiltYet(m_bPassedOverBefore);
    SetLevelRoundCompanions(nullptr);
    if (gGlobalGameManager == m_pManager.get())
        gGlobalGameManager = nullptr;
    m_pManager.reset();
    // The fonts the front end made go before the device they were made on.
    if (m_bOwnsFonts)
        DeleteAllFonts();
    m_pDevice.reset();
    std::error_code error;
    fs::remove_all(m_Cache, error);
}

void CLevelShotSession::RunUpdates(int nUpdates)
{
    for (int i = 0; i < nUpdates; ++i)
        RunUpdate();
}

void CLevelShotSession::RunUpdate()
{
    CGameScene& scene = *m_pScene;
    if (m_nCannons >= 0)
    {
        CConfettiCannonManager::GetInstance().FirePattern(m_nCannons);
        m_nCannons = -1;
    }
    ++m_pManager->m_nFrameCount;
    m_pManager->m_fTotalTime += m_pManager->m_fFrameStep;
    scene.HandleRestartRequest();
    scene.Update();
    scene.PostStepUpdate();
    ++m_nUpdatesRun;
    if (CBackScreens* pScreens = scene.m_pBackScreens)
    {
        // The game draws a frame after every update, which moves the screens on; the tool draws only
        // some, so the screens move on here (a drawn frame moves them once more).
        pScreens->Update();
        if (m_nUpdatesRun == m_nFlashUpdate)
            pScreens->Flash(kStuntFlashDuration, kStuntFlashStrength);
    }
}

void CLevelShotSession::DrawFrame()
{
    CGameScene& scene = *m_pScene;
    scene.UpdateGroupFaces();
    if (scene.m_pParticles)
        scene.m_pParticles->FillVertexBuffers();
    scene.UpdateCamera();
    CWGraphicsDevice* wrapper = m_pDevice->GetDeviceWrapper();
    wrapper->BeginScene();
    // As the game draws it: the scene into the main scene target, then the final image pass.
    CBaseRenderTarget* pMainTarget =
        m_bPostProcess ? m_pManager->GetRenderTarget(GAME_RT_MAIN_SCENE) : nullptr;
    if (pMainTarget)
        pMainTarget->Begin(1);
    scene.Render();
    if (pMainTarget)
    {
        pMainTarget->End();
        m_pManager->RenderFinalPass();
    }
    wrapper->EndScene();
}

void CLevelShotSession::DrawGameFrame()
{
    CWGraphicsDevice* wrapper = m_pDevice->GetDeviceWrapper();
    // The manager draws the stage it plays: the scene, which the session owns, is lent for the frame.
    const int nState = m_pManager->m_nGameState;
    m_pManager->m_pScene = m_pScene.get();
    m_pManager->m_nGameState = GAME_STATE_IN_STAGE;
    if (wrapper->BeginScene())
    {
        m_pManager->Render();
        wrapper->EndScene();
    }
    m_pManager->m_pScene = nullptr;
    m_pManager->m_nGameState = nState;
}

void CLevelShotSession::PresentAndWait()
{
    if (CGraphicsContext* context = m_pDevice->GetContext())
        context->Present();
    FinishDeviceWork();
}

void CLevelShotSession::FinishDeviceWork()
{
    if (CGraphicsContext* context = m_pDevice->GetContext())
        context->WaitForGPU();
}

int CLevelShotSession::BodyCount() const
{
    return m_pScene ? m_pScene->m_Groups.GetSize() : 0;
}

const char* CLevelShotSession::MapPath() const
{
    return m_pManager ? m_pManager->m_strMapPath.c_str() : "";
}

namespace
{
int ShootLevel(const TLevelShotOptions& options)
{
    CLevelShotSession session(options);
    if (!session.IsReady())
        return 1;
    if (!options.frameUpdates.empty() || !options.cameraScript.empty())
        return RunCameraScript(session, options);
    CLevelShotParticles particles(options, *gGlobalGameManager, *session.Scene());
    if (!particles.IsReady())
        return 2;
    CArrivingFaces faces;
    for (int i = 0; i < options.nUpdates; ++i)
    {
        particles.BeforeUpdate(i);
        session.RunUpdate();
        particles.AfterUpdate();
        faces.DressNewcomers(*session.Scene());
    }
    particles.Report(stdout);
    ReportFaces(*session.Scene(), stdout);
    session.DrawFrame();
    if (!WriteBackBufferPng(session.Device(), options.outPath))
        return 1;
    if (!options.passesPrefix.empty())
    {
        std::vector<TPassPicture> passes;
        if (!ReadPassPictures(session, passes))
            return 1;
        for (const TPassPicture& pass : passes)
        {
            const std::string path = options.passesPrefix + pass.name + ".png";
            if (!WritePicturePng(pass.picture, path))
            {
                std::fprintf(stderr, "re-levelshot: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    std::printf("re-levelshot: %d updates of %s, %d bodies, written to %s\n", options.nUpdates,
                session.MapPath(), session.BodyCount(), options.outPath.c_str());
    return 0;
}
} // namespace

int RunLevelShot(const TLevelShotOptions& options)
{
    // The confetti job runs on the worker pool, as in the game.
    CThreadWorkManager& pool = GetThreadWorkManager();
    pool.Initialize(kJobSlots);
    const int nResult = ShootLevel(options);
    pool.Shutdown();
    return nResult;
}
