/*
 * Resolves asset names to packages, textures and video players for the game manager. Texture and
 * video lookups build candidate paths from the manager's folder strings, hand the result back
 * through an out pointer, and return 1 on success or 0 on failure. Texture files are read on the
 * calling thread, while textures and players are created inside RunOnMainThread, whose lambdas
 * write to locals that are used directly after the call. Videos are played only from ".zvd" files,
 * so a ".bik" name works just when its twin exists.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/ZipIndexCache.h"
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/shell/Shell.h"
#include "platform/win32/Window.h"
#include "powder/App/GameManager.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>

namespace
{

constexpr char kSource[] = "GameManager";
// The buffer is declared one larger for the terminator, so it holds a path of up to 1023
// characters.
constexpr int kCurrentFolderLength = 1023;

// The package index caches live in the user's cache folder: the content folder may be read-only.
void UseUserCacheForPackageIndexes()
{
    char folder[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE makes the cache folder if it is absent. On any other result than S_OK the
    // index folder is left as it was.
    if (SHGetFolderPathA(gMainWindow, CSIDL_INTERNET_CACHE | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         folder) != S_OK)
        return;
    const String cache = String(folder) + "/RozarEzadeviz/";
    // This call fails when the folder already exists, the usual case after a first run, so its
    // result does not stop the setup.
    CreateDirectoryA(cache.c_str(), nullptr);
    SetZipIndexFolder(cache.c_str());
}

// The extension is given without its dot and compared without regard to case: "clip.BIK" matches
// "bik". A path with no dot never matches.
bool HasExtension(const String& path, const char* extension)
{
    const char* dot = std::strrchr(path.c_str(), '.');
    return dot && strcasecmp(dot + 1, extension) == 0;
}

// The path with its extension (the text after its last '.') replaced.
String WithExtension(const String& path, const char* extension)
{
    // "intro.bik" with "zvd" gives "intro.zvd"; a path without a dot, such as "intro", has the
    // extension appended and gives the same.
    const int dot = path.ReverseFind('.');
    return (dot < 0 ? path : path.Left(dot)) + "." + extension;
}

// A ".bik" name is served by the ".zvd" of the same name when there is one.
String PreferZvdTwin(const String& path)
{
    if (!HasExtension(path, "bik"))
        return path;
    const String twin = WithExtension(path, "zvd");
    // Without a twin the ".bik" path comes back unchanged, and the callers then refuse it by its
    // extension.
    return FileExists(twin.c_str()) ? twin : path;
}

const String& LanguageSuffix()
{
    return GetLocalizedStringsBank().GetLanguageSuffix();
}

} // namespace

int CGameManager::LoadPackages()
{
    // Must come before OpenGamePackages, so that the index folder is already set when the packages
    // are opened.
    UseUserCacheForPackageIndexes();
    if (OpenGamePackages("Data.pak"))
        return 1;
    char folder[kCurrentFolderLength + 1] = {};
    // After a failed getcwd the buffer's contents are not defined; emptying it keeps the strlen
    // and the log line below valid.
    if (!getcwd(folder, sizeof(folder)))
        folder[0] = '\0';
    // The "exists" value tells a package that is absent (0) from one that is present but did not
    // open.
    DebugLogAt("CGameManager::LoadPackages", kSource, __LINE__,
               "Current directory is: %s (%d), Trying to open: %s - exists: %d", folder,
               static_cast<int>(std::strlen(folder)), "Data.pak", FileExists("Data.pak"));
    return 0;
}

// The file is read on the calling thread; the device makes the texture on the main thread. A file the
// device does not take gives null.
CTextureHandle* CGameManager::CreateTexture(const String& path, CMemoryStream& file)
{
    CTextureHandle* handle = nullptr;
    // The lambda holds references to locals and the handle is read right after, so this relies on
    // RunOnMainThread returning only once the lambda has run.
    RunOnMainThread(
        [this, &path, &file, &handle]
        {
            CWGraphicsTexture* texture = CreateFileTexture(m_pDevice, file, D3DFMT_UNKNOWN);
            if (texture)
                handle = new CTextureHandle(path, texture, CTextureHandle::kLoad2D);
        });
    // The bytes are needed until the texture has been made, so they are released only after the
    // main thread's work.
    file.Free();
    return handle;
}

// bSilent holds back only the message box; the log line is written either way.
void CGameManager::ReportMissing(bool bCreature, const String& name, int bSilent)
{
    String message;
    if (bCreature)
        message.Format("Creature Texture %s not found", name.c_str());
    else
        message.Format("Texture %s not found", name.c_str());
    // Passed as an argument to "%s", so a percent sign in an asset name is not read as a format
    // directive.
    DebugLogAt("CGameManager::LoadTexture", kSource, __LINE__, "%s", message.c_str());
    if (!bSilent)
        RunOnMainThread([&message] { ShowErrorMessage(message.c_str()); });
}

// The first candidate that reads is made into the texture.
int CGameManager::LoadFirstTexture(const String& name, const String* candidates, int count,
                                   CTextureHandle** ppOut, int bSilent)
{
    *ppOut = nullptr;
    for (int i = 0; i < count; ++i)
    {
        // Declared inside the loop, so each candidate starts with a fresh stream.
        CMemoryStream file;
        if (!LoadGameFile(candidates[i].c_str(), file, 1))
            continue;
        *ppOut = CreateTexture(candidates[i], file);
        // A file that reads but gives no texture ends the search: later candidates are not tried
        // and nothing is reported.
        return *ppOut ? 1 : 0;
    }
    ReportMissing(false, name, bSilent);
    return 0;
}

int CGameManager::LoadGUITexture(const String& name, CTextureHandle** ppOut, int bSilent)
{
    // Order is priority: the GUI folder, then its icons, then the general textures. The count
    // passed below must match this array.
    const String candidates[] = {m_strGUIFolder + name, m_strGUIFolder + "Icons/" + name,
                                 m_strTexturesFolder + name};
    return LoadFirstTexture(name, candidates, 3, ppOut, bSilent);
}

int CGameManager::LoadLocalizedGUITexture(const String& name, CTextureHandle** ppOut, int bSilent)
{
    // The name comes without an extension. With a suffix of "_de", "title" would become
    // "title_de.DDS"; there is no fallback to the plain name.
    return LoadGUITexture(name + LanguageSuffix() + ".DDS", ppOut, bSilent);
}

int CGameManager::LoadTexture(const String& name, CTextureHandle** ppOut, int bSilent)
{
    // The name as given comes first, so a full path works; a map's own texture then wins over a
    // general one of the same name.
    const String candidates[] = {name, m_strMapFolder + name, m_strTexturesFolder + name};
    return LoadFirstTexture(name, candidates, 3, ppOut, bSilent);
}

// The bank's own folder first, then the shared creature folder.
String CGameManager::CreaturePath(const String& bank, const String& name, const char* extension) const
{
    // Here the extension includes its dot, unlike in HasExtension.
    const String inBank = m_strDataFolder + "Creatures/" + bank + "/" + name + extension;
    return FileExists(inBank.c_str()) ? inBank : m_strDataFolder + "Creatures/" + name + extension;
}

int CGameManager::LoadCreatureTexture(const String& bank, const String& name, CTextureHandle** ppOut,
                                      int bSilent)
{
    *ppOut = nullptr;
    const String path = CreaturePath(bank, name, ".DDS");
    CMemoryStream file;
    // CreaturePath checks only the bank's folder, so the shared path it falls back to still has to
    // be tested here.
    if (FileExists(path.c_str()) && LoadGameFile(path.c_str(), file, 1))
    {
        *ppOut = CreateTexture(path, file);
        return *ppOut ? 1 : 0;
    }
    ReportMissing(true, path, bSilent);
    return 0;
}

// Opens a ".zvd" clip under its display name; the player's textures are made on the main thread.
int CGameManager::OpenZvd(const String& displayName, const String& path, CVideoWrapper** ppOut, int bPreload,
                          int nOpenArg)
{
    CVideoWrapper_ZVI* video = nullptr;
    int opened = 0;
    RunOnMainThread(
        [&]
        {
            video = CVideoWrapper_ZVI::Create();
            // nOpenArg matters only for Open; a preload ignores it.
            opened =
                bPreload ? video->Preload(displayName, path) : video->Open(displayName, path, 2, nOpenArg);
        });
    if (!opened)
    {
        // A clip that does not read or decode is as good as missing.
        RunOnMainThread([video] { delete video; });
        // The out pointer is not touched on failure; both callers have set it to null beforehand.
        return 0;
    }
    *ppOut = video;
    return 1;
}

int CGameManager::LoadVideo(const String& path, CVideoWrapper** ppOut, int bPreload, int, int nOpenArg)
{
    *ppOut = nullptr;
    const String chosen = PreferZvdTwin(path);
    if (!HasExtension(chosen, "zvd") || !FileExists(chosen.c_str()))
        return 0;
    return OpenZvd(chosen.GetFileName(), chosen, ppOut, bPreload, nOpenArg);
}

// Any other format than ".zvd" is refused like a missing clip, so no caller keeps a stale player.
int CGameManager::LoadGUIVideo(const String& name, CVideoWrapper** ppOut, int bPreload, int, int nOpenArg)
{
    *ppOut = nullptr;
    const String path = PreferZvdTwin(m_strGUIFolder + "Video/" + name);
    if (!FileExists(path.c_str()) || !HasExtension(path, "zvd"))
        return 0;
    // The player is shown the requested name, not the full path. Since the chosen path is a ".zvd"
    // by now, a requested "intro.bik" becomes "intro.zvd".
    const String shownName = HasExtension(name, "bik") ? WithExtension(name, "zvd") : name;
    return OpenZvd(shownName, path, ppOut, bPreload, nOpenArg);
}

int CGameManager::LoadLocalizedGUIVideo(const String& name, CVideoWrapper** ppOut, int bPreload,
                                        int nReserved, int nOpenArg)
{
    // The capital ".BIK" still counts as "bik", so with a suffix of "_de" the name "intro" is
    // served by "intro_de.zvd".
    return LoadGUIVideo(name + LanguageSuffix() + ".BIK", ppOut, bPreload, nReserved, nOpenArg);
}

int CGameManager::LoadCreatureVideo(const String& bank, const String& name, CVideoWrapper** ppOut,
                                    int bSilent)
{
    *ppOut = nullptr;
    const String path = CreaturePath(bank, name, ".AVI");
    if (FileExists(path.c_str()))
        return LoadVideo(path, ppOut, 0, 0, 0);
    // The path reported is the one in the shared folder, because CreaturePath falls back to it
    // when the bank has no such file.
    ReportMissing(true, path, bSilent);
    return 0;
}
