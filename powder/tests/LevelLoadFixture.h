#pragma once

// A level loaded as the game loads it, on the null graphics device: a small content tree of one event
// and one map in a fresh working folder (the shipped effects, small generated textures), the user's
// home, data and cache folders pointed at folders of the test's own, and a bare game manager with its
// render targets, installed as the global one. The install tree is never written by the game; the
// tests check that too.

#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/win32/MessageBoxScript.h"
#include "powder/App/GameManager.h"
#include "powder/Scene/GameScene.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/TempDir.h"
#include "testkit/game/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace level_load_test
{

using testkit::ScopedEnvironment;

// An uncompressed A8R8G8B8 DDS picture of one colour (0xAARRGGBB).
std::string SolidDds(unsigned width, unsigned height, std::uint32_t argb);
// An uncompressed 32-bit TGA picture of one colour (0xAARRGGBB).
std::string SolidTga(unsigned width, unsigned height, std::uint32_t argb);

// Size and write time of every file under a folder, by path relative to it.
std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>
FilesUnder(const std::filesystem::path& folder);

class LevelLoadTest : public ::testing::Test
{
protected:
    // The window asked for; the null device takes the nearest mode of its adapter.
    static constexpr UINT kWidth = 640;
    static constexpr UINT kHeight = 360;
    static constexpr unsigned kFrontWidth = 64;
    static constexpr unsigned kFrontHeight = 36;
    static constexpr std::uint32_t kEventColour = 0xFF102030u;
    static constexpr std::uint32_t kColourBlindColour = 0xFF405060u;

    void SetUp() override;
    void TearDown() override;

    // Writes a file under the game's working folder ("Data/...").
    void Write(const std::string& relative, const std::string& bytes) const;
    // The event's description (attributes of its LevelInfo element) on the map "Test.XML".
    void Event(const std::string& attributes) const;
    // The map "Test.XML" with these attributes on its GameScene element.
    void Map(const std::string& gameSceneAttributes) const;

    // Reads the catalogue and finds the event's map, as a stage start does; the event can then be
    // changed before the scene loads it.
    CGameLevelData& Catalogue();
    // A new scene with the current event loaded into it (the catalogue read first when it was not).
    CGameScene& LoadScene();
    void UnloadScene();
    // A Drobble of the game's first shape at a fraction (fx, fy) of the play area; false when the
    // pools or the shape builder refused it.
    bool AddDrobble(float fx, float fy);
    // One physics update, then the frame's particle records and camera, as the game does before it
    // draws.
    void PrepareFrame();
    // One frame of the scene between BeginScene and EndScene, the null device's log cleared first.
    void RenderFrame();

    // A texture's file, relative to the game's folder; "(none)" without a texture.
    std::string Name(const CTextureHandle* pTexture) const;

    std::filesystem::path GameFolder() const { return m_Root.Path() / "game"; }
    std::filesystem::path UserDataFolder() const { return m_Root.Path() / "data" / "RozarEzadeviz"; }
    std::filesystem::path LevelPictureFolder() const
    {
        return m_Root.Path() / "cache" / "RozarEzadeviz" / "LevelPictures" / "Test";
    }
    IDirect3DDevice9* D3DDevice() const;

    testkit::TempDir m_Root;

private:
    // Folders made before the working folder moves into them.
    bool m_bFolders = MakeFolders();
    bool MakeFolders() const;

protected:
    ScopedEnvironment m_Home{"HOME", (m_Root.Path() / "home").string()};
    ScopedEnvironment m_Data{"XDG_DATA_HOME", (m_Root.Path() / "data").string()};
    ScopedEnvironment m_Cache{"XDG_CACHE_HOME", (m_Root.Path() / "cache").string()};
    ScopedEnvironment m_Config{"XDG_CONFIG_HOME", (m_Root.Path() / "config").string()};
    testkit::ScopedWorkingDir m_WorkingDir{GameFolder()};
    MessageBoxScript m_Boxes;
    CCallLog m_Log;
    CScopedAppServices m_Services{&m_Log};
    std::unique_ptr<CGraphicsDevice> m_pDevice;
    std::unique_ptr<CGameManager> m_pManager;
    std::unique_ptr<CGameScene> m_pScene;
    bool m_bCatalogueRead = false;
};

} // namespace level_load_test
