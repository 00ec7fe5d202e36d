#pragma once

// The one object that starts and stops the engine: it works out the data folders from the working
// folder, builds the CRC-32 table, creates the graphics device with its window and Direct3D device,
// the sound system, the sound bank and the graphics pool, and tears them down again.

#include "coreengine/Graphics/WindowDesc.h"
#include "coreengine/Templates/String.h"

class CGraphicsDevice;
class CGraphicsPool;
class CSoundBank;
class CSoundSystem;

class CCoreEngine
{
public:
    // Registers the engine as the global one.
    CCoreEngine();
    // Deletes the graphics pool and the sound system, and forgets the global engine.
    ~CCoreEngine();
    CCoreEngine(const CCoreEngine&) = delete;
    CCoreEngine& operator=(const CCoreEngine&) = delete;

    // Starts the engine: 1, or 0 after a clean shutdown when the graphics device cannot come up. The
    // description's size, refresh rate and vertical sync may be changed to what the display offers.
    int Initialize(TWindowDesc* pDesc);
    // Stops the sounds, unloads the sound bank, shuts the graphics down (effects, window, device), stops
    // the sounds again and closes the audio engine. Returns 1.
    int Shutdown();

    CGraphicsDevice* GetGraphicsDevice() const { return m_pGraphicsDevice; }
    CSoundSystem* GetSoundSystem() const { return m_pSoundSystem; }
    CSoundBank* GetSoundBank() const { return m_pSoundBank; }
    CGraphicsPool* GetGraphicsPool() const { return m_pGraphicsPool; }

    // Folders with '/' separators and a trailing '/': the root is the working folder.
    const String& GetRootFolder() const { return m_sRootFolder; }
    const String& GetDataFolder() const { return m_sDataFolder; }
    const String& GetXFolder() const { return m_sXFolder; }
    const String& GetXMLFolder() const { return m_sXMLFolder; }
    const String& GetSoundsFolder() const { return m_sSoundsFolder; }
    const String& GetShaderFolder() const { return m_sShaderFolder; }
    const String& GetTexturesFolder() const { return m_sTexturesFolder; }
    const String& GetGUIFolder() const { return m_sGUIFolder; }
    const String& GetMapsFolder() const { return m_sMapsFolder; }
    const String& GetThemesFolder() const { return m_sThemesFolder; }

    // Where compiled effects are kept: the user's cache folder unless set otherwise before Initialize.
    void SetEffectCacheFolder(const String& folder) { m_sEffectCacheFolder = folder; }
    const String& GetEffectCacheFolder() const { return m_sEffectCacheFolder; }

private:
    void SetUpFolders();
    void StartSound();
    void ShutdownSound();

    CGraphicsDevice* m_pGraphicsDevice = nullptr;
    CSoundSystem* m_pSoundSystem = nullptr;
    CSoundBank* m_pSoundBank = nullptr;
    CGraphicsPool* m_pGraphicsPool = nullptr;
    String m_sRootFolder;
    String m_sDataFolder;
    String m_sXFolder;
    String m_sXMLFolder;
    String m_sSoundsFolder;
    String m_sShaderFolder;
    String m_sTexturesFolder;
    String m_sGUIFolder;
    String m_sMapsFolder;
    String m_sThemesFolder;
    String m_sEffectCacheFolder;
};

// The engine, from its construction to its destruction; null otherwise.
CCoreEngine* GetCoreEngine();

// The user's folder for compiled effects ("$XDG_CACHE_HOME/RozarEzadeviz/Shaders/", by default under
// "~/.cache"), created when missing; empty when it cannot be had.
String DefaultEffectCacheFolder();
