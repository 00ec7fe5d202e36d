/*
 * Writes a small game folder, starts a device on the null backend and a game manager on top of it,
 * and lets tests load, step and draw a level. SetUp() provides a default event and map, which
 * Event() and Map() replace. LoadScene() reads the catalogue if needed and builds the scene;
 * AddDrobble(), PrepareFrame() and RenderFrame() work on that scene and need it loaded. The
 * settings, the base folder and the global manager pointer are shared by the whole process, so
 * TearDown() resets them.
 */
#include "powder/tests/LevelLoadFixture.h"

#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/D3DDevice.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/WindowDesc.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameSettings.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/ParticleSystem.h"

#include <vector>

namespace level_load_test
{
namespace fs = std::filesystem;

namespace
{

// Relative to Data/. The event's colours and its LevelInfo.XML are both written here.
const char kEventFolder[] = "Worlds/W01_Test/S01_Test/E01_Test/";

LRESULT NoWindowProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// Writes the lowest byte first whatever the host's byte order: 124 in four bytes becomes 7C 00 00
// 00. At most four bytes may be asked for, as a larger shift of a 32-bit value is undefined.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// A pixel of 0xFF000001 is stored as 01 00 00 FF, that is blue, green, red, alpha. Both picture
// formats below rely on this order.
void PutPixels(std::string& out, unsigned width, unsigned height, std::uint32_t argb)
{
    for (unsigned i = 0; i < width * height; ++i)
        PutLittleEndian(out, argb, 4);
}

// The outlines of the shipped sample map: two platforms and a slide.
const char* const kOutlines[] = {"Object0.XML", "Object1.XML", "Slide0.XML"};

// Textures every level load asks for, each a small picture of its own.
const char* const kSharedTextures[] = {
    "SemiHardBall.dds", "Sparkle.dds",          "Ball.dds",
    "Streaks.dds",      "JellySpriteAlpha.dds", "JellySpriteAlpha_Bombs.dds",
    "BWSpot.dds",       "BombClipOnBank.dds",   "Drop_HMap.dds",
    "PlaneNormal.DDS",  "Back_Purple.dds"};

} // namespace

// Builds an uncompressed 32-bit DDS picture in memory: four magic bytes, a header of 124 bytes,
// then the pixels. A 4 x 4 picture takes 128 + 64 = 192 bytes. The fields have no names in the
// file, so their order and widths must stay exactly as they are.
std::string SolidDds(unsigned width, unsigned height, std::uint32_t argb)
{
    // Tells a reader which header fields are filled in: caps, height, width, pitch and pixel
    // format.
    constexpr std::uint32_t kCaps = 0x1u | 0x2u | 0x4u | 0x8u | 0x1000u;
    constexpr std::uint32_t kRgbWithAlpha = 0x40u | 0x1u;
    std::string out = "DDS ";
    PutLittleEndian(out, 124, 4);
    PutLittleEndian(out, kCaps, 4);
    PutLittleEndian(out, height, 4);
    PutLittleEndian(out, width, 4);
    PutLittleEndian(out, width * 4, 4);
    PutLittleEndian(out, 0, 4); // depth
    PutLittleEndian(out, 1, 4); // mip levels
    for (int i = 0; i < 11; ++i)
        PutLittleEndian(out, 0, 4);
    // The pixel format block starts here with its own size of 32 bytes. Its four masks must agree
    // with the byte order PutPixels() writes.
    PutLittleEndian(out, 32, 4);
    PutLittleEndian(out, kRgbWithAlpha, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 32, 4);
    PutLittleEndian(out, 0x00FF0000u, 4);
    PutLittleEndian(out, 0x0000FF00u, 4);
    PutLittleEndian(out, 0x000000FFu, 4);
    PutLittleEndian(out, 0xFF000000u, 4);
    PutLittleEndian(out, 0x1000u, 4); // a plain texture
    for (int i = 0; i < 4; ++i)
        PutLittleEndian(out, 0, 4);
    PutPixels(out, width, height, argb);
    return out;
}

// Builds an uncompressed TGA picture: a header of 18 bytes, then the pixels. Width and height get
// two bytes each, so a side above 65535 would be cut off.
std::string SolidTga(unsigned width, unsigned height, std::uint32_t argb)
{
    std::string out;
    out.push_back(0); // no id
    out.push_back(0); // no palette
    out.push_back(2); // true colour
    out.append(5, '\0');
    PutLittleEndian(out, 0, 2);
    PutLittleEndian(out, 0, 2);
    PutLittleEndian(out, width, 2);
    PutLittleEndian(out, height, 2);
    out.push_back(32);
    out.push_back(static_cast<char>(0x28)); // eight alpha bits, top row first
    PutPixels(out, width, height, argb);
    return out;
}

// Maps each file's path, relative to the folder and with forward slashes, to its size and write
// time, so comparing two results shows files added, removed or rewritten. A folder that can't be
// opened gives an empty map, because the iterator then equals the end.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> FilesUnder(const fs::path& folder)
{
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error))
    {
        if (it->is_regular_file())
            files[fs::relative(it->path(), folder).generic_string()] = {it->file_size(),
                                                                        it->last_write_time()};
    }
    return files;
}

bool LevelLoadTest::MakeFolders() const
{
    for (const char* pszFolder : {"game", "home", "data", "cache", "config"})
        fs::create_directories(m_Root.Path() / pszFolder);
    return true;
}

void LevelLoadTest::SetUp()
{
    RestartDebugLogFile();
    gGameSettings = CGameSettings{};
    gGameSettings.Detail = 1;
    // Shaders, GameSetup.XML and the outlines are copied from the source tree; the textures,
    // colours, event and map are made up here.
    const fs::path content = fs::path(RE_CONTENT_SOURCE_DIR) / "Data";
    fs::create_directories(GameFolder() / "Data/Shaders");
    fs::copy(content / "Shaders", GameFolder() / "Data/Shaders", fs::copy_options::recursive);
    Write("Data/XML/GameSetup.XML", testkit::ReadWholeFile(content / "XML/GameSetup.XML"));
    Write("Data/XML/Colors_ForColorBlind.xml",
          "<Colors R0=\"64\" G0=\"80\" B0=\"96\" R2=\"1\" G2=\"2\" B2=\"3\"/>\n");
    // Counting up gives every texture its own colour, from 0xFF000001 for the first to 0xFF00000B
    // for the eleventh, so their contents can be told apart.
    unsigned n = 0;
    for (const char* pszName : kSharedTextures)
        Write(std::string("Data/Textures/") + pszName, SolidDds(4, 4, 0xFF000000u | ++n));
    for (const char* pszOutline : kOutlines)
        Write(std::string("Data/Maps/Test/") + pszOutline,
              testkit::ReadWholeFile(content / "Maps/Sample" / pszOutline));
    Write("Data/Maps/Test/Front.dds", SolidDds(kFrontWidth, kFrontHeight, 0xFFFFFFFFu));
    Write(std::string("Data/") + kEventFolder + "Colors.xml",
          "<Colors R0=\"16\" G0=\"32\" B0=\"48\" R2=\"4\" G2=\"5\" B2=\"6\"/>\n");
    Event("TargetType=\"30\" MapName=\"Test.XML\"");
    Map("FrontTexture=\"Front.dds\"");

    SetBaseFolder(fs::current_path().generic_string() + "/");
    // Chosen before Initialize(), so that the device comes up on the null backend.
    SetD3D9Backend(D3D9Backend::Null);
    m_pDevice = std::make_unique<CGraphicsDevice>();
    m_pDevice->SetContentFolders("Data/Shaders/", "Data/Textures/");
    const fs::path effects = m_Root.Path() / "cache/RozarEzadeviz/Effects/";
    fs::create_directories(effects);
    m_pDevice->SetEffectCacheFolder(effects.string().c_str());
    TWindowDesc desc;
    desc.pfnWndProc = NoWindowProcedure;
    desc.nWidth = kWidth;
    desc.nHeight = kHeight;
    ASSERT_EQ(1, m_pDevice->Initialize(&desc));

    m_pManager = std::make_unique<CGameManager>();
    gGlobalGameManager = m_pManager.get();
    m_pManager->SetUpFolders();
    m_pManager->m_pUserInformation = &m_pManager->m_UserInfo;
    // The manager borrows this wrapper from m_pDevice and needs it before CreateRenderTargets().
    // The device must therefore outlive the manager.
    m_pManager->m_pDevice = m_pDevice->GetDeviceWrapper();
    m_pManager->m_fSceneBrightness = 1.0f;
    m_pManager->CreateRenderTargets();
    m_pManager->ResetViewport(0);
}

// Takes things down in the reverse order of their making: the scene, then the manager, then the
// device they both use.
void LevelLoadTest::TearDown()
{
    UnloadScene();
    m_pManager.reset();
    gGlobalGameManager = nullptr;
    m_pDevice.reset();
    CloseGamePackages();
    SetBaseFolder("");
    gGameSettings = CGameSettings{};
    RestartDebugLogFile();
}

void LevelLoadTest::Write(const std::string& relative, const std::string& bytes) const
{
    m_Root.WriteFile(fs::path("game") / relative, bytes);
}

// Replaces the whole LevelInfo.XML. Call it before Catalogue() or the first LoadScene(), since
// LoadScene() does not read the catalogue a second time.
void LevelLoadTest::Event(const std::string& attributes) const
{
    Write(std::string("Data/") + kEventFolder + "LevelInfo.XML",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LevelInfo " + attributes + "/>\r\n");
}

// Replaces the whole map file, the one that the default event names as its MapName.
void LevelLoadTest::Map(const std::string& gameSceneAttributes) const
{
    Write("Data/Maps/Test.XML", "<Map><GameScene " + gameSceneAttributes + "/></Map>\n");
}

CGameLevelData& LevelLoadTest::Catalogue()
{
    m_pManager->LoadCatalogue();
    m_bCatalogueRead = true;
    CGameLevelData* pLevel = m_pManager->GetCurrentLevelData();
    EXPECT_NE(nullptr, pLevel);
    // The stage start's map lookup.
    m_pManager->m_strMapPath = m_pManager->m_strMapsFolder + pLevel->m_strMapName;
    return *pLevel;
}

// Drops the previous scene before making the next, so two never exist together. The returned
// reference is good until the next LoadScene() or UnloadScene().
CGameScene& LevelLoadTest::LoadScene()
{
    UnloadScene();
    if (!m_bCatalogueRead)
        Catalogue();
    m_pScene = std::make_unique<CGameScene>();
    m_pScene->LoadLevel();
    return *m_pScene;
}

// Also called with no scene loaded, by TearDown() and by the first LoadScene().
void LevelLoadTest::UnloadScene()
{
    if (m_pScene)
    {
        // The records go back with the pools; the groups are not taken out one by one.
        m_pScene->m_Groups.Resize(0);
        m_pScene->m_Powders.Resize(0);
    }
    m_pScene.reset();
}

// Places a body at fractions of the level's extent: with a left edge at 0 and a right edge at
// 1000, an fx of 0.25 gives x = 250. Returns false if a pool has no record left or the shape can't
// be built.
bool LevelLoadTest::AddDrobble(float fx, float fy)
{
    CGameScene& scene = *m_pScene;
    CPowderBall* pPowder = scene.m_PowderPool.Allocate(1);
    CPowderGroup* pGroup = scene.m_GroupPool.Allocate(1);
    if (!pPowder || !pGroup)
        return false;
    pPowder->Reset();
    pGroup->Reset();
    const D3DXVECTOR2 vPos(scene.m_fLeft + (scene.m_fRight - scene.m_fLeft) * fx,
                           scene.m_fBottom + (scene.m_fTop - scene.m_fBottom) * fy);
    if (!pPowder->BuildShapeInto(*pGroup, vPos, D3DXVECTOR2(0.0f, 0.0f), JELLY_DROBBLE, 0, 0))
    {
        // Without a shape neither record is in use, so both go back to their pools.
        scene.m_GroupPool.Free(pGroup, 1);
        scene.m_PowderPool.Free(pPowder, 1);
        return false;
    }
    pPowder->SetColorIndex(0);
    pPowder->SetColor(scene.GetPlayerColor(0));
    scene.RebuildBallList();
    return true;
}

// Does the part of a frame that comes before drawing. Physics runs first, so that the faces are
// updated on bodies that have already moved.
void LevelLoadTest::PrepareFrame()
{
    CGameScene& scene = *m_pScene;
    scene.UpdatePhysicsFrame();
    scene.UpdateGroupFaces();
    if (scene.m_pParticles)
        scene.m_pParticles->FillVertexBuffers();
    scene.UpdateCamera();
}

void LevelLoadTest::RenderFrame()
{
    CWGraphicsDevice* device = m_pDevice->GetDeviceWrapper();
    // Cleared first, so that afterwards the log holds the draws of this frame alone.
    D3D9TestClearDrawLog(D3DDevice());
    // A failure here leaves only this function; the calling test goes on unless it checks for it.
    ASSERT_TRUE(device->BeginScene());
    m_pScene->Render();
    device->EndScene();
}

// Cuts the root folder off only where the name begins with it: for a root of "a/b/",
// "a/b/Data/Ball.dds" becomes "Data/Ball.dds". Other names are returned whole.
std::string LevelLoadTest::Name(const CTextureHandle* pTexture) const
{
    if (!pTexture)
        return "(none)";
    const std::string name = pTexture->GetFileName().c_str();
    const std::string root = m_pManager->m_strRootFolder.c_str();
    return name.rfind(root, 0) == 0 ? name.substr(root.size()) : name;
}

// Gives null while there is no device, that is before SetUp() has made one and after TearDown().
IDirect3DDevice9* LevelLoadTest::D3DDevice() const
{
    CWGraphicsDevice* device = m_pDevice ? m_pDevice->GetDeviceWrapper() : nullptr;
    return device ? device->GetD3DDevice() : nullptr;
}

} // namespace level_load_test
