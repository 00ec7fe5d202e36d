#include "powder/App/DrobblesMain.h"

#include "coreengine/CoreEngine.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/math/Random.h"
#include "platform/win32/InputScript.h"
#include "platform/win32/ProcessExit.h"
#include "platform/win32/Window.h"
#include "powder/App/CommandLine.h"
#include "powder/App/FramePacing.h"
#include "powder/App/FrameTimeLog.h"
#include "powder/App/GameInputScript.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/App/ProgramGlobals.h"
#include "powder/App/SaveFolder.h"
#include "powder/App/UserManagerSteam.h"
#include "powder/Audio/GameSound.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Online/SteamFunctions.h"

#include <csignal>
#include <unistd.h>

namespace
{

constexpr char kSource[] = "Main";
constexpr int kJobSlots = 128;
constexpr DWORD kLoadingSleepMilliseconds = 10;

extern "C" void OnQuitSignal(int)
{
    gQuitRequested.store(1);
}

CGraphicsContext* GameContext()
{
    CCoreEngine* engine = GetCoreEngine();
    CGraphicsDevice* device = engine ? engine->GetGraphicsDevice() : nullptr;
    return device ? device->GetContext() : nullptr;
}

// The program's user manager, installed before the game manager is made, offline too.
CSteamUserManager& ProgramUserManager()
{
    static CSteamUserManager manager;
    return manager;
}

bool IsStillLoading()
{
    return gGlobalGameManager && gGlobalGameManager->GetLoadingStage() != LOADING_DONE;
}

// Starts the engine; on failure says why in a message box and leaves nothing running.
bool StartEngine(TWindowDesc& desc)
{
    CCoreEngine* engine = new CCoreEngine();
    if (engine->Initialize(&desc))
        return true;
    delete engine;
    DebugLogAt("DrobblesMain", kSource, __LINE__, "the engine did not start");
    ShowErrorMessage(
        "Rozar Ezadeviz could not start its graphics.\n\n"
        "It needs an OpenGL 3.3 core profile (or RE_D3D9_BACKEND=null to run without a picture). "
        "See debug.txt for the details.");
    return false;
}

// The editors' files live in the player's folder; only "--edit" reads them before the install. Both
// are in place before the loader thread reads its first file.
void SetUpEditorOverlay()
{
    String playerFolder;
    GetSaveFolder(playerFolder);
    SetEditorDataRoot(playerFolder);
    if (!gEditorMode)
        return;
    InstallEditorOverlay();
    DebugLogAt("DrobblesMain", kSource, __LINE__, "--edit: the editors' files in %sData/ are read first",
               GetEditorDataRoot().c_str());
}

// The player's "Settings.XML" over the first-run defaults of this desktop.
void LoadPlayerSettings()
{
    String folder;
    GetSaveFolder(folder);
    gGameSettings.StartUp(static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)),
                          static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN)), folder);
}

} // namespace

void InstallQuitSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int FillWindowDesc(TWindowDesc* pDesc)
{
    const UINT width = gGameSettings.ResX;
    const UINT height = gGameSettings.ResY;
    const UINT screenWidth = static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN));
    const UINT screenHeight = static_cast<UINT>(GetSystemMetrics(SM_CYSCREEN));
    pDesc->pfnWndProc = GameWndProc;
    pDesc->nWidth = width;
    pDesc->nHeight = height;
    // Unsigned halving, as the description's fields are unsigned.
    pDesc->nX = static_cast<int>(screenWidth / 2 - width / 2);
    pDesc->nY = static_cast<int>(screenHeight / 2 - height / 2);
    pDesc->nRefreshRate = gGameSettings.FullScreen && gGameSettings.Refresh ? gGameSettings.Refresh : 0;
    pDesc->nVerticalSync = gGameSettings.VSYNC;
    return 1;
}

void StartGameThreads()
{
    DebugLogAt("SetThreadFloatingPoint", kSource, __LINE__, "thread = 0x%08X",
               static_cast<unsigned>(::gettid()));
    SetFloatingPointControlMode(true);
    RestoreFloatingPointControlMode();
    CThreadWorkManager::SetThreadInitCallback(SetThreadFloatingPoint);
    GetThreadWorkManager().Initialize(kJobSlots);
}

int InitGame()
{
    StartGameThreads();
    delete gGlobalGameManager;
    // The free generator starts from the game's seed words; the counted one goes back to them.
    DCR_ResetAlternateSeeds();
    CCoreEngine* engine = GetCoreEngine();
    CGraphicsDevice* device = engine ? engine->GetGraphicsDevice() : nullptr;
    InstallGameSound();
    if (GetUserManager() != &ProgramUserManager())
    {
        ProgramUserManager().Initialize();
        SetUserManager(&ProgramUserManager());
    }
    new CGameManager(device ? device->GetDeviceWrapper() : nullptr, nullptr);
    if (gGlobalGameManager)
        StartGameInputScript(*gGlobalGameManager);
    return 1;
}

void RunMainLoop()
{
    if (gExitRequested.load())
        return;
    while (!gQuitRequested.load())
    {
        CGraphicsContext* context = GameContext();
        if (context && !context->PumpMessages())
            break;
        RunFrame();
        if (IsStillLoading())
            GetPacingClock().SleepMilliseconds(kLoadingSleepMilliseconds);
        if (gExitRequested.load())
            break;
    }
}

void WaitForLoadingToFinish()
{
    while (IsStillLoading())
    {
        if (!gGlobalGameManager->ServeMainThreadWork())
            GetPacingClock().SleepMilliseconds(kLoadingSleepMilliseconds);
    }
}

int DrobblesMain(const char* commandLine)
{
    DebugLogAt("DrobblesMain", kSource, __LINE__, "DrobblesMain final release\n");
    ReadCommandLineSwitches(commandLine);
    // Without the online service the game runs on without online features.
    SteamInitialize();
    LoadPlayerSettings();
    TWindowDesc desc;
    if (!FillWindowDesc(&desc))
        return 0;
    if (!StartEngine(desc))
        return kEngineStartFailedExitCode;
    gGameSettings.ResX = desc.nWidth;
    gGameSettings.ResY = desc.nHeight;
    gGameSettings.Refresh = desc.nRefreshRate;
    gGameSettings.VSYNC = desc.nVerticalSync;
    SetUpEditorOverlay();
    InitGame();
    RunMainLoop();
    SaveFrameTimes();
    WaitForLoadingToFinish();
    // The online service and the workers stop before the exit, so the exit is the last word of the log.
    DestroyUserManager();
    GetThreadWorkManager().Shutdown();
    DrobblesExit();
}

void DrobblesExit()
{
    DebugLogAt("DrobblesExit", kSource, __LINE__, "DrobblesExit called");
    if (gExitEntered.exchange(1))
        ExitProcess(0);
    gExitRequested.store(1);
    gQuitRequested.store(1);
    delete gGlobalGameManager;
    RemoveGameSound();
    if (CCoreEngine* engine = GetCoreEngine())
    {
        engine->Shutdown();
        delete engine;
    }
    // A scripted run that failed ends with the script's exit code.
    const int exitCode = GetInputScriptExitCode();
    StopInputScript();
    ExitProcess(static_cast<UINT>(exitCode));
}
