#pragma once

// The front end on a graphics device (the null device unless a test asks for OpenGL) over the built
// sample content, read from a fresh working folder through a link to the build's Data/ (or its
// Data.pak): a bare game manager with the shared textures and control icons, and the menu manager
// installed in it. The user's folders point into the test's own; sounds are recorded.

#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/d3d9/D3D9.h"
#include "platform/win32/MessageBoxScript.h"
#include "powder/App/GameManager.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/TempDir.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseMenu;
class CGUILayer;
class CTextureHandle;
class GameMenu;

namespace gui_test
{

class GUITest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the content readable in the working folder: a link to the build's Data/ (or Data.pak).
    virtual void LinkContent();

    // One game update: the clocks move by 1/60 s, the keys held are those given (pressed when they
    // were up in the previous update), then the input frame ends after the work.
    void Step(const std::vector<int>& keys = {});
    void BeginInput(const std::vector<int>& keys);
    void EndInput();
    // The pointer at (x, y) with the left button down or up, from the next update on.
    void Pointer(int x, int y, bool bLeft);
    // The menu's base step for one update with the keys held.
    int StepMenu(CBaseMenu& menu, const std::vector<int>& keys = {});

    // A frame between BeginScene and EndScene, with the null device's log cleared first.
    void BeginFrame();
    void EndFrame();
    IDirect3DDevice9* D3D() const;
    // Draw calls in the null device's log since the frame began.
    int DrawCount() const;
    // The back buffer's pixels (m_nBackWidth x m_nBackHeight), top row first (0xAARRGGBB).
    std::vector<std::uint32_t> ReadBackBuffer() const;
    // A pixel of the game's screen in them (black outside it).
    std::uint32_t PixelAt(const std::vector<std::uint32_t>& pixels, int x, int y) const;

    // A pool layer showing a GUI texture of the sample content (null when it is missing), placed at
    // the pixel centre with the scale.
    CGUILayer* TextureLayer(const char* pszTexture, int px, int py, float fScale = 1.0f);
    CTextureHandle* GUITexture(const char* pszTexture);

    GameMenu& Menu() const { return *m_pMenu; }
    CGameManager& Manager() const { return *m_pManager; }

    // Chosen before SetUp.
    D3D9Backend m_Backend = D3D9Backend::Null;
    UINT m_nWidth = 1280;
    UINT m_nHeight = 720;
    bool m_bPackage = false;
    bool m_bMenu = true;
    // The back buffer the device made: the screen's size or, when the display offers only bigger
    // modes, bigger.
    UINT m_nBackWidth = 0;
    UINT m_nBackHeight = 0;

    testkit::TempDir m_Root;

private:
    bool m_bFolders = MakeFolders();
    bool MakeFolders() const;

protected:
    testkit::ScopedEnvironment m_Home{"HOME", (m_Root.Path() / "home").string()};
    testkit::ScopedEnvironment m_Data{"XDG_DATA_HOME", (m_Root.Path() / "data").string()};
    testkit::ScopedEnvironment m_Cache{"XDG_CACHE_HOME", (m_Root.Path() / "cache").string()};
    testkit::ScopedEnvironment m_Config{"XDG_CONFIG_HOME", (m_Root.Path() / "config").string()};
    testkit::ScopedWorkingDir m_WorkingDir{m_Root.Path() / "game"};
    MessageBoxScript m_Boxes;
    CRecordingSoundPlayer m_Sounds;
    std::unique_ptr<CGraphicsDevice> m_pDevice;
    std::unique_ptr<CGameManager> m_pManager;
    GameMenu* m_pMenu = nullptr;
    std::vector<CTextureHandle*> m_Textures;
    std::vector<int> m_KeysDown;
};

} // namespace gui_test
