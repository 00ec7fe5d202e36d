#pragma once

#include "coreengine/Graphics/Text/TextPrinter.h"
#include "coreengine/Templates/BlockPool.h"
#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "coreengine/XML/SAXCallback.h"
#include "platform/d3d9/D3D9Structs.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/App/InfoLine.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/MainThreadWork.h"
#include "powder/App/PadRecord.h"
#include "powder/App/UserInfo.h"
#include "powder/Effects/FacePool.h"
#include "powder/Effects/JellyFace.h"

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class CBaseEffect;
class CBaseRenderTarget;
class CConfettiShape;
class CFaceType;
class CGameWiring;
class DigitFont;
class CEventRecorder;
class CGameLevelData;
class CMemoryStream;
class CPowderGroup;
class CGameScene;
class CGameStage;
class CGameTheme;
class CRenderObject;
class CSoundBank;
class CSoundSystem;
class CTextureHandle;
class CTrophyList;
class CUserLevelPerformance;
class CWGraphicsDevice;
class ICrowdSoundManager;
class IComboVideoPlayer;
class IGameMenu;
class IUserInformation;
class CVideoWrapper;

// The top state of the game.
enum GameState : int
{
    GAME_STATE_NONE = 0,
    GAME_STATE_IN_STAGE = 1,
    GAME_STATE_INTRO = 2,
    GAME_STATE_FRONT_END = 3,
};

// How far the loader thread has come; 1 is never used.
enum LoadingStage : int
{
    LOADING_NOTHING = 0,
    LOADING_LOGO = 2,
    LOADING_TITLE = 3,
    LOADING_FIRST_ASSETS = 4,
    LOADING_IN_GAME_ASSETS = 5,
    LOADING_DONE = 6,
};

inline constexpr int kTrainingNameCount = 12;
inline constexpr int kKeyCount = 256;
inline constexpr int kMouseButtonCount = 3;
inline constexpr int kFolderCount = 16;
inline constexpr int kRenderTargetCount = 11;
inline constexpr int kSharedTextureCount = 6;
inline constexpr int kFacePoolSize = 30;
inline constexpr int kFloatingStuntIconCount = 19;
inline constexpr int kControlIconCount = 26;
inline constexpr int kTitleClipCount = 22;
inline constexpr int kUnlockVideoCount = 12;
inline constexpr int kLevelCompleteVideoCount = 4;
// The combo, stunt-count and round-target clip tables, by multiplier, count and target.
inline constexpr int kClipTableSize = 100;
inline constexpr int kAimArrowVideoCount = 10;
inline constexpr int kHintFlagCount = 24;
inline constexpr float kGameFrameStep = 0.016666668f;

// The game's top object: one exists while the game runs, reached through gGlobalGameManager. It holds
// what outlives a level: the catalogue and the selection, the profile, the menu manager, the current
// scene, the game clock, the input tables, the shared videos, textures and render targets, the content
// folders, and the loader thread that fills much of this at start.
//
// Two ways to make one: the game's start builds it on the graphics device (the constructor with the
// device), which boots the game: folders, packages, the first rating-card frame, the shared textures
// and the loader thread. The default constructor makes the bare manager with its start values only,
// which tests and tools install as the global manager themselves.
//
// Neighbours that are not built yet are slots that stay null; every use tolerates null.
class CGameManager : public ISAXCallback
{
public:
    CGameManager();
    // Boots the game; sets gGlobalGameManager (there must be none yet) and starts the loader thread.
    CGameManager(CWGraphicsDevice* pDevice, void* pUnused);
    // Waits for the loader thread, then releases everything the manager owns; clears
    // gGlobalGameManager when it names this manager.
    ~CGameManager() override;
    CGameManager(const CGameManager&) = delete;
    CGameManager& operator=(const CGameManager&) = delete;

    // --- Update and render (one fixed step of 1/60 s; one frame)
    int Update();
    void Render();
    int PostRender();
    void UpdateIntro();

    // --- Input
    void SetKey(int nKey, int bDown);
    void OnMouse(int x, int y, int bLeft, int bRight, int bMiddle, int nWheelDelta);
    int IsKeyPressed(int nKey) const;
    int IsKeyDown(int nKey) const { return m_anKeys[nKey & 0xFF]; }
    int IsMouseButtonPressed(int nButton) const;
    int IsMouseButtonReleased(int nButton) const;
    void EndInputFrame();
    void PollGamepads();
    void PollPad0();
    void MergePadStates();
    void OnDeactivated();
    void CenterMouseCursor();
    void StopGamepadVibration();
    void PreUpdate();

    // --- Loading
    int GetLoadingStage() const { return m_nLoadingStage.load(std::memory_order_acquire); }
    void SetLoadingStage(int nStage) { m_nLoadingStage.store(nStage, std::memory_order_release); }
    int AreAssetsReady() const { return m_bAssetsReady.load(std::memory_order_acquire); }
    void SetAssetsReady() { m_bAssetsReady.store(1, std::memory_order_release); }
    // Whether the loader thread still runs.
    bool IsLoaderRunning() const { return m_bLoaderRunning.load(std::memory_order_acquire); }
    // The loader's steps (LoaderThread.cpp), in their order.
    void PreloadEffects();
    void LoadFirstAssets();
    void LoadControlAssets();
    void LoadInGameAssets();
    // Graphics work happens on the thread that made the manager (the main thread): from the loader
    // it is queued and the loader waits until the main thread has run it.
    void RunOnMainThread(const std::function<void()>& work) { m_MainThreadWork.Run(work); }
    // Runs the graphics work the loader queued; the main thread calls it each frame and in every wait
    // for the loader.
    int ServeMainThreadWork() { return m_MainThreadWork.Serve(); }

    // --- Packages and lookup (GameManagerAssetLookup.cpp): 1 with *ppOut set, or 0 with it null
    int LoadPackages();
    int LoadGUITexture(const String& name, CTextureHandle** ppOut, int bSilent);
    int LoadLocalizedGUITexture(const String& name, CTextureHandle** ppOut, int bSilent);
    int LoadTexture(const String& name, CTextureHandle** ppOut, int bSilent);
    int LoadCreatureTexture(const String& bank, const String& name, CTextureHandle** ppOut, int bSilent);
    // A ".bik" path opens its ".zvd" twin; with bPreload the whole clip is read into memory.
    int LoadVideo(const String& path, CVideoWrapper** ppOut, int bPreload, int nReserved, int nOpenArg);
    int LoadGUIVideo(const String& name, CVideoWrapper** ppOut, int bPreload, int nReserved, int nOpenArg);
    int LoadLocalizedGUIVideo(const String& name, CVideoWrapper** ppOut, int bPreload, int nReserved,
                              int nOpenArg);
    int LoadCreatureVideo(const String& bank, const String& name, CVideoWrapper** ppOut, int bSilent);
    // After a language change, in the main menu: the localized in-game videos again.
    void ReloadLocalizedVideos();

    // --- Catalogue (GameManagerCatalogue.cpp)
    void LoadThemes();
    // Rebuilds the catalogue and keeps the selection as far as the new catalogue allows.
    void LoadCatalogue();
    CGameTheme* GetCurrentTheme() const;
    CGameStage* GetCurrentStage() const;
    CGameLevelData* GetCurrentLevelData() const;

    // --- Selection, stage and progress (GameManagerSelection.cpp, GameManagerStageStart.cpp,
    // GameManagerProgress.cpp)
    void SelectTheme(int nIndex);
    void SelectStage(int nIndex);
    void SelectEvent(int nIndex);
    void StartStage(int bPlayback);
    int LoadCurrentStage();
    void ActivatePendingScene();
    void ExitToMenus();
    void RestartSwitchCue();
    int SetVCRMode(int nMode);
    void UpdateVCRSwitch();
    void NextAttemptSerial();
    void ClearPendingSerials(int nArg);
    int HasPendingSerial(int nWhich) const;
    void BeginStatsSessionWhenReady();
    int ChangeDisplayMode(int nWidth, int nHeight, int bFullScreen, int bVSync);
    // Parses the current map file for its front texture; returns m_strFrontTexture.
    const String& ReadMapFrontTexture(String& out);
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;
    // Decides which events, stages and themes are open; 1 when some event became unlocked.
    int UpdateProgress();
    void UpdateAudio();
    // Level music: -1 picks the next loop (the Master Shots and training ring in those events) and
    // takes its tempo; loops above 12 are ignored. Menu music: -1 alternates the menu loops.
    void PlayLevelMusic(int nLoop);
    void PlayMenuMusic(int nLoop);
    int ResumeDevices();
    void RequestStageEnd(int bCompleted);
    void ScheduleExitToMenus();
    // A recorded game clip to play back; 0 (and no recorder) when the stream holds no event.
    int LoadGameClip(CMemoryStream& stream);
    int ReturnZero() const { return 0; }
    int IsMenuFree() const;

    // --- Media tables (GameManagerMediaTables.cpp): the title cues re-point their player at the entry
    // and return it (null when the entry is empty).
    CVideoWrapper* CueRoundsToGoTitle();
    CVideoWrapper* CueFinalRoundTitle();
    CVideoWrapper* CueTryAgainTitle();
    CVideoWrapper* CueGetReadyTitle();
    CVideoWrapper* CueTimesUpTitle();
    CVideoWrapper* CueWatchThisTitle();
    CVideoWrapper* CueYoureUpTitle();
    CVideoWrapper* CueDigitTitleA(int nDigit);
    CVideoWrapper* CueDigitTitleB(int nDigit);
    // Null outside 0..11 or for an empty entry.
    CVideoWrapper* GetUnlockVideo(int i);
    CVideoWrapper* GetLevelCompleteVideo(int i);
    // Entry i, or null past the end or for an empty entry.
    CTextureHandle* GetStuntIcon(int i) const;
    CTextureHandle* GetHUDStuntIcon(int i) const { return GetStuntIcon(i); }
    CTextureHandle* GetControlIcon(int i) const;
    CVideoWrapper* GetComboClip(int i) const;
    CVideoWrapper* GetStuntCountClip(int i) const;
    CVideoWrapper* GetTargetClip(int i) const;
    // The player the combo and stunt-count clips are shown through; null until loaded.
    CVideoWrapper* GetClipVideo() const { return m_pClipVideoPlayer; }
    // The floating video of a stunt type, restarted; null (no stunt has one).
    CVideoWrapper* NextFloatingStuntVideo(int nStuntType);

    // --- Viewport and letterbox (16:9 for videos and the title; the picture's aspect for the scene and
    // the front end: 16:10 on 16:10 screens, else 16:9)
    int SetViewport(const D3DVIEWPORT9& viewport);
    void ResetViewport(int bDoNotApply);
    void ComputeLetterbox(D3DVIEWPORT9* pOut, float fAspect) const;
    float GetLetterboxBarFraction(float fAspect) const;
    void ApplyLetterbox16x9();
    // The picture's letterbox: on 16:9 and 16:10 screens the whole screen, on any other shape the
    // 16:9 frame, so nothing is squeezed.
    void ApplyLetterbox16x10();
    // The aspect the scene and the front end are drawn at on the back buffer.
    float GetPictureAspect() const;
    // The letterbox of the back buffer's size rather than the current viewport's.
    void ComputeBackBufferLetterbox(D3DVIEWPORT9* pOut, float fAspect) const;
    // Two black bars, their height the letterbox bar of the aspect times the scale.
    void DrawLetterboxBars(float fScale, float fAspect);
    // The front end's frame prologue: full viewport, the 16:9 bars at the front-end blend, then the
    // 16:10 letterbox.
    void ClearScreenLetterboxed();
    int SetOffscreenPass(int bOffscreen);

    // --- Device loss (GameManagerDeviceLoss.cpp)
    // Takes every device resource of the engine and the game down and unbinds the device.
    void PauseDevices();
    // The game's half of a resume, without resetting the device.
    void RestoreDeviceResources();

    // --- Post-processing (GameManagerPostProcess.cpp)
    void UpdateFocusBlur();
    void ApplyFocusBlur(float fLerp, float fStrength, const struct TAlphaCircles* pCircles);
    void RenderFinalPass();
    // The frame's first clear of the back buffer: its depth always, its colour only where the final
    // pass will not overwrite every pixel (bars, the intro, before the pass's effect exists).
    void ClearBackBuffer();
    bool FinalPassCoversBackBuffer() const;
    void RenderTitleScreen(float fOpacity);
    // The level loader's shadow mask: the texture's alpha blurred into grey (radius in pixels).
    void BlurTextureAlpha(class CWGraphicsTexture* pTexture, float fRadius);
    void GlowBlur(CBaseRenderTarget* pSource, CBaseRenderTarget* pIntermediate,
                  CBaseRenderTarget* pDestination);
    void ClearRenderTarget(CBaseRenderTarget* pTarget);
    // The render target of a slot (enGameRenderTarget); null when it was not made.
    CBaseRenderTarget* GetRenderTarget(int nSlot) const
    {
        return nSlot >= 0 && nSlot < kRenderTargetCount ? m_apRenderTargets[nSlot] : nullptr;
    }
    // The blurred glow the final image adds and the next frame's trail reads: the level's quarter-size
    // blur or the front end's half-size one, whichever was made (or cleared) last.
    CBaseRenderTarget* GetShownGlow() const { return GetRenderTarget(m_nShownGlowSlot); }
    void SetShownGlow(int nSlot) { m_nShownGlowSlot = nSlot; }
    // Makes the render targets of every slot that has none (the sizes of the post-processing).
    void CreateRenderTargets();
    // Takes "BasicTextOverlay.fx" (its first technique selected) and "DivXVideo.fx" from the graphics
    // device's cache: the text overlays' and the pictures' effects. Main thread.
    void LoadTextEffects();

    // --- Names and small services
    void GetEventTypeName(String& out) const;
    const String& GetTrainingName() const;
    void GetDifficultyName(String& out, int& nColourIndex) const;
    void LoadEventName(String& out) const;
    void RequestQuit();
    float StepLinePhase();
    void FreeFace(CJellyFace* pFace);
    // Loads the face types from the data folder (once).
    void LoadFaceTypes();
    // Makes the face pool and installs it, with the clip-on pool, as where faces come from; one face is
    // warmed up. The booted manager does it; headless runs and tools that want faces call it.
    void ServeFaces();
    void ReleaseFaces();
    void DrawDebugLines();
    void WriteFloatResults();
    // The debug and editor text printer, begun; made at the first call, with the font the menu
    // manager names for it (fonts are loaded by then).
    CTextPrinter* BeginTextPrinter();
    void EndTextPrinter(CTextPrinter* pPrinter);

    CGameScene* GetCurrentScene() const { return m_pScene; }
    CWGraphicsDevice* GetGraphicsDevice() const { return m_pDevice; }
    IUserInformation* GetUserInfo() const { return m_pUserInformation; }
    const String& GetRootFolder() const { return m_strRootFolder; }
    const String& GetTexturesFolder() const { return m_strTexturesFolder; }
    const String& GetGUIFolder() const { return m_strGUIFolder; }
    const String& GetMapFolder() const { return m_strMapFolder; }
    const String& GetEventFolder() const { return m_strEventFolder; }
    // Sets the content folders from the working folder ("<working folder>/Data/..."): the game's start
    // does this; tests and tools that use a bare manager call it themselves.
    void SetUpFolders();

    // --- Training names, loading and intro
    String m_strTrainingNames[kTrainingNameCount];
    float m_fIntroStartTime = 0.0f;
    int m_bWindowActive = 1;
    int m_bRendering = 0;
    int m_bLastStepOfFrame = 1;
    float m_fMusicTempo = 110.0f;
    float m_fMusicBeatsPerSecond = 1.8333334f;
    float m_fMusicBeatOffset = 0.0f;

    // --- Catalogue and selection
    int m_nCurrentTheme = 0;
    // Owned.
    DynArray<CGameTheme*> m_Themes;
    float m_fExitToMenusTime = FLT_MAX;
    int m_nCurrentStage = 0;
    int m_nCurrentEvent = 0;
    int m_nAttemptCounter = 0;
    // The tip line of the loading and score screens.
    CInfoLine m_InfoLine;
    std::unique_ptr<CTextPrinter> m_pTextPrinter;
    int m_nPendingAttemptSerial = -1;
    int m_nStatsSessionSerial = -1;
    // The event played in the open stats session.
    LBInfo m_SessionLBInfo;
    std::uint32_t m_dwSessionLevelCRC = 0;
    // Rank points of the completed events' stars, from UpdateProgress.
    int m_nRankPoints = 0;

    // --- Profile and menus
    // The game's own profile; m_pUserInformation names it in a booted game (tests may point it at
    // a recording one).
    CUserInformation m_UserInfo;
    // Each may be absent (null): the crowd before loading has made it, the others in headless runs.
    IUserInformation* m_pUserInformation = nullptr;
    float m_fFrontEndBlend = 1.0f;
    // The menus draw the last picture of a left scene behind them: set while it is drawn, when it is
    // ready and its blend.
    int m_bCapturingStill = 0;
    int m_bStillReady = 0;
    float m_fStillBlend = 0.0f;
    // Owned.
    IGameMenu* m_pGameMenu = nullptr;
    CSoundBank* m_pSoundBank = nullptr;
    CBlockPool<CJellyFace> m_FacePool;
    // The face types (one), built with the booted manager or by LoadFaceTypes; owned.
    DynArray<CFaceType*> m_FaceTypes;
    CTextureHandle* m_pPupilsTexture = nullptr;
    CTextureHandle* m_pPupilsNarrowTexture = nullptr;

    // --- Shared videos and textures (owned)
    CVideoWrapper* m_apLevelCompleteVideos[kLevelCompleteVideoCount] = {};
    // Slot 0 stays empty.
    CVideoWrapper* m_apUnlockVideos[kUnlockVideoCount] = {};
    CVideoWrapper* m_pUnlockPlayer = nullptr;
    CTextureHandle* m_pUnlockedBadge = nullptr;
    CVideoWrapper* m_pLevelCompletePlayer = nullptr;
    DynArray<CVideoWrapper*> m_aTitleClips;
    // Caption, rounds and the two digit players.
    CVideoWrapper* m_apTitleClipPlayers[4] = {};
    CVideoWrapper* m_apBigComboVideos[4] = {};
    CVideoWrapper* m_pBigComboPlayer = nullptr;
    CTextureHandle* m_pMouseTexture = nullptr;
    DynArray<CTextureHandle*> m_aTutorialImages;
    CTextureHandle* m_pTalkBubbleTexture = nullptr;
    CTextureHandle* m_pTalkBubbleTipTexture = nullptr;
    DynArray<CTextureHandle*> m_aFloatingStuntIcons;
    DynArray<CVideoWrapper*> m_aFloatingStuntVideos;
    int m_nFloatingStuntVideoCursor = 0;
    DynArray<CVideoWrapper*> m_aFloatingStuntPlayers;
    DynArray<CTextureHandle*> m_aControlIcons;
    // By combo multiplier, by stunt count and by round target; kClipTableSize entries once loaded.
    DynArray<CVideoWrapper*> m_aComboClips;
    DynArray<CVideoWrapper*> m_aStuntCountVideos;
    DynArray<CVideoWrapper*> m_aTargetVideos;
    // A player on the first combo clip, re-pointed at the combo and stunt-count clips it shows.
    CVideoWrapper* m_pClipVideoPlayer = nullptr;
    CVideoWrapper* m_pCrowdVideo = nullptr;
    CVideoWrapper* m_apCrowdStartVideos[9] = {};
    CVideoWrapper* m_pChainedComboVideo = nullptr;
    DynArray<CVideoWrapper*> m_aStuntClouds;
    // Five kinds ("ArrowSteady_", "ArrowSteady_NoArrow_", "Arrow_out_", "Arrow_in_",
    // "ArrowGrowing_") for the red slot, then the blue slot's.
    CVideoWrapper* m_apAimArrowVideos[kAimArrowVideoCount] = {};
    CVideoWrapper* m_pSlamArrowVideo = nullptr;
    CVideoWrapper* m_apStarBoardVideos[4] = {};
    // The combo videos' player of the scene's bomb chains.
    IComboVideoPlayer* m_pComboVideo = nullptr;

    // --- Intro
    int m_bTitlePhase = 0;
    int m_bTitleShown = 0;
    int m_bTitleAccepted = 0;
    // Total time when the title was entered; a missing title video is accepted 4.5 s after it.
    float m_fTitleStartTime = 0.0f;
    CVideoWrapper* m_pFrontEndVideo = nullptr;
    CVideoWrapper* m_pRatingVideo = nullptr;
    CVideoWrapper* m_pLogoClip = nullptr;
    // The one of the two above that plays now (not owned).
    CVideoWrapper* m_pIntroClip = nullptr;
    CBaseEffect* m_pTextOverlayEffect = nullptr;
    CBaseEffect* m_pVideoEffect = nullptr;
    // Every effect the loader preloaded, held so that it stays cached.
    DynArray<CBaseEffect*> m_aPreloadedEffects;

    // --- Scenes and stage start
    CGameScene* m_pScene = nullptr;
    CGameScene* m_pPendingScene = nullptr;
    float m_fStageStartTime = 0.0f;
    int m_bStageStarting = 0;
    int m_bPendingSceneReady = 0;
    std::atomic<int> m_bLoaderQuit{0};
    CEventRecorder* m_pEventRecorder = nullptr;
    int m_bStageEndRequest = 0;
    int m_bStageCompleted = 0;
    // The big digits of the floating scores, made by the loader once "Digits.DDS" is loaded; owned.
    DigitFont* m_pDigitFont = nullptr;
    // The confetti shapes of the pops, loaded with the first assets; owned (tests that lend shapes of
    // their own take them out before the manager goes).
    DynArray<CConfettiShape*> m_ConfettiShapes;
    float m_fExitTime = 0.0f;
    float m_fFrontEndFade = 0.0f;
    CSoundSystem* m_pSoundSystem = nullptr;
    ICrowdSoundManager* m_pCrowd = nullptr;
    // The in-event trophies; the level world empties it when it releases a level.
    CTrophyList* m_pTrophyList = nullptr;
    CWGraphicsDevice* m_pDevice = nullptr;
    int m_bDevicesActive = 1;
    D3DVIEWPORT9 m_Viewport{};
    int m_bViewportSet = 0;
    float m_fLinePhase = 0.0f;
    int m_bOffscreenPass = 0;

    // --- Render targets and passes
    // Front-end background, small blur, glow, blur temp, shared text, scene copy, snapshot, main
    // scene; owned.
    CBaseRenderTarget* m_apRenderTargets[kRenderTargetCount] = {};
    // The slot GetShownGlow gives.
    int m_nShownGlowSlot = GAME_RT_GLOW;
    CRenderObject* m_pFullScreenQuad = nullptr;
    float m_fBlurAmount = 0.0f;
    float m_fLevelIntroValue = 1.0f;
    // Brightness factor 0..1 of the scene and particle passes.
    float m_fSceneBrightness = 0.0f;
    int m_bShowSnapshot = 0;
    CTextureHandle* m_pLoadingTexture = nullptr;
    // "MissingTexture.DDS", "Black.DDS", "White.DDS", "Digits.DDS", "StarFlare.DDS",
    // "TargetGlowCircle.DDS".
    CTextureHandle* m_apSharedTextures[kSharedTextureCount] = {};
    int m_nVCRMode = 0;
    int m_nVCRTargetMode = 0;
    // Whether the running switch has swapped the look (once, on its first step past the white peak).
    int m_bVCRSwapped = 0;
    float m_fVCRSwitchTime = 0.0f;
    float m_fWhiteAmount = 0.0f;
    float m_fVCRAmount = 0.0f;
    float m_fVCRFadeOut = 0.0f;
    CTextureHandle* m_pVCRTexture = nullptr;
    CTextureHandle* m_pVignetteTexture = nullptr;
    float m_fGradeAmount = 0.0f;
    // Focus blur, kept from frame to frame: the overlay blur, the focus, its centre (0..1, y down)
    // and the size factor of its first circle.
    float m_fFocusBlurAmount = 0.0f;
    float m_fFocusAmount = 0.0f;
    float m_afFocusCentre[2] = {0.0f, 0.0f};
    float m_fFocusFactor = 1.0f;

    // --- Game clock. Seconds of game updates; the loader thread's layers and the sound read it while
    // the main thread advances it.
    std::atomic<float> m_fTotalTime{0.0f};
    // Seconds per game update.
    float m_fFrameStep = kGameFrameStep;
    // Game updates since start; the game clock of the timers.
    int m_nFrameCount = 0;
    int m_nGameState = GAME_STATE_NONE;

    // --- Content folders ('/' separators, each ending in '/')
    String m_strRootFolder;
    String m_strDataFolder;
    String m_strXFolder;
    String m_strXMLFolder;
    String m_strSoundsFolder;
    String m_strShadersFolder;
    String m_strTexturesFolder;
    String m_strGUIFolder;
    String m_strMapsFolder;
    String m_strThemesFolder;
    String m_strWorldsFolder;
    String m_strMapFolder;
    String m_strEventFolder;
    String m_strSpareFolder;
    String m_strFrontTexture;
    String m_strMapPath;

    // --- Input
    int m_nMouseDX = 0;
    int m_nMouseDY = 0;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    // Wheel total of the current input frame, 120 a notch.
    int m_nMouseWheel = 0;
    int m_abMouseButtons[kMouseButtonCount] = {};
    int m_abPrevMouseButtons[kMouseButtonCount] = {};
    int m_bOverlayActive = 0;
    int m_anKeys[kKeyCount] = {};
    int m_anPrevKeys[kKeyCount] = {};
    int m_bPadKnown = 1;
    // 1 while the player uses a pad, 0 for keyboard and mouse.
    int m_bPadInputMode = 0;
    float m_fPadLostTime = 0.0f;
    int m_bPadSearch = 0;
    int m_nActivePad = 0;
    PadRecord m_MergedPad{};
    PadRecord m_aPads[kPadCount]{};
    // The keys as the keyboard holds them and as the pad holds them; m_anKeys is their union.
    int m_anKeyboardKeys[kKeyCount] = {};
    int m_anPadKeys[kKeyCount] = {};

    // --- Level world tuning read by the bodies
    // Bomb LED clip-ons and their light particles are shown.
    int m_bClipOnsEnabled = 0;
    // The game runs its alternative tuning: the air strike holds its slow motion shorter and sounds
    // different.
    int m_bAlternative = 0;

    // Hints already given, by number (the level's "AbilityUnlock" numbers some): the tutorials set them,
    // a first visit to a level of the first theme clears its own.
    int m_abHintFlags[kHintFlagCount] = {};
    // A tutorial hint (the show-me-how offer) is up in the current round.
    int m_bHintFlag = 0;
    // Pulse of the in-game look; stunts raise it with the combo's display size.
    float m_fPulse = 0.0f;
    // Where the bodies' faces come from; null in headless runs, where no body gets a face.
    IFacePool* m_pFacePool = nullptr;
    std::unique_ptr<CPooledFaces> m_pPooledFaces;
    // A face from the pool; null without a pool or when it has none left.
    CJellyFace* AllocateFace();
    // The combo videos' player; null (and reported once) while none is installed.
    IComboVideoPlayer* GetComboVideoPlayer() const;

private:
    void SetStartValues();
    void RenderFirstFrame();
    void LoadBootTextures();
    void StartLoaderThread();
    void StopLoaderThread();
    void ReleaseVideosAndTextures();
    void DeleteCatalogue();
    // The folder of a map: the maps folder and the name up to its last '.', with a separator.
    String MapFolderOf(const String& mapName) const;
    // The map folder and path of the current event; 0 when there is no event or its map is missing
    // (the error box then says so).
    int FindCurrentMap();
    CGameScene* CreateLoadedScene(int bPlayback);
    // Steps of the loader.
    void ClearFirstRenderTargets();
    void MakeDigitFont();
    void LoadLevelCompleteAndUnlockVideos();
    void LoadClipTables();
    void LoadTitleClips();
    void LoadTutorialImages();
    void LoadStuntCloudsAndArrows();
    // Steps of the lookups.
    CTextureHandle* CreateTexture(const String& path, CMemoryStream& file);
    void ReportMissing(bool bCreature, const String& name, int bSilent);
    int LoadFirstTexture(const String& name, const String* candidates, int count, CTextureHandle** ppOut,
                         int bSilent);
    String CreaturePath(const String& bank, const String& name, const char* extension) const;
    int OpenZvd(const String& displayName, const String& path, CVideoWrapper** ppOut, int bPreload,
                int nOpenArg);
    // Re-points a title player at title clip i; null when either is missing.
    CVideoWrapper* CueTitle(int nPlayer, int nTitle);
    // Steps of Update.
    void UpdateOnlineServices();
    int UpdateOverlayStep();
    void AdvanceClock();
    int UpdateLoadedGame();
    void UpdateEndOfEvent();
    void UpdateScene();
    void UnbindDevice();
    // Steps of the intro.
    int IsSkipInput() const;
    void StartMenuMusic();
    void EnterTitle();
    void UpdateRatingAndLogo();
    void UpdateTitle();
    void LeaveIntro();
    // Steps of the focus blur.
    D3DXVECTOR2 ScreenFraction(float x, float y) const;
    void SetFocusCentre(float x, float y);
    // The score board's focus sprites (kind 6) are up.
    bool IsScoreBoardFocused() const;
    const CPowderGroup* AirStrikeTrainee() const;
    // Steps of Render.
    void ClearFrontEndBackground();
    void RenderFrontEndBackground();
    void RenderSnapshot();
    void SetFullViewport();
    void ClearDevice();
    void RenderIntroComposition();
    void RenderFrontEndVideo();
    void ApplyLetterbox(float fAspect);
    void LogAverageRenderTime();
    // Steps of the pad poll.
    void MapPadToKeys();
    void ChooseInputModePad();
    void ChooseInputModeKeyboard();

    std::atomic<int> m_nLoadingStage{LOADING_NOTHING};
    std::atomic<int> m_bAssetsReady{0};
    std::atomic<bool> m_bLoaderRunning{false};
    std::thread m_LoaderThread;
    CMainThreadWork m_MainThreadWork;
    // The manager the game's start built (not a bare one).
    bool m_bBooted = false;
    // The game's answers to the hooks it serves; the booted manager's, for its lifetime.
    std::unique_ptr<CGameWiring> m_pWiring;
    int m_nRenderCount = 0;
    double m_dRenderTimeSum = 0.0;
    // The first render clears the front-end background target.
    int m_bFirstRender = 1;

    friend int LoaderThreadProc(void* pManager);
};

// What the end of a completed event writes into its profile record: the completed flag, and the first
// star when it is missing; the bests are never touched.
void MarkEventCompleted(CUserLevelPerformance& record);

// Reads the available memory; from the second call on logs how much was taken or freed since the
// last call and returns the bytes taken (negative when memory was freed). The first call returns 0.
int LogMemoryChange();

// The letterbox of a width x height picture for the aspect: full, or narrowed to the aspect's height
// and centred when the picture is narrower than it (and not 16:9 within one tolerance).
void ComputeLetterboxOfSize(D3DVIEWPORT9* pOut, DWORD width, DWORD height, float fAspect);
// The aspect the picture is drawn at on a screen of that size: 16:10 on a 16:10 screen, else 16:9.
float PictureAspectOfSize(DWORD width, DWORD height);

// The pixel position of a world point on the current viewport (from its top-left corner), through the
// current scene's view-projection; the out pointer.
float* WorldToScreen(float* pOut, float x, float y);

// The loader thread's body (the manager as its argument); returns 0.
int LoaderThreadProc(void* pManager);

// The one game manager; null while none runs (in tests, and before the application creates it).
extern CGameManager* gGlobalGameManager;

// The game's clock: the seconds the game has run, read safely from any thread; 0 while no game runs.
inline float GameClockNow()
{
    return gGlobalGameManager ? gGlobalGameManager->m_fTotalTime.load() : 0.0f;
}
