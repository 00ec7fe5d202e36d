#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "platform/win32/Timing.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"

#include <new>
#include <system_error>

namespace
{
constexpr char kSource[] = "GameManager";
constexpr DWORD kStopPollMilliseconds = 10;
} // namespace

// The loader thread. The boot assets, the catalogue and the in-game media come with the catalogue
// and asset work; so far the thread loads the sound effects and publishes the stages the intro and the
// stage start wait for, in their order.
int LoaderThreadProc(void* pManager)
{
    CGameManager* manager = static_cast<CGameManager*>(pManager);
    RestoreFloatingPointControlMode();
    manager->m_bLoaderQuit.store(0);
    manager->SetLoadingStage(LOADING_LOGO);
    manager->SetLoadingStage(LOADING_TITLE);
    manager->SetLoadingStage(LOADING_FIRST_ASSETS);
    manager->SetLoadingStage(LOADING_IN_GAME_ASSETS);
    if (IGameAudio* audio = GetGameAudio())
    {
        manager->m_pCrowd = audio->CreateCrowd();
        audio->LoadSoundEffects();
    }
    manager->SetLoadingStage(LOADING_DONE);
    manager->m_bLoaderRunning.store(false, std::memory_order_release);
    manager->SetAssetsReady();
    DebugLogAt("LoaderThreadProc", kSource, __LINE__, "Done loading!\n");
    return 0;
}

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

void CGameManager::StopLoaderThread()
{
    m_bLoaderQuit.store(1);
    while (IsLoaderRunning())
        Sleep(kStopPollMilliseconds);
    if (m_LoaderThread.joinable())
        m_LoaderThread.join();
}
