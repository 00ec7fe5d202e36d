#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/ZipIndexCache.h"
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/d3dx9/Texture/D3DXTexture.h"
#include "platform/shell/Shell.h"
#include "platform/win32/Window.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameVideo.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>

namespace
{

constexpr char kSource[] = "GameManager";
constexpr int kCurrentFolderLength = 1023;

// The package index caches live in the user's cache folder: the content folder may be read-only.
void UseUserCacheForPackageIndexes()
{
    char folder[MAX_PATH] = {};
    if (SHGetFolderPathA(gMainWindow, CSIDL_INTERNET_CACHE | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         folder) != S_OK)
        return;
    const String cache = String(folder) + "/RozarEzadeviz/";
    CreateDirectoryA(cache.c_str(), nullptr);
    SetZipIndexFolder(cache.c_str());
}

// The whole file made into a texture on the device; null when the device does not take it.
CTextureHandle* CreateTextureFrom(CWGraphicsDevice* device, const String& path, CMemoryStream& file)
{
    CWGraphicsTexture* texture = nullptr;
    if (device)
        device->CreateTextureFromFileInMemoryEx(
            file.GetData(), static_cast<UINT>(file.GetSize()), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 0,
            0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, &texture);
    file.Free();
    return texture ? new CTextureHandle(path, texture, CTextureHandle::kLoad2D) : nullptr;
}

// Tries the candidates in order; the first that reads is made into the texture.
int LoadFirstTexture(CWGraphicsDevice* device, const String& name, const String* candidates, int count,
                     CTextureHandle** ppOut, int bSilent)
{
    *ppOut = nullptr;
    for (int i = 0; i < count; ++i)
    {
        CMemoryStream file;
        if (!LoadGameFile(candidates[i].c_str(), file, 1))
            continue;
        *ppOut = CreateTextureFrom(device, candidates[i], file);
        return *ppOut ? 1 : 0;
    }
    String message;
    message.Format("Texture %s not found", name.c_str());
    DebugLogAt("CGameManager::LoadTexture", kSource, __LINE__, "%s", message.c_str());
    if (!bSilent)
        ShowErrorMessage(message.c_str());
    return 0;
}

bool HasExtension(const String& path, const char* extension)
{
    const char* text = path.c_str();
    const char* dot = std::strrchr(text, '.');
    return dot && strcasecmp(dot + 1, extension) == 0;
}

} // namespace

int CGameManager::LoadPackages()
{
    UseUserCacheForPackageIndexes();
    if (OpenGamePackages("Data.pak"))
        return 1;
    char folder[kCurrentFolderLength + 1] = {};
    if (!getcwd(folder, sizeof(folder)))
        folder[0] = '\0';
    DebugLogAt("CGameManager::LoadPackages", kSource, __LINE__,
               "Current directory is: %s (%d), Trying to open: %s - exists: %d", folder,
               static_cast<int>(std::strlen(folder)), "Data.pak", FileExists("Data.pak"));
    return 0;
}

int CGameManager::LoadGUITexture(const String& name, CTextureHandle** ppOut, int bSilent)
{
    const String candidates[] = {m_strGUIFolder + name, m_strGUIFolder + "Icons/" + name,
                                 m_strTexturesFolder + name};
    return LoadFirstTexture(m_pDevice, name, candidates, 3, ppOut, bSilent);
}

int CGameManager::LoadTexture(const String& name, CTextureHandle** ppOut, int bSilent)
{
    const String candidates[] = {name, m_strMapFolder + name, m_strTexturesFolder + name};
    return LoadFirstTexture(m_pDevice, name, candidates, 3, ppOut, bSilent);
}

int CGameManager::LoadVideo(const String& path, IGameVideo** ppOut, int bPreload, int, int nOpenArg)
{
    *ppOut = nullptr;
    String chosen = path;
    if (HasExtension(path, "bik"))
    {
        const char* text = path.c_str();
        const String twin = path.Left(static_cast<int>(std::strrchr(text, '.') - text)) + ".zvd";
        if (FileExists(twin.c_str()))
            chosen = twin;
    }
    if (!HasExtension(chosen, "zvd") || !FileExists(chosen.c_str()))
        return 0;
    IGameVideoLoader* loader = GetGameVideoLoader();
    if (!loader)
        return 0;
    const char* text = chosen.c_str();
    const char* slash = std::strrchr(text, '/');
    const char* backslash = std::strrchr(text, '\\');
    const char* nameStart = slash > backslash ? slash : backslash;
    const String displayName = nameStart ? String(nameStart + 1) : chosen;
    *ppOut = loader->Open(displayName, chosen, bPreload, nOpenArg);
    return *ppOut ? 1 : 0;
}
