/*
 * Boots the game's top object on a graphics device and takes it down again in a dependency-aware
 * order. The booting constructor sets folders and the global pointer, opens the packages, puts one
 * rating-card frame on screen, loads the few textures wanted early and starts the loader thread
 * last. The destructor unbinds the device, stops that thread, and then frees the videos, scene,
 * menus, faces, render targets and textures. A manager from the default constructor gets start
 * values only, and a boot flag tells the destructor which shared services it may destroy.
 */
#include "powder/App/GameManager.h"
#include "powder/App/LevelEditorInstall.h"
#include "powder/Round/RoundSaveQuestion.h"

#include "coreengine/CoreEngine.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/EngineFiles.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/LineRender.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "platform/win32/AssertReport.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/App/GameVideo.h"
#include "powder/App/GameWiring.h"
#include "powder/App/ProgramGlobals.h"
#include "powder/App/UserManager.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/DigitFont.h"
#include "powder/Effects/ConfettiShape.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Render/OutlineTriangulation.h"
#include "powder/Scene/GameScene.h"
#include "powder/Trophies/TrophyList.h"

// Set by the booting constructor before the wiring and the packages, so code called during the
// rest of the boot can already reach the manager through it.
CGameManager* gGlobalGameManager = nullptr;

namespace
{

constexpr char kSource[] = "GameManager";
constexpr const char* kTrainingNames[kTrainingNameCount] = {
    "Slam",   "Flip",       "Slide",     "2nd Shot", "Spikes",        "Air Strike",
    "Sniper", "Combo Rush", "Ballistic", "Birdy",    "Helpful Nudge", "General"};
// Width over height, so 1.6 is a 16:10 picture.
constexpr float kIntroVideoRatio = 1.6f;
constexpr int kSoundIntroStart = 200;
constexpr int kDeviceTextureStages = 8;
constexpr UINT kDeviceStreams = 4;
// Counting starts at 1 because Direct3D 9 does not accept a null render target for index 0, which
// must stay set to a surface.
constexpr int kFirstExtraRenderTarget = 1;
constexpr int kLastExtraRenderTarget = 3;

// The floating stunt icons by stunt id.
struct TStuntIconName
{
    // Used directly as the index into m_aFloatingStuntIcons, so it must stay below
    // kFloatingStuntIconCount. Ids absent from the table, such as 0 or 10 to 15, keep a null icon
    // at boot.
    int nStuntId;
    const char* pszName;
};
constexpr TStuntIconName kFloatingStuntIcons[] = {
    {1, "Slide"},  {2, "Rainy"}, {3, "Split"}, {4, "Sniper"},    {5, "AS"},
    {6, "Magnet"}, {7, "Birdy"}, {8, "Nudge"}, {9, "Ballistic"}, {16, "Empty"},
};

// The sample content has none of the boot textures yet: their absence is logged, not shown in a box.
constexpr int kBootTexturesSilent = 1;

// Taking the array by reference lets the compiler deduce its length, so the loop follows the
// member's declared size. Null slots are fine, since deleting null does nothing, and clearing each
// slot makes a second call harmless.
template <int N> void DeleteVideos(CVideoWrapper* (&apVideos)[N])
{
    for (CVideoWrapper*& pVideo : apVideos)
    {
        delete pVideo;
        pVideo = nullptr;
    }
}

// Unlike the fixed-array overload, this leaves the array with no entries, so code that indexes it
// must check the size first.
void DeleteVideos(DynArray<CVideoWrapper*>& videos)
{
    for (int i = 0; i < videos.GetSize(); ++i)
        delete videos[i];
    videos.RemoveAll();
}

void ReleaseTextures(DynArray<CTextureHandle*>& textures)
{
    for (int i = 0; i < textures.GetSize(); ++i)
        ReleaseTextureHandle(&textures[i]);
    textures.RemoveAll();
}

void DeleteVideo(CVideoWrapper*& pVideo)
{
    delete pVideo;
    pVideo = nullptr;
}

} // namespace

// Builds the bare manager: no device, no global pointer and no loader thread. m_bBooted stays
// false, so the destructor leaves the borrowed trophy list, crowd and fonts alone.
CGameManager::CGameManager()
{
    SetStartValues();
}

// The order of the steps matters: folders come before the paths built from them, render targets
// before the first frame, and the loader thread after everything it shares with this thread. The
// second parameter is ignored.
CGameManager::CGameManager(CWGraphicsDevice* pDevice, void*)
{
    // The destructor reads this flag to decide whether the trophy list, crowd, user manager,
    // sounds, fonts and line renderer are this manager's to release.
    m_bBooted = true;
    SetStartValues();
    SetFloatingPointControlMode(true);
    GetLineRender()->Initialize(pDevice);

    m_fTotalTime = 0.0f;
    m_nFrameCount = 0;
    m_fFrameStep = kGameFrameStep;
    // Without an engine both sound pointers keep their null defaults.
    if (CCoreEngine* engine = GetCoreEngine())
    {
        m_pSoundSystem = engine->GetSoundSystem();
        m_pSoundBank = engine->GetSoundBank();
    }
    m_pDevice = pDevice;
    // Points at a member of this object, so the profile is never deleted through this pointer.
    m_pUserInformation = &m_UserInfo;
    SetUpFolders();

    // Two managers must not overlap: a second one would take over the global pointer while the
    // first still runs.
    RUNTIME_ASSERT_AT(gGlobalGameManager == nullptr, "gGlobalGameManager == NULL", kSource);
    gGlobalGameManager = this;
    m_pWiring = std::make_unique<CGameWiring>(*this);
    if (IRoundSaveQuestion* pAsker = GetInstalledRoundSaveAsker())
        SetRoundSaveQuestion(pAsker);

    // The packages are opened before the first video and texture lookups, so those can already
    // find packaged content.
    LoadPackages();
    GetLocalizedStringsBank().LoadLanguage(gLanguage);
    CreateRenderTargets();
    // The menus' fonts and effect come from the packages; the loader fills their assets.
    m_pGameMenu = new GameMenu();

    LoadVideo(m_strTexturesFolder + "ESRBAlt.bik", &m_pRatingVideo, 0, 0, 0);
    // A failed load leaves the pointer null, and the boot goes on without the rating card.
    if (m_pRatingVideo)
        m_pRatingVideo->SetRatio(kIntroVideoRatio);
    m_bTitlePhase = 0;
    m_bTitleShown = 0;
    m_bTitleAccepted = 0;
    // The release store pairs with the acquire load in AreAssetsReady, so a thread that sees the
    // flag set also sees the writes made before it was set.
    m_bAssetsReady.store(0, std::memory_order_release);
    m_nGameState = GAME_STATE_INTRO;
    gGameTimers[0].Start(0.0f, 1);

    LoadGUITexture("HUD/Mouse.DDS", &m_pMouseTexture, kBootTexturesSilent);

    // A second, unowned pointer to the rating clip; the clip itself is deleted through
    // m_pRatingVideo.
    m_pIntroClip = m_pRatingVideo;
    StartVideoOnce(m_pIntroClip);
    // Drawn before the sounds, faces and boot textures load, so the window already shows a picture
    // during that wait.
    RenderFirstFrame();

    IGameAudio* audio = GetGameAudio();
    if (audio)
    {
        audio->LoadStartupSounds();
        audio->SetEngineVolumes(1.0f, 1.0f);
    }
    m_fIntroStartTime = m_fTotalTime;
    if (audio)
        audio->PlaySound(kSoundIntroStart, 1.0f, 1.0f, 0.0f);

    m_pTrophyList = new CTrophyList();
    LoadTexture(m_strDataFolder + "Faces/Pupils.DDS", &m_pPupilsTexture, kBootTexturesSilent);
    LoadTexture(m_strDataFolder + "Faces/Pupils_Narrow.DDS", &m_pPupilsNarrowTexture, kBootTexturesSilent);
    LoadFaceTypes();
    ServeFaces();

    LoadBootTextures();
    // Kept last: the icon arrays are sized and the pointers above are set before the thread can
    // touch them. A member set up after this line would be shared with a running thread.
    StartLoaderThread();
}

CGameManager::~CGameManager()
{
    if (GetInstalledRoundSaveAsker())
        SetRoundSaveQuestion(nullptr);
    // A Direct3D 9 device holds references to what is bound to it, so textures and buffers are
    // unbound before their owners release them.
    UnbindDevice();
    if (m_pDevice)
    {
        m_pDevice->SetDepthStencilSurface(nullptr);
        for (DWORD target = kFirstExtraRenderTarget; target <= kLastExtraRenderTarget; ++target)
            m_pDevice->SetRenderTarget(target, nullptr);
    }
    if (GetBillboardManagerIfExists())
        DestroyBillboardManager();

    // The loader writes the intro's videos while it runs: it ends before they go.
    StopLoaderThread();
    DeleteVideo(m_pFrontEndVideo);
    DeleteVideo(m_pRatingVideo);
    DeleteVideo(m_pLogoClip);

    // The scene goes while the face pool still exists, since its bodies take their faces from
    // there; ReleaseFaces follows further down.
    delete m_pScene;
    m_pScene = nullptr;
    FreeTriangulationBuffer();
    if (m_pGameMenu)
        m_pGameMenu->Teardown();
    delete m_pGameMenu;
    m_pGameMenu = nullptr;
    ReleaseFaces();
    // The wiring outlives the digit font, so its pointer is cleared first and cannot be left
    // naming a deleted font.
    if (m_pWiring)
        m_pWiring->SetDigitFont(nullptr);
    delete m_pDigitFont;
    m_pDigitFont = nullptr;

    for (CBaseRenderTarget*& pTarget : m_apRenderTargets)
    {
        delete pTarget;
        pTarget = nullptr;
    }
    delete m_pFullScreenQuad;
    m_pFullScreenQuad = nullptr;
    ReleaseVideosAndTextures();

    // Only cleared, not deleted: it named one of the intro clips already deleted above.
    m_pIntroClip = nullptr;
    delete m_pPendingScene;
    m_pPendingScene = nullptr;
    delete m_pEventRecorder;
    m_pEventRecorder = nullptr;
    if (m_pTextOverlayEffect)
        m_pTextOverlayEffect->Release();
    if (m_pVideoEffect)
        m_pVideoEffect->Release();
    m_pTextOverlayEffect = nullptr;
    m_pVideoEffect = nullptr;
    // Gives back the one reference held for each preloaded effect. Entries are used without a null
    // test, so only real effects may be added to the array.
    for (int i = 0; i < m_aPreloadedEffects.GetSize(); ++i)
        m_aPreloadedEffects[i]->Release();
    m_aPreloadedEffects.RemoveAll();

    // A booted manager made its trophy list and its crowd; a bare one only borrows what is installed.
    if (m_bBooted)
    {
        delete m_pTrophyList;
        delete m_pCrowd;
        m_pTrophyList = nullptr;
        m_pCrowd = nullptr;
        DestroyUserManager();
        if (IGameAudio* audio = GetGameAudio())
            audio->ReleaseSounds();
    }

    m_pWiring.reset();
    DeleteConfettiShapeTable(m_ConfettiShapes);

    // A bare manager that was never installed must not clear the pointer of another one that is.
    if (gGlobalGameManager == this)
        gGlobalGameManager = nullptr;
    DeleteCatalogue();
    if (m_bBooted)
    {
        DeleteAllFonts();
        GetLineRender()->Release();
    }
}

// Shared by both constructors. It repeats some in-class defaults, so a changed default for one of
// these fields has to be changed here too.
void CGameManager::SetStartValues()
{
    for (int i = 0; i < kTrainingNameCount; ++i)
        m_strTrainingNames[i] = kTrainingNames[i];
    m_fExitToMenusTime = FLT_MAX;
    m_nPendingAttemptSerial = -1;
    m_nStatsSessionSerial = -1;
    m_bLastStepOfFrame = 1;
    m_bWindowActive = 1;
    m_bPadKnown = 1;
    m_bDevicesActive = 1;
    m_fFrontEndBlend = 1.0f;
    m_fLevelIntroValue = 1.0f;
    m_strFrontTexture = "";
}

// Every folder ends in a separator, so callers append a name directly: with a current folder of
// "C:/Game", the XML folder becomes "C:/Game/Data/XML/". The map and event folders depend on the
// selection and are not set here.
void CGameManager::SetUpFolders()
{
    m_strRootFolder = GetCurrentFolder() + "/";
    m_strDataFolder = m_strRootFolder + "Data/";
    m_strXMLFolder = m_strDataFolder + "XML/";
    m_strXFolder = m_strDataFolder + "X/";
    m_strSoundsFolder = m_strDataFolder + "Sounds/";
    m_strShadersFolder = m_strDataFolder + "Shaders/";
    m_strTexturesFolder = m_strDataFolder + "Textures/";
    m_strGUIFolder = m_strDataFolder + "GUI/";
    m_strThemesFolder = m_strDataFolder + "Themes/";
    m_strWorldsFolder = m_strDataFolder + "Worlds/";
    m_strMapsFolder = m_strDataFolder + "Maps/";
    m_strFrontTexture = "";
}

// Draws and presents one frame by hand during construction. Rendering needs a device whose
// BeginScene succeeds, while presenting needs the engine's device and its context; when one is
// absent, that half is skipped.
void CGameManager::RenderFirstFrame()
{
    if (m_pDevice && m_pDevice->BeginScene())
    {
        Render();
        m_pDevice->EndScene();
    }
    CCoreEngine* engine = GetCoreEngine();
    CGraphicsDevice* device = engine ? engine->GetGraphicsDevice() : nullptr;
    if (device && device->GetContext())
        device->GetContext()->Present();
}

// Sizes the icon arrays and sets every slot to null before loading, so an icon that is missing or
// not listed reads as null rather than as an undefined pointer.
void CGameManager::LoadBootTextures()
{
    m_aFloatingStuntIcons.Resize(kFloatingStuntIconCount);
    m_aFloatingStuntVideos.Resize(kFloatingStuntIconCount);
    m_aControlIcons.Resize(kControlIconCount);
    for (int i = 0; i < kFloatingStuntIconCount; ++i)
    {
        m_aFloatingStuntIcons[i] = nullptr;
        m_aFloatingStuntVideos[i] = nullptr;
    }
    for (int i = 0; i < kControlIconCount; ++i)
        m_aControlIcons[i] = nullptr;
    LoadGUITexture("TitleScreen/Loading.dds", &m_pLoadingTexture, kBootTexturesSilent);
    for (const TStuntIconName& icon : kFloatingStuntIcons)
    {
        // Id 16, for example, loads "StuntIcons/Floating_Empty.dds" into slot 16.
        const String name = String("StuntIcons/Floating_") + icon.pszName + ".dds";
        LoadGUITexture(name, &m_aFloatingStuntIcons[icon.nStuntId], kBootTexturesSilent);
    }
}

// Must run after the loader thread has ended, because that thread fills many of these tables.
// Clips and the players that show them are separate objects, so both are deleted.
void CGameManager::ReleaseVideosAndTextures()
{
    for (CTextureHandle*& pTexture : m_apSharedTextures)
        ReleaseTextureHandle(&pTexture);
    ReleaseTextureHandle(&m_pPupilsTexture);
    ReleaseTextureHandle(&m_pPupilsNarrowTexture);
    ReleaseTextureHandle(&m_pLoadingTexture);
    ReleaseTextureHandle(&m_pVCRTexture);
    ReleaseTextureHandle(&m_pVignetteTexture);
    ReleaseTextureHandle(&m_pMouseTexture);
    ReleaseTextureHandle(&m_pUnlockedBadge);
    ReleaseTextureHandle(&m_pTalkBubbleTexture);
    ReleaseTextureHandle(&m_pTalkBubbleTipTexture);

    DeleteVideos(m_apLevelCompleteVideos);
    DeleteVideos(m_apUnlockVideos);
    DeleteVideo(m_pUnlockPlayer);
    DeleteVideo(m_pLevelCompletePlayer);
    DeleteVideos(m_aTitleClips);
    DeleteVideos(m_apTitleClipPlayers);
    DeleteVideos(m_apBigComboVideos);
    DeleteVideo(m_pBigComboPlayer);
    DeleteVideos(m_aFloatingStuntVideos);
    DeleteVideos(m_aFloatingStuntPlayers);
    DeleteVideo(m_pClipVideoPlayer);
    DeleteVideos(m_aComboClips);
    DeleteVideos(m_aStuntCountVideos);
    DeleteVideos(m_aTargetVideos);
    DeleteVideo(m_pCrowdVideo);
    DeleteVideos(m_apCrowdStartVideos);
    DeleteVideo(m_pChainedComboVideo);
    DeleteVideos(m_aStuntClouds);
    DeleteVideos(m_apAimArrowVideos);
    DeleteVideo(m_pSlamArrowVideo);
    DeleteVideos(m_apStarBoardVideos);

    ReleaseTextures(m_aFloatingStuntIcons);
    ReleaseTextures(m_aControlIcons);
    ReleaseTextures(m_aTutorialImages);
}

// The themes are owned through raw pointers, so each is deleted before the array is emptied;
// emptying it alone would leak them.
void CGameManager::DeleteCatalogue()
{
    for (int i = 0; i < m_Themes.GetSize(); ++i)
        delete m_Themes[i];
    m_Themes.RemoveAll();
}

// Clears texture stages 0 to 7, vertex streams 0 to 3 and the index buffer. A bare manager has no
// device, and then there is nothing to do.
void CGameManager::UnbindDevice()
{
    if (!m_pDevice)
        return;
    for (DWORD stage = 0; stage < kDeviceTextureStages; ++stage)
        m_pDevice->SetTexture(stage, nullptr);
    for (UINT stream = 0; stream < kDeviceStreams; ++stream)
        m_pDevice->SetStreamSource(stream, nullptr, 0, 0);
    m_pDevice->SetIndices(nullptr);
}
