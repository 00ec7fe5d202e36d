/*
 * Owns the engine's long-lived services and brings them up and down in a fixed order: folders,
 * then the graphics device, then sound, then the graphics pool. The constructor publishes the
 * object for GetCoreEngine, before Initialize has created anything. Shutdown deletes the device
 * and the sound bank but keeps the sound system and the pool, which a later Initialize reuses and
 * the destructor frees.
 */
#include "coreengine/CoreEngine.h"

#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSystem.h"
#include "coreengine/Checksum/Crc32.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/EngineFiles.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsPool.h"
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "coreengine/Localization/LocalizedStringsBank.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

namespace
{
std::atomic<CCoreEngine*> gCoreEngine{nullptr};
constexpr char kSource[] = "CoreEngine";
} // namespace

CCoreEngine* GetCoreEngine()
{
    // Null until an engine is constructed and again once the published one is destroyed. The
    // acquire load pairs with the release store in the constructor.
    return gCoreEngine.load(std::memory_order_acquire);
}

// Tries XDG_CACHE_HOME, then .cache under HOME, treating an empty variable as unset. Returns an
// empty string if neither is set or the folder can't be created; otherwise the path ends in a
// slash, ready for a file name.
String DefaultEffectCacheFolder()
{
    std::filesystem::path base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        base = cache;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".cache";
    else
        return String();
    const std::filesystem::path folder = base / "RozarEzadeviz" / "Shaders";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return String();
    return String((folder.generic_string() + "/").c_str());
}

CCoreEngine::CCoreEngine()
{
    gCoreEngine.store(this, std::memory_order_release);
}

CCoreEngine::~CCoreEngine()
{
    // Shutdown leaves this pointer null, so an engine already shut down isn't shut down twice.
    if (m_pGraphicsDevice)
        Shutdown();
    delete m_pGraphicsPool;
    m_pGraphicsPool = nullptr;
    // The services must let go of the sound system before it is deleted, but only if it is this
    // engine's own.
    if (GetSoundSystem() == m_pSoundSystem)
        SetSoundServices(nullptr, nullptr);
    delete m_pSoundSystem;
    m_pSoundSystem = nullptr;
    CCoreEngine* self = this;
    // Clears the global only while it still points here; an engine constructed later stays
    // published.
    gCoreEngine.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void CCoreEngine::SetUpFolders()
{
    // The root is the current folder at this moment, so the working directory has to be right
    // before Initialize runs.
    m_sRootFolder = GetCurrentFolder() + "/";
    m_sDataFolder = m_sRootFolder + "Data/";
    m_sXFolder = m_sDataFolder + "X/";
    m_sXMLFolder = m_sDataFolder + "XML/";
    m_sSoundsFolder = m_sDataFolder + "Sounds/";
    m_sShaderFolder = m_sDataFolder + "Shaders/";
    m_sTexturesFolder = m_sDataFolder + "Textures/";
    m_sGUIFolder = m_sDataFolder + "GUI/";
    m_sMapsFolder = m_sDataFolder + "Maps/";
    m_sThemesFolder = m_sDataFolder + "Themes/";
    // Engine paths start with the root; the file layer strips it to look inside the packages.
    SetBaseFolder(m_sRootFolder.c_str());
    GetLocalizedStringsBank().SetXMLFolder(m_sXMLFolder);
}

int CCoreEngine::Initialize(TWindowDesc* pDesc)
{
    DebugLogAt("CCoreEngine::Initialize", kSource, __LINE__, "CoreEngine FINAL RELEASE");
    BuildCRC32Table();
    SetUpFolders();
    // A cache folder set before Initialize is kept.
    if (m_sEffectCacheFolder.IsEmpty())
        m_sEffectCacheFolder = DefaultEffectCacheFolder();

    m_pGraphicsDevice = new (std::nothrow) CGraphicsDevice();
    if (!m_pGraphicsDevice)
        return 0;
    m_pGraphicsDevice->SetContentFolders(m_sShaderFolder, m_sTexturesFolder);
    m_pGraphicsDevice->SetEffectCacheFolder(m_sEffectCacheFolder);
    CGraphicsDevice::SetDebugDrawFactory(CreateDebugDrawForDevice);
    if (!m_pGraphicsDevice->Initialize(pDesc))
    {
        // Also works on a half-built engine, since each part is tested for null before it is used.
        Shutdown();
        return 0;
    }
    StartSound();
    if (!m_pGraphicsPool)
        m_pGraphicsPool = new CGraphicsPool();
    return 1;
}

void CCoreEngine::StartSound()
{
    // After an earlier Shutdown the sound system object still exists and is initialized again if
    // it has no manager. The bank is created anew each time.
    if (!m_pSoundSystem)
        m_pSoundSystem = CreateSoundSystem();
    else if (!m_pSoundSystem->GetManager())
        m_pSoundSystem->Initialize();
    m_pSoundBank = new CSoundBank();
    m_pSoundBank->SetFolders(m_sDataFolder, m_sSoundsFolder);
    SetSoundServices(m_pSoundSystem, m_pSoundBank);
}

int CCoreEngine::Shutdown()
{
    if (m_pSoundSystem)
        m_pSoundSystem->Shutdown();
    if (m_pSoundBank)
    {
        m_pSoundBank->UnloadAll();
        // Withdraws the bank from the services before it is deleted, while the sound system stays
        // registered.
        SetSoundServices(m_pSoundSystem, nullptr);
    }
    delete m_pSoundBank;
    m_pSoundBank = nullptr;
    if (m_pGraphicsDevice)
        m_pGraphicsDevice->Shutdown();
    delete m_pGraphicsDevice;
    m_pGraphicsDevice = nullptr;
    ShutdownSound();
    return 1;
}

// Closes the audio engine but keeps the sound system object for the next StartSound. Coming from
// Shutdown, the system gets its own Shutdown call a second time, so that call has to tolerate
// repeating.
void CCoreEngine::ShutdownSound()
{
    if (!m_pSoundSystem)
        return;
    m_pSoundSystem->Shutdown();
    m_pSoundSystem->CloseAudioEngine();
}
