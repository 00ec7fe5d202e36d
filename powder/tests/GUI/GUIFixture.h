#pragma once

// The front end's tests on the world of GUIWorld.h (the null device unless a test asks for OpenGL):
// game updates with keys and the pointer, frames, pictures; message boxes answered by script and
// sounds recorded.

#include "platform/win32/MessageBoxScript.h"
#include "powder/tests/GUI/GUIWorld.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CBaseMenu;
class CVideoWrapper;

namespace gui_test
{

class GUITest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the content readable in the game folder: by default a link to the build's Data/ (or
    // Data.pak).
    virtual void LinkContent(const std::filesystem::path& game);

    // One game update: the clocks move by 1/60 s, the keys held are those given (pressed when they
    // were up in the previous update), then the input frame ends after the work.
    void Step(const std::vector<int>& keys = {});
    void BeginInput(const std::vector<int>& keys);
    void EndInput();
    // The pointer at (x, y) with the left button down or up, from the next update on.
    void Pointer(int x, int y, bool bLeft);
    // A game update with the menu manager's step, then a frame it draws (which moves the menus' fades
    // on), as the game runs them.
    void MenuFrame(const std::vector<int>& keys = {});
    // A key pressed for one such update, then released for one.
    void PressInMenus(int nKey);
    // The menu's base step for one update with the keys held.
    int StepMenu(CBaseMenu& menu, const std::vector<int>& keys = {});

    void BeginFrame() { m_World.BeginFrame(); }
    void EndFrame() { m_World.EndFrame(); }
    IDirect3DDevice9* D3D() const { return m_World.D3D(); }
    int DrawCount() const { return m_World.DrawCount(); }
    // The back buffer's pixels; a test fails when they cannot be read.
    std::vector<std::uint32_t> ReadBackBuffer() const;
    std::uint32_t PixelAt(const std::vector<std::uint32_t>& pixels, int x, int y) const
    {
        return m_World.PixelAt(pixels, x, y);
    }
    CGUILayer* TextureLayer(const char* pszTexture, int px, int py, float fScale = 1.0f)
    {
        return m_World.TextureLayer(pszTexture, px, py, fScale);
    }
    CTextureHandle* GUITexture(const char* pszTexture) { return m_World.GUITexture(pszTexture); }
    // What the mask tests lay out: a 256 x 128 mask quad centred on the reference screen, the small
    // monitor's matte (its clear border 16 pixels wide at the sides and 14 high over that quad), and a
    // clip of the content without transparency (the test deletes it; null when it cannot be read).
    CGUILayer* CentredMaskQuad() { return TextureLayer("LevelRect.dds", 640, 360, 2.0f); }
    CTextureHandle* SmallMatte() { return GUITexture("SmallMonitor_Matte.dds"); }
    CVideoWrapper* LoadOpaqueClip();

    GameMenu& Menu() const { return m_World.Menu(); }
    CGameManager& Manager() const { return m_World.Manager(); }
    CGraphicsDevice& Device() const { return m_World.Device(); }

    // Chosen before SetUp.
    TGUIWorldOptions m_Options;

    CGUIWorld m_World;
    MessageBoxScript m_Boxes;
    CRecordingSoundPlayer m_Sounds;
    std::vector<int> m_KeysDown;
};

} // namespace gui_test
