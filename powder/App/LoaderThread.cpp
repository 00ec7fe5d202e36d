/*
 * Fills the game manager with effects, videos, textures and clip tables on a loader thread, and
 * loads the localized videos again after a language change. LoaderThreadProc runs the steps in a
 * fixed order, with SetLoadingStage marking progress. LoadControlAssets sizes and empties tables
 * that the in-game steps later fill by index, so it has to come first. While loading, effect
 * lookups, target clears, video players and the digit font go through RunOnMainThread, so the main
 * thread has to keep serving that work until the loader ends.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "platform/win32/Timing.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameWiring.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/DigitFont.h"
#include "powder/Effects/ConfettiShape.h"

#include <system_error>
#include <utility>

namespace
{

constexpr char kSource[] = "GameManager";
constexpr DWORD kStopPollMilliseconds = 10;
constexpr float kIntroVideoRatio = 1.6f;
constexpr D3DCOLOR kBlack = 0xFF000000u;
constexpr int kSilent = 1;

// Render-target slots the loader clears: front-end background, glow, small blur, blur temp.
constexpr int kClearedTargets[] = {GAME_RT_FRONT_END_BACKGROUND, GAME_RT_GLOW, GAME_RT_SMALL_BLUR,
                                   GAME_RT_BLUR_TEMP};

// A name's position is its icon's index in m_aControlIcons: index 0 is Mouse_Icon.dds, index 6
// Button_Arrow.dds. A list shorter than kControlIconCount would still compile, with null names at
// its end.
constexpr const char* kControlIconNames[kControlIconCount] = {
    "Mouse_Icon.dds",
    "Playback_A.dds",
    "Shift_Key.dds",
    "Playback_B.dds",
    "Flip_Key.dds",
    "Flip_Controller.dds",
    "Button_Arrow.dds",
    "XBOX_FaceButton_A.dds",
    "XBOX_FaceButton_B.dds",
    "XBOX_FaceButton_X.dds",
    "XBOX_FaceButton_Y.dds",
    "XBOX_FaceButton_RB.dds",
    "XBOX_FaceButton_LB.dds",
    "XBOX_FaceButton_RT.dds",
    "XBOX_FaceButton_LT.dds",
    "XBOX_FaceButton_RS.dds",
    "XBOX_FaceButton_LS.dds",
    "XBOX_FaceButton_Back.dds",
    "XBOX_FaceButton_Start.dds",
    "Button_Black.dds",
    "Button_BACK.dds",
    "Button_BACK_B.dds",
    "Button_Enter.dds",
    "Button_ESC.dds",
    "Button_F.dds",
    "Button_B.dds",
};

constexpr const char* kCrowdStartVideos[9] = {
    "Crowd/Start_Slam.BIK",      "Crowd/Start_Flip.BIK",      "Crowd/Start_Stunts.BIK",
    "Crowd/Start_AS.BIK",        "Crowd/Start_Ballistic.BIK", "Crowd/Start_Freestyle.BIK",
    "Crowd/Start_ComboRush.BIK", "Crowd/Start_MS.BIK",        "Crowd/Start_2nd.BIK",
};

// Unlock slots 1..11 (slot 0 stays empty).
constexpr const char* kUnlockVideos[kUnlockVideoCount - 1] = {
    "Unlocks/Stage_Unlocked.bik",      "Unlocks/Flip_Unlocked.bik",      "Unlocks/AS_Unlocked.bik",
    "Unlocks/DoubleJump_Unlocked.bik", "Unlocks/Ballistic_Unlocked.bik", "Unlocks/Medium_Unlocked.bik",
    "Unlocks/Hard_Unlocked.bik",       "Unlocks/Extreme_Unlocked.bik",   "Unlocks/Part_II_Unlocked.bik",
    "Unlocks/Part_III_Unlocked.bik",   "Unlocks/Popular_Up.bik",
};

// Each value is both the number in the file name and the slot in m_aComboClips: 3 loads
// Combos/Combo_X3 into slot 3, and unlisted slots stay null. kStuntCounts works the same way, so
// kClipTableSize has to be above 88.
constexpr int kComboMultipliers[] = {3, 6, 10, 16, 26, 40, 60, 88};
constexpr int kStuntCounts[] = {2, 6, 11, 18, 26, 34, 40, 50, 58, 68, 76};
constexpr const char* kBigComboVideos[4] = {"Combos/Big", "Combos/Giant", "Combos/Huge", "Combos/Mammoth"};

struct TIndexedName
{
    int nIndex;
    const char* pszName;
};
// Indices into m_aTitleClips. The digits take 0 to 9 and kTimesUpTitle takes 12, so 11 and 16 to
// 19 get no clip. ReloadLocalizedVideos walks this list too, so a title added here follows a
// language change.
constexpr TIndexedName kLocalizedTitles[] = {
    {10, "Titles/RoundsToGo"}, {13, "Titles/FinalRound"}, {14, "Titles/TryAgain"},
    {15, "Titles/GetReady"},   {20, "Titles/WatchThis"},  {21, "Titles/YoureUp"},
};
constexpr int kTimesUpTitle = 12;
constexpr int kDigitTitles = 10;
// Slots 0 and 10 to 13 have no cloud and stay null, which readers of m_aStuntClouds have to allow
// for.
constexpr TIndexedName kStuntClouds[] = {
    {1, "Clouds/Slide_Cloud.bik"},   {2, "Clouds/Rainy_Cloud.bik"},     {3, "Clouds/Split_Cloud.bik"},
    {4, "Clouds/Sniper_Cloud.bik"},  {5, "Clouds/AirStrike_Cloud.bik"}, {6, "Clouds/UTurn_Cloud.bik"},
    {7, "Clouds/Birdy_Cloud.bik"},   {8, "Clouds/Nudge_Cloud.bik"},     {9, "Clouds/Ballistic_Cloud.bik"},
    {14, "Clouds/Circle_Cloud.bik"}, {15, "Clouds/X_Cloud.bik"},
};
constexpr int kStuntCloudCount = 16;
// Prefixes completed with a colour: ArrowSteady_ becomes ArrowSteady_Red.BIK for slot 0. Only this
// first prefix is also loaded in blue, into slot 5.
constexpr const char* kArrowKinds[5] = {"ArrowSteady_", "ArrowSteady_NoArrow_", "Arrow_out_", "Arrow_in_",
                                        "ArrowGrowing_"};

// An effect file and the techniques to select in it once while loading; an empty list still gets
// technique 0 selected.
struct TPreloadedEffect
{
    const char* pszFile;
    std::initializer_list<const char*> techniques;
};
const TPreloadedEffect kPreloadedEffects[] = {
    {"InstancedQuadParticles_W32.fx",
     {"ShadowMap", "PaintMap", "HeightMap", "Standard", "PostScene_Standard", "GlowMap", "Liquid_FinalBlend",
      "Streaks_Glow", "Streaks_Standard", "ClipOnGlow", "ClipOnHeighMap", "ConfettiGlow", "ConfettiStandard",
      "Liquid_GlowPass", "TextStandard_Back", "TextStandard_Front", "SparkleGlow"}},
    {"SimpleVideo.fx", {"TLZVDAlphaTechnique", "TLZVDNoAlphaTechnique"}},
    {"MainLayer.fx", {"GlowPass"}},
    {"JellyMouth.fx", {"MouthImage", "MouthVideo"}},
    {"ClipOn.fx", {"Normal", "Liquid"}},
    {"ScoreBoardText.fx", {"BonusBar", "Points", "DefaultTechnique", "HBlur", "ComboBar"}},
    {"LiquidRender.fx", {"SM3Technique", "SM3TechniqueAtPixel"}},
    {"MovingGraphicElement.fx", {"BinkTechnique"}},
    {"BasicTextOverlay.fx", {}},
    {"BackgroundLayer.fx", {}},
    {"JellyEyes.fx", {}},
    {"BasicEffect.fx", {"Depth_MRT"}},
    {"ablur.fx", {"PassThroughColor", "LineRender", "PerPixelBlur", "AlphaCircles", "PerPixelBlurAlpha"}},
    {"DivXVideo.fx",
     {"ZVDAlphaTechnique", "TLZVDNoAlphaTechnique", "TLZVDAlphaTechnique", "TLTexture", "TLTexture_GreyOut",
      "DefaultTechnique", "TLZVDNoAlphaUnmaskedTechnique", "TLZVDAlphaUnmaskedTechnique", "TLTextureUnmasked",
      "TLTexture_GreyOutUnmasked"}},
};

// Whether the graphics context decodes video frames on its own; no context here does.
bool ContextDecodesVideo()
{
    constexpr int kSelfDecodingContext = 2;
    CGraphicsDevice* device = GetGraphicsDevice();
    return device && device->GetContext() && device->GetContext()->GetKind() == kSelfDecodingContext;
}

String ComboClipName(int multiplier)
{
    String name;
    name.Format("Combos/Combo_X%d", multiplier);
    return name;
}

String StuntCountClipName(int count)
{
    String name;
    name.Format("StuntsInGame/Stunts_%d.bik", count);
    return name;
}

String TutorialImageName(int number)
{
    String name;
    name.Format("TutorialImages/TutorialImage_%d.dds", number);
    return name;
}

String DigitTitleName(int digit)
{
    String name;
    name.Format("Titles/%d.BIK", digit);
    return name;
}

} // namespace

// The loader thread: effects, the intro's videos, the catalogue, the shared textures and every in-game
// table, publishing the stages the intro and the stage start wait for, in their order.
int LoaderThreadProc(void* pManager)
{
    CGameManager* manager = static_cast<CGameManager*>(pManager);
    RestoreFloatingPointControlMode();
    manager->m_bLoaderQuit.store(0);
    manager->PreloadEffects();
    manager->LoadFirstAssets();
    // The crowd is made after LoadFirstAssets, which sets m_pCrowd to null near its end and would
    // lose one made earlier. Without game audio it stays null.
    if (IGameAudio* audio = GetGameAudio())
    {
        manager->m_pCrowd = audio->CreateCrowd();
        audio->LoadSoundEffects();
    }
    manager->LoadInGameAssets();
    // Switched on after the last video is loaded and the players are created; a context that
    // decodes by itself leaves the flag as it was.
    if (!ContextDecodesVideo())
        gVideoAsyncDecode.store(1);
    manager->SetAssetsReady();
    DebugLogAt("LoaderThreadProc", kSource, __LINE__, "Done loading!\n");
    // This has to be the last use of the manager: once the flag is false, StopLoaderThread stops
    // serving work and goes on to join, so a RunOnMainThread call after it could wait forever.
    manager->m_bLoaderRunning.store(false, std::memory_order_release);
    return 0;
}

// Raises the running flag before the thread exists, so a stop right afterwards still waits for it.
// In the fallback LoaderThreadProc clears the flag itself and m_LoaderThread stays not joinable.
void CGameManager::StartLoaderThread()
{
    m_bLoaderRunning.store(true, std::memory_order_release);
    try
    {
        m_LoaderThread = std::thread(LoaderThreadProc, this);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the loader runs here, before the first frame.
        LoaderThreadProc(this);
    }
}

// The loader may be waiting for graphics work: it is served while the wait lasts.
void CGameManager::StopLoaderThread()
{
    m_bLoaderQuit.store(1);
    // Joining straight away could hang, because a loader blocked in RunOnMainThread goes on only
    // after its work has run here. The loop sleeps only when there was nothing to serve.
    while (IsLoaderRunning())
    {
        if (!ServeMainThreadWork())
            Sleep(kStopPollMilliseconds);
    }
    // The flag turns false shortly before the thread function returns, so the join is still needed
    // to wait for its real end.
    if (m_LoaderThread.joinable())
        m_LoaderThread.join();
}

// Selects the listed techniques in turn, so that their first use falls into loading; the last one
// named is selected last. JellyMouth.fx goes through technique 0, MouthImage and then MouthVideo.
// Without a graphics device nothing is preloaded.
void CGameManager::PreloadEffects()
{
    CGraphicsDevice* device = ::GetGraphicsDevice();
    if (!device)
        return;
    for (const TPreloadedEffect& preload : kPreloadedEffects)
    {
        // One piece of work per effect avoids holding the main thread for the whole table in a
        // single call. The captures by reference need the call to wait until the work has run.
        RunOnMainThread(
            [&]
            {
                CBaseEffect* effect = device->GetEffect(preload.pszFile);
                if (!effect)
                    return;
                effect->SetTechnique(effect->GetTechnique(0));
                for (const char* technique : preload.techniques)
                    effect->SetTechniqueByName(technique);
                m_aPreloadedEffects.Add(effect);
            });
    }
}

void CGameManager::LoadFirstAssets()
{
    // A stage is set before its assets load, so reaching LOADING_TITLE means the attempt to load
    // the logo is over, with a clip or with null.
    SetLoadingStage(LOADING_LOGO);
    LoadVideo(m_strTexturesFolder + "BurrfinchLogo.bik", &m_pLogoClip, 0, 0, 0);
    if (m_pLogoClip)
        m_pLogoClip->SetRatio(kIntroVideoRatio);

    SetLoadingStage(LOADING_TITLE);
    LoadVideo(m_strGUIFolder + "Video/TitleScreen.bik", &m_pFrontEndVideo, 0, 0, 0);
    if (m_pFrontEndVideo)
        m_pFrontEndVideo->Pause();
    RunOnMainThread([this] { LoadTextEffects(); });

    SetLoadingStage(LOADING_FIRST_ASSETS);
    LoadControlAssets();
    LoadCatalogue();
    if (m_ConfettiShapes.IsEmpty())
        LoadConfettiShapeTable(m_strDataFolder, m_ConfettiShapes);
    LoadTexture("MissingTexture.DDS", &m_apSharedTextures[kSharedMissingTexture], 0);
    LoadTexture("Black.DDS", &m_apSharedTextures[kSharedBlackTexture], 0);
    LoadTexture("White.DDS", &m_apSharedTextures[kSharedWhiteTexture], 0);
    ClearFirstRenderTargets();
    LoadTexture("VCR.dds", &m_pVCRTexture, 0);
    LoadTexture("Vignette.dds", &m_pVignetteTexture, 0);
    LoadTexture("Digits.DDS", &m_apSharedTextures[kSharedDigitsTexture], 0);
    LoadTexture("StarFlare.DDS", &m_apSharedTextures[kSharedStarFlareTexture], 0);
    LoadTexture("TargetGlowCircle.DDS", &m_apSharedTextures[kSharedTargetGlowTexture], 0);
    LoadTexture("TalkBubble.dds", &m_pTalkBubbleTexture, 0);
    LoadTexture("TalkBubbleTip.dds", &m_pTalkBubbleTipTexture, 0);
    MakeDigitFont();
    if (m_pGameMenu)
        m_pGameMenu->LoadAssets();
    m_pCrowd = nullptr;
    // This stage also covers the crowd and the sound effects, which LoaderThreadProc loads next;
    // it lasts until LoadInGameAssets sets LOADING_DONE.
    SetLoadingStage(LOADING_IN_GAME_ASSETS);
}

// Each effect is fetched only while its pointer is null, so a repeated call keeps what it has and
// tries again for one not found.
void CGameManager::LoadTextEffects()
{
    CGraphicsDevice* device = ::GetGraphicsDevice();
    if (!device)
        return;
    if (!m_pTextOverlayEffect)
    {
        m_pTextOverlayEffect = device->GetEffect("BasicTextOverlay.fx");
        if (m_pTextOverlayEffect)
            m_pTextOverlayEffect->SetTechnique(m_pTextOverlayEffect->GetTechnique(0));
    }
    if (!m_pVideoEffect)
        m_pVideoEffect = device->GetEffect("DivXVideo.fx");
}

// The font takes the sheet's size as loaded; it is installed on the main thread, where the level world
// reads it.
void CGameManager::MakeDigitFont()
{
    RunOnMainThread(
        [this]
        {
            // Deleting the old font and installing the new one happen in one piece of main-thread
            // work, so the level world cannot read the freed font in between.
            delete m_pDigitFont;
            m_pDigitFont = new DigitFont(m_apSharedTextures[kSharedDigitsTexture]);
            if (m_pWiring)
                m_pWiring->SetDigitFont(m_pDigitFont);
        });
}

// Target clears are graphics work: the main thread does them.
void CGameManager::ClearFirstRenderTargets()
{
    RunOnMainThread(
        [this]
        {
            for (int slot : kClearedTargets)
            {
                CBaseRenderTarget* target = m_apRenderTargets[slot];
                // Without a target or a device the clear is skipped, but the shown glow is still
                // set below.
                if (!target || !m_pDevice)
                    continue;
                target->Begin(1);
                m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
                target->End();
            }
            // The level's own blur is not cleared: the cleared glow is the one shown until it is made.
            SetShownGlow(GAME_RT_GLOW);
        });
}

// Besides loading the icons and star boards, this gives the in-game tables their size and null
// entries. Until LoadInGameAssets fills them, a lookup finds null and not a stray pointer, so the
// emptying belongs in this earlier stage.
void CGameManager::LoadControlAssets()
{
    for (CVideoWrapper*& video : m_apLevelCompleteVideos)
        video = nullptr;
    m_pUnlockedBadge = nullptr;
    m_aComboClips.Resize(kClipTableSize);
    m_aStuntCountVideos.Resize(kClipTableSize);
    m_aTargetVideos.Resize(kClipTableSize);
    for (int i = 0; i < kClipTableSize; ++i)
        m_aComboClips[i] = m_aStuntCountVideos[i] = m_aTargetVideos[i] = nullptr;
    LoadLocalizedGUIVideo("Combos/Chained", &m_pChainedComboVideo, 0, 0, 0);
    LoadGUIVideo("Crowd/Crowd.BIK", &m_pCrowdVideo, 0, 0, 0);
    for (CVideoWrapper*& video : m_apCrowdStartVideos)
        video = nullptr;
    m_aTitleClips.Resize(kTitleClipCount);
    for (int i = 0; i < kTitleClipCount; ++i)
        m_aTitleClips[i] = nullptr;
    for (int star = 0; star < 3; ++star)
        LoadVideo(m_strTexturesFolder + "StarBoard_star.bik", &m_apStarBoardVideos[star], 0, 0, 0);
    LoadVideo(m_strTexturesFolder + "BoardStar.BIK", &m_apStarBoardVideos[3], 0, 0, 0);
    // Only a table of another size is resized and emptied; otherwise the slots go to
    // LoadGUITexture with the pointers they hold.
    if (m_aControlIcons.GetSize() != kControlIconCount)
    {
        m_aControlIcons.Resize(kControlIconCount);
        for (int i = 0; i < kControlIconCount; ++i)
            m_aControlIcons[i] = nullptr;
    }
    for (int i = 0; i < kControlIconCount; ++i)
        LoadGUITexture(String("ControlIcons/") + kControlIconNames[i], &m_aControlIcons[i], 0);
}

// Needs LoadFirstAssets to have run, because the steps write into tables sized there. Load results
// are not checked here, so one missing file does not hold back the later steps, and LOADING_DONE
// means that each has been tried.
void CGameManager::LoadInGameAssets()
{
    LoadGUITexture("Unlocked.dds", &m_pUnlockedBadge, 0);
    for (int i = 0; i < 9; ++i)
        LoadGUIVideo(kCrowdStartVideos[i], &m_apCrowdStartVideos[i], 0, 0, 0);
    LoadLevelCompleteAndUnlockVideos();
    LoadClipTables();
    LoadTutorialImages();
    LoadTitleClips();
    LoadStuntCloudsAndArrows();
    SetLoadingStage(LOADING_DONE);
}

void CGameManager::LoadLevelCompleteAndUnlockVideos()
{
    LoadLocalizedGUIVideo("LevelComplete/1Star", &m_apLevelCompleteVideos[0], 0, 0, 0);
    LoadLocalizedGUIVideo("LevelComplete/2Star", &m_apLevelCompleteVideos[1], 0, 0, 0);
    LoadLocalizedGUIVideo("LevelComplete/3Star", &m_apLevelCompleteVideos[2], 0, 0, 0);
    LoadGUIVideo("LevelComplete/Training_Completed.BIK", &m_apLevelCompleteVideos[3], 0, 0, 0);
    // The player decodes from the memory of the clip it was made from, so the clip has to be
    // loaded first and must not be deleted while the player still uses it.
    RunOnMainThread([this] { m_pLevelCompletePlayer = CreateVideoInstance(m_apLevelCompleteVideos[0]); });
    for (CVideoWrapper*& video : m_apUnlockVideos)
        video = nullptr;
    // Slot i takes name i - 1, so slot 1 gets Unlocks/Stage_Unlocked.bik. Slot 0 stays null, which
    // is why the unlock player is made from slot 1.
    for (int i = 1; i < kUnlockVideoCount; ++i)
        LoadGUIVideo(kUnlockVideos[i - 1], &m_apUnlockVideos[i], 0, 0, 0);
    RunOnMainThread([this] { m_pUnlockPlayer = CreateVideoInstance(m_apUnlockVideos[1]); });
}

void CGameManager::LoadClipTables()
{
    for (int multiplier : kComboMultipliers)
        LoadLocalizedGUIVideo(ComboClipName(multiplier), &m_aComboClips[multiplier], 0, 0, 0);
    for (int count : kStuntCounts)
        LoadGUIVideo(StuntCountClipName(count), &m_aStuntCountVideos[count], 0, 0, 0);
    for (int i = 0; i < 4; ++i)
        LoadLocalizedGUIVideo(kBigComboVideos[i], &m_apBigComboVideos[i], 0, 0, 0);
    RunOnMainThread(
        [this]
        {
            m_pBigComboPlayer = CreateVideoInstance(m_apBigComboVideos[0]);
            m_pClipVideoPlayer = CreateVideoInstance(m_aComboClips[kComboMultipliers[0]]);
        });
}

// Images 1, 2, ... up to the first that is missing.
void CGameManager::LoadTutorialImages()
{
    // Image n lands at index n - 1, and a gap hides what follows: with files 1, 2 and 4 only two
    // images are added. The search ends on a failed load, hence kSilent and the local pointer.
    for (int n = 1;; ++n)
    {
        CTextureHandle* image = nullptr;
        if (!LoadGUITexture(TutorialImageName(n), &image, kSilent))
            break;
        m_aTutorialImages.Add(image);
    }
}

void CGameManager::LoadTitleClips()
{
    for (int i = 0; i < kDigitTitles; ++i)
        LoadGUIVideo(DigitTitleName(i), &m_aTitleClips[i], 0, 0, 0);
    for (const TIndexedName& title : kLocalizedTitles)
        LoadLocalizedGUIVideo(title.pszName, &m_aTitleClips[title.nIndex], 0, 0, 0);
    LoadGUIVideo("Titles/Times_Up.bik", &m_aTitleClips[kTimesUpTitle], 0, 0, 0);
    RunOnMainThread(
        [this]
        {
            // Player 0 starts with the final-round clip, player 1 with rounds-to-go, and players 2
            // and 3 each with digit 0. ReloadLocalizedVideos repeats 13 and 10 for the first two,
            // so change both places together.
            const int sources[4] = {13, 10, 0, 0};
            for (int i = 0; i < 4; ++i)
            {
                m_apTitleClipPlayers[i] = CreateVideoInstance(m_aTitleClips[sources[i]]);
                if (m_apTitleClipPlayers[i])
                    m_apTitleClipPlayers[i]->Update(0);
            }
        });
}

void CGameManager::LoadStuntCloudsAndArrows()
{
    m_aStuntClouds.Resize(kStuntCloudCount);
    for (int i = 0; i < kStuntCloudCount; ++i)
        m_aStuntClouds[i] = nullptr;
    for (const TIndexedName& cloud : kStuntClouds)
        LoadGUIVideo(cloud.pszName, &m_aStuntClouds[cloud.nIndex], 0, 0, 0);
    for (int kind = 0; kind < 5; ++kind)
        LoadVideo(m_strTexturesFolder + kArrowKinds[kind] + "Red.BIK", &m_apAimArrowVideos[kind], 0, 0, 0);
    LoadVideo(m_strTexturesFolder + kArrowKinds[0] + "Blue.BIK", &m_apAimArrowVideos[5], 0, 0, 0);
    LoadVideo(m_strTexturesFolder + "Arrow_Slam.BIK", &m_pSlamArrowVideo, 0, 0, 0);
}

// After a language change, from the main menu: the localized videos again, into the same slots.
void CGameManager::ReloadLocalizedVideos()
{
    // Waiting for the assets keeps this from deleting slots the loader is still filling. A call at
    // the wrong time is dropped and not remembered for later.
    if (!m_pGameMenu || !AreAssetsReady() || m_pGameMenu->GetState() != IGameMenu::kStateMainMenu)
        return;
    auto reload = [this](const char* name, CVideoWrapper*& slot, int bPreload)
    {
        // Pointers copied from the slot earlier dangle from here on, which is why the players have
        // to be rebound below.
        delete slot;
        LoadLocalizedGUIVideo(name, &slot, bPreload, 0, 0);
    };
    for (int multiplier : kComboMultipliers)
    {
        // The clip for 88 is left out and stays as first loaded.
        if (multiplier != 88)
            reload(ComboClipName(multiplier).c_str(), m_aComboClips[multiplier], 0);
    }
    for (int i = 0; i < 4; ++i)
        reload(kBigComboVideos[i], m_apBigComboVideos[i], 0);
    reload("LevelComplete/1Star", m_apLevelCompleteVideos[0], 0);
    reload("LevelComplete/2Star", m_apLevelCompleteVideos[1], 0);
    reload("LevelComplete/3Star", m_apLevelCompleteVideos[2], 0);
    reload("Combos/Chained", m_pChainedComboVideo, 0);
    for (const TIndexedName& title : kLocalizedTitles)
        reload(title.pszName, m_aTitleClips[title.nIndex], 0);
    // Every player decoding one of the old clips reads the memory that went with it: each takes the
    // new clip before anything can show it.
    const std::pair<CVideoWrapper**, CVideoWrapper*> rebinds[] = {
        {&m_pClipVideoPlayer, m_aComboClips[kComboMultipliers[0]]},
        {&m_pBigComboPlayer, m_apBigComboVideos[0]},
        {&m_pLevelCompletePlayer, m_apLevelCompleteVideos[0]},
        {&m_apTitleClipPlayers[0], m_aTitleClips[13]},
        {&m_apTitleClipPlayers[1], m_aTitleClips[10]},
    };
    // The table was built after the reloads, so it holds the new clips. Title players 2 and 3 and
    // the unlock player are not in it, because their clips are not localized and were not deleted.
    for (const auto& [player, clip] : rebinds)
    {
        if (*player && clip)
            (*player)->CreateInstance(clip, 0);
        else if (*player)
        {
            // Without a new clip the player would still point at freed memory, so it is deleted;
            // code that uses these players has to accept null.
            delete *player;
            *player = nullptr;
        }
    }
    m_pGameMenu->LoadControllerMap();
}
