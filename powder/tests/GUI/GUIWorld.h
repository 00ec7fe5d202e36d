#pragma once

// The front end on a graphics device over the built sample content, for the front end's tests and
// benchmarks: a fresh working folder that reads the content through a link to the build's Data/ (or its
// Data.pak), the user's folders pointed into it, a device of the size asked for, a bare game manager
// with the shared textures and control icons, and the menu manager installed in it.

#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/d3d9/D3D9.h"
#include "powder/App/GameManager.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGUILayer;
class CTextureHandle;
class GameMenu;

namespace gui_test
{

struct TGUIWorldOptions
{
    D3D9Backend eBackend = D3D9Backend::Null;
    UINT nWidth = 1280;
    UINT nHeight = 720;
    // The content from Data.pak instead of the Data/ folder.
    bool bPackage = false;
    bool bMenu = true;
    // Makes the content readable in the game folder given; null links the build's Data/ (or Data.pak).
    std::function<void(const std::filesystem::path&)> linkContent;
};

// The default of TGUIWorldOptions::linkContent: a link in the game folder to the build's Data/ (or
// Data.pak).
void LinkBuiltContent(const std::filesystem::path& game, bool bPackage);

class CGUIWorld
{
public:
    // The folders and the environment; Start brings up the rest.
    CGUIWorld();
    ~CGUIWorld();
    CGUIWorld(const CGUIWorld&) = delete;
    CGUIWorld& operator=(const CGUIWorld&) = delete;

    // Empty when everything is up; otherwise what failed (what was made stays until Stop).
    std::string Start(const TGUIWorldOptions& options);
    void Stop();

    // The world's folder: "game" (the working folder), "home", "data", "cache", "config".
    const std::filesystem::path& Root() const { return m_Root.Path(); }
    CGraphicsDevice& Device() const { return *m_pDevice; }
    CGameManager& Manager() const { return *m_pManager; }
    GameMenu& Menu() const { return *m_pMenu; }
    IDirect3DDevice9* D3D() const;

    // The game's screen is the size asked for. A display may offer only bigger modes (a virtual
    // screen of 1280 x 800, say): the back buffer is then bigger and the screen its top-left part.
    UINT Width() const { return m_nWidth; }
    UINT Height() const { return m_nHeight; }
    UINT BackWidth() const { return m_nBackWidth; }
    UINT BackHeight() const { return m_nBackHeight; }

    // A frame between BeginScene and EndScene, with the null device's log cleared first.
    void BeginFrame() const;
    void EndFrame() const;
    // Draw calls in the null device's log since the frame began.
    int DrawCount() const;
    // The back buffer's pixels (BackWidth x BackHeight), top row first (0xAARRGGBB); empty when they
    // cannot be read.
    std::vector<std::uint32_t> ReadBackBuffer() const;
    // A pixel of the game's screen in them (black outside it).
    std::uint32_t PixelAt(const std::vector<std::uint32_t>& pixels, int x, int y) const;

    // A GUI texture of the content, held until Stop (null when it is missing).
    CTextureHandle* GUITexture(const char* pszTexture);
    // A pool layer showing it, placed at the pixel centre with the scale.
    CGUILayer* TextureLayer(const char* pszTexture, int px, int py, float fScale = 1.0f);

private:
    bool MakeFolders() const;

    testkit::TempDir m_Root;
    bool m_bFolders = MakeFolders();
    testkit::ScopedEnvironment m_Home{"HOME", (m_Root.Path() / "home").string()};
    testkit::ScopedEnvironment m_Data{"XDG_DATA_HOME", (m_Root.Path() / "data").string()};
    testkit::ScopedEnvironment m_Cache{"XDG_CACHE_HOME", (m_Root.Path() / "cache").string()};
    testkit::ScopedEnvironment m_Config{"XDG_CONFIG_HOME", (m_Root.Path() / "config").string()};
    testkit::ScopedWorkingDir m_WorkingDir{m_Root.Path() / "game"};
    std::unique_ptr<CGraphicsDevice> m_pDevice;
    std::unique_ptr<CGameManager> m_pManager;
    GameMenu* m_pMenu = nullptr;
    std::vector<CTextureHandle*> m_Textures;
    UINT m_nWidth = 0;
    UINT m_nHeight = 0;
    UINT m_nBackWidth = 0;
    UINT m_nBackHeight = 0;
    bool m_bStarted = false;
};

} // namespace gui_test
