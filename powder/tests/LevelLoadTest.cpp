// A level loaded on the null device: what the event's description, the map and the content tree give
// the scene, the shadow map's cache, and what the load writes where.
#include "coreengine/Graphics/D3DDevice.h"
#include "coreengine/Graphics/GraphicsResource.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/math/Random.h"
#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "platform/d3dx9/TextureCodec/TextureImage.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameSettings.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Player/PlayerController.h"
#include "powder/Render/CutOutMesh.h"
#include "powder/tests/LevelLoadFixture.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace level_load_test
{
namespace
{
namespace fs = std::filesystem;

struct TEventCase
{
    int nTargetType;
    int nPlayers;
    int nMode;
    std::uint32_t nControllers;
};

// Event types other than the five that play as themselves are trainings; fewer than one player is
// one, more than the scene has room for is four.
constexpr TEventCase kEvents[] = {
    {0, 1, 10, 1},  {10, 1, 10, 1}, {20, 1, 20, 1}, {30, 2, 30, 2}, {40, 1, 40, 1},
    {50, 1, 50, 1}, {60, 1, 60, 1}, {99, 0, 10, 1}, {-5, 7, 10, 4},
};

TEST_F(LevelLoadTest, TheEventsTypeAndPlayerCountGiveTheModeAndTheControllers)
{
    CGameLevelData& level = Catalogue();
    level.m_nASTimeLimit = 45;
    for (const TEventCase& c : kEvents)
    {
        SCOPED_TRACE(testing::Message() << "TargetType " << c.nTargetType << ", NumPlayers " << c.nPlayers);
        level.m_nTargetType = c.nTargetType;
        level.m_nNumPlayers = c.nPlayers;
        CGameScene& scene = LoadScene();
        EXPECT_EQ(c.nMode, scene.m_nGameMode);
        ASSERT_EQ(c.nControllers, scene.m_nControllers);
        for (std::uint32_t i = 0; i < kMaxPlayerControllers; ++i)
            EXPECT_EQ(i < c.nControllers, scene.m_apControllers[i] != nullptr) << i;
        if (c.nControllers >= 2)
        {
            EXPECT_EQ(1, scene.m_apControllers[0]->m_bActive + scene.m_apControllers[1]->m_bActive)
                << "one of the first two players begins";
        }
        if (c.nMode == 40)
        {
            EXPECT_FLOAT_EQ(45.0f, scene.m_fAirStrikeTimeLimit);
        }
    }
}

// Which of two players begins steers the round: the same counted words give the same first player,
// whatever the effects drew in between.
TEST_F(LevelLoadTest, WhoBeginsADuelFollowsTheCountedGeneratorNotTheEffects)
{
    CGameLevelData& level = Catalogue();
    level.m_nTargetType = 30;
    level.m_nNumPlayers = 2;
    const auto firstActive = [](const CGameScene& scene)
    { return scene.m_apControllers[0]->m_bActive ? 0 : 1; };
    bool abSeen[2] = {false, false};
    for (std::uint32_t nRun = 0; nRun < 8; ++nRun)
    {
        const RandomSeeds seeds = DCR_GetCountedGenerator().SaveState();
        const int nFirst = firstActive(LoadScene());
        abSeen[nFirst] = true;
        DCR_GetCountedGenerator().RestoreState(seeds);
        DCR_SkipRandom(MakeRandomSkip(1u + 7u * nRun));
        EXPECT_EQ(nFirst, firstActive(LoadScene())) << "run " << nRun;
    }
    EXPECT_TRUE(abSeen[0] && abSeen[1]) << "either player may begin";
}

TEST_F(LevelLoadTest, RenderTargetsFollowTheBackBufferAndTheShadowTargetIsHalfSize)
{
    CGameScene& scene = LoadScene();
    const UINT w = m_pDevice->GetBackBufferDesc().Width;
    // Targets are no taller than 16:10 of their width: the letterboxed picture is all they hold.
    const UINT h =
        std::min(m_pDevice->GetBackBufferDesc().Height, static_cast<UINT>(static_cast<float>(w) / 1.6f));
    ASSERT_GT(w, 0u);
    // The height map is made in half floats: the format asked for is kept as the target's own.
    struct
    {
        const char* pszName;
        CBaseRenderTarget* pTarget;
        UINT width;
        UINT height;
        D3DFORMAT format;
        D3DFORMAT made;
    } const targets[] = {
        {"paint", scene.m_pPaintTarget, w, h, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
        {"height", scene.m_pHeightTarget, w, h, D3DFMT_A16B16G16R16, D3DFMT_A16B16G16R16F},
        {"shadow", scene.m_pShadowTarget, w / 2, std::min(m_pDevice->GetBackBufferDesc().Height / 2, h / 2),
         D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
    };
    for (const auto& t : targets)
    {
        SCOPED_TRACE(t.pszName);
        ASSERT_NE(nullptr, t.pTarget);
        EXPECT_EQ(t.width, t.pTarget->GetWidth());
        EXPECT_EQ(t.height, t.pTarget->GetHeight());
        EXPECT_EQ(t.format, t.pTarget->GetFormat());
        ASSERT_NE(nullptr, t.pTarget->GetColorTexture());
        D3DSURFACE_DESC desc{};
        t.pTarget->GetColorTexture()->GetLevelDesc(0, &desc);
        EXPECT_EQ(t.made, desc.Format);
        EXPECT_EQ(t.width, desc.Width);
        EXPECT_EQ(t.height, desc.Height);
        EXPECT_NE(nullptr, t.pTarget->GetColorSurface());
    }
    // A second load keeps the targets it has.
    CBaseRenderTarget* pPaint = scene.m_pPaintTarget;
    scene.LoadLevel();
    EXPECT_EQ(pPaint, scene.m_pPaintTarget);
}

TEST_F(LevelLoadTest, SharedTexturesComeFromTheTexturesFolder)
{
    CGameScene& scene = LoadScene();
    const std::pair<const char*, CTextureHandle*> slots[] = {
        {"SemiHardBall.dds", scene.m_pSemiHardBall},
        {"Sparkle.dds", scene.m_pSparkle},
        {"Ball.dds", scene.m_pBallTexture},
        {"Streaks.dds", scene.m_pStreaks},
        {"JellySpriteAlpha.dds", scene.m_pJellySpriteAlpha},
        {"JellySpriteAlpha_Bombs.dds", scene.m_pJellySpriteAlphaBombs},
        {"BWSpot.dds", scene.m_pBWSpot},
        {"BombClipOnBank.dds", scene.m_pBombClipOnBank},
        {"Drop_HMap.dds", scene.m_pDropHeightMap},
    };
    for (const auto& [pszName, pTexture] : slots)
        EXPECT_EQ(std::string("Data/Textures/") + pszName, Name(pTexture));
    ASSERT_EQ(2, scene.m_Layers.GetSize());
    EXPECT_EQ("Data/Maps/Test/Front.dds", Name(scene.m_Layers[1]->GetTexture()));
    EXPECT_EQ(0, scene.m_bNoMainLayer);
}

struct TBackgroundCase
{
    const char* pszBackground;
    const char* pszExpected;
};

// The level descriptions name "tga" backgrounds that are shipped as "dds"; a missing or unnamed one
// falls back to the purple background.
constexpr TBackgroundCase kBackgrounds[] = {
    {"Sky.tga", "Data/Textures/Sky.dds"},
    {"Sky.TGA", "Data/Textures/Sky.dds"},
    {"Sky.dds", "Data/Textures/Sky.dds"},
    {"OnlyTga.tga", "Data/Textures/Back_Purple.dds"},
    {"Missing.dds", "Data/Textures/Back_Purple.dds"},
    {"", "Data/Textures/Back_Purple.dds"},
};

TEST_F(LevelLoadTest, BackgroundsLoadTheirDdsOrFallBack)
{
    Write("Data/Textures/Sky.dds", SolidDds(8, 8, 0xFF0000FFu));
    Write("Data/Textures/OnlyTga.tga", SolidTga(8, 8, 0xFF00FF00u));
    CGameLevelData& level = Catalogue();
    for (const TBackgroundCase& c : kBackgrounds)
    {
        SCOPED_TRACE(c.pszBackground);
        level.m_strBackground = c.pszBackground;
        CGameScene& scene = LoadScene();
        ASSERT_FALSE(scene.m_Layers.IsEmpty());
        EXPECT_EQ(c.pszExpected, Name(scene.m_Layers[0]->GetTexture()));
    }
}

TEST_F(LevelLoadTest, TheNormalMapBesideTheFrontIsUsedElseTheFlatOne)
{
    EXPECT_EQ("Data/Textures/PlaneNormal.DDS", Name(LoadScene().m_pNormalMap));
    Write("Data/Maps/Test/Front_normal.dds", SolidDds(8, 8, 0xFF8080FFu));
    EXPECT_EQ("Data/Maps/Test/Front_normal.dds", Name(LoadScene().m_pNormalMap));
}

// A normal map of one value is read once, at load, and the layer takes that value; a map with one texel
// different is read by the layer as it draws.
TEST_F(LevelLoadTest, ANormalMapOfOneValueIsTakenAsThatValue)
{
    const std::string flat = SolidDds(8, 8, 0xFF8040C0u);
    Write("Data/Maps/Test/Front_normal.dds", flat);
    const D3DXVECTOR4 v = LoadScene().m_vFlatNormal;
    EXPECT_NEAR(128.0f / 255.0f, v.x, 1e-6f);
    EXPECT_NEAR(64.0f / 255.0f, v.y, 1e-6f);
    EXPECT_NEAR(192.0f / 255.0f, v.z, 1e-6f);
    EXPECT_EQ(1.0f, v.w);
    std::string varied = flat;
    varied[varied.size() - 4] = static_cast<char>(varied[varied.size() - 4] ^ 0x01);
    Write("Data/Maps/Test/Front_normal.dds", varied);
    EXPECT_EQ(0.0f, LoadScene().m_vFlatNormal.w);
}

TEST_F(LevelLoadTest, ThePlayAreaAndTheGridComeFromTheMainLayer)
{
    CGameScene& scene = LoadScene();
    ASSERT_EQ(2, scene.m_Layers.GetSize());
    const CGraphicsLayer& main = *scene.m_Layers[1];
    const D3DXVECTOR3 c = main.GetCenter();
    const D3DXVECTOR3 h = main.GetHalfSize();
    ASSERT_GT(h.x, 0.0f);
    ASSERT_GT(h.y, 0.0f);
    EXPECT_FLOAT_EQ(c.x - h.x, scene.m_fLeft);
    EXPECT_FLOAT_EQ(c.x + h.x, scene.m_fRight);
    EXPECT_FLOAT_EQ(c.y - h.y, scene.m_fBottom);
    EXPECT_FLOAT_EQ(c.y + h.y, scene.m_fTop);
    ASSERT_NE(nullptr, scene.m_pGrid);
    EXPECT_FLOAT_EQ(scene.m_fLeft - 50.0f, scene.m_pGrid->GetMinX());
    EXPECT_FLOAT_EQ(scene.m_fBottom - 50.0f, scene.m_pGrid->GetMinY());
    EXPECT_FLOAT_EQ(scene.m_fRight + 50.0f, scene.m_pGrid->GetMaxX());
    EXPECT_FLOAT_EQ(scene.m_fTop + 50.0f, scene.m_pGrid->GetMaxY());
    EXPECT_EQ(200, scene.m_pGrid->GetCellsX());
    EXPECT_EQ(120, scene.m_pGrid->GetCellsY());
}

TEST_F(LevelLoadTest, TheMapsOutlinesBecomeLineObjectsInsideThePlayArea)
{
    CGameScene& scene = LoadScene();
    std::set<std::string> names;
    for (int i = 0; i < scene.m_LineObjects.GetSize(); ++i)
        names.insert(scene.m_LineObjects[i]->m_Name.c_str());
    for (const char* pszName : {"Object0", "Object1", "Slide0"})
        EXPECT_EQ(1u, names.count(pszName)) << pszName;
}

struct TColourCase
{
    const char* pszName;
    std::uint32_t nColorBlind;
    int nTargetType;
    bool bEventColours;
    std::uint32_t first;
    std::uint32_t third;
};

constexpr TColourCase kColours[] = {
    {"the event's colours", 0, 30, true, 0xFF102030u, 0xFF040506u},
    {"the built-in colours without an event file", 0, 30, false, 0xFFC81E00u, 0xFF508C14u},
    {"the colour-blind file", 1, 30, true, 0xFF405060u, 0xFF010203u},
    {"mode 40 keeps the third colour for pickups", 0, 40, true, 0xFF102030u, 0xFF000000u},
    {"mode 40 over the colour-blind file", 1, 40, true, 0xFF405060u, 0xFF000000u},
};

TEST_F(LevelLoadTest, PlayerColoursComeFromTheEventTheColourBlindFileAndTheMode)
{
    CGameLevelData& level = Catalogue();
    const fs::path eventColours = GameFolder() / "Data/Worlds/W01_Test/S01_Test/E01_Test/Colors.xml";
    const std::string bytes = testkit::ReadWholeFile(eventColours);
    for (const TColourCase& c : kColours)
    {
        SCOPED_TRACE(c.pszName);
        gGameSettings.ColorBlind = c.nColorBlind;
        level.m_nTargetType = c.nTargetType;
        if (c.bEventColours)
            Write("Data/Worlds/W01_Test/S01_Test/E01_Test/Colors.xml", bytes);
        else
            fs::remove(eventColours);
        CGameScene& scene = LoadScene();
        EXPECT_EQ(c.first, scene.m_Palette[0]);
        EXPECT_EQ(c.third, scene.m_Palette[2]);
        EXPECT_EQ(c.first, scene.GetPlayerColor(0));
    }
}

// The grey of the first pixel of a DDS the game wrote (A8R8G8B8 after the 128-byte header).
int FirstShadowByte(const fs::path& file)
{
    const std::string bytes = testkit::ReadWholeFile(file);
    return bytes.size() > 131 ? static_cast<unsigned char>(bytes[131]) : -1;
}

void Age(const fs::path& file, int nSeconds)
{
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(nSeconds));
}

TEST_F(LevelLoadTest, TheShadowMapIsMadeOnceReusedAndRemadeWhenTheFrontIsNewer)
{
    const fs::path shadow = LevelPictureFolder() / "Front_shadow.dds";
    const fs::path front = GameFolder() / "Data/Maps/Test/Front.dds";
    Age(front, -100);
    CGameScene& first = LoadScene();
    ASSERT_TRUE(fs::exists(shadow));
    EXPECT_EQ(shadow.string(), Name(first.m_pShadowTexture));
    EXPECT_EQ(191, FirstShadowByte(shadow)) << "opaque white casts three quarters";

    // A newer shadow map is the one used, even when it is not what the front would give.
    Write("Data/Marker.dds", SolidDds(kFrontWidth, kFrontHeight, 0x11223344u));
    fs::copy_file(GameFolder() / "Data/Marker.dds", shadow, fs::copy_options::overwrite_existing);
    fs::remove(GameFolder() / "Data/Marker.dds");
    Age(shadow, -50);
    LoadScene();
    EXPECT_EQ(0x11, FirstShadowByte(shadow));

    // A front changed since is shadowed again.
    Write("Data/Maps/Test/Front.dds", SolidDds(kFrontWidth, kFrontHeight, 0x00FFFFFFu));
    Age(front, -10);
    CGameScene& again = LoadScene();
    EXPECT_EQ(0, FirstShadowByte(shadow)) << "transparent casts none";
    EXPECT_EQ(shadow.string(), Name(again.m_pShadowTexture));
}

TEST_F(LevelLoadTest, ATgaFrontGetsATgaShadowMap)
{
    Write("Data/Maps/Test/Front.tga", SolidTga(kFrontWidth, kFrontHeight, 0xFFFFFFFFu));
    Map("FrontTexture=\"Front.tga\"");
    CGameScene& scene = LoadScene();
    const fs::path shadow = LevelPictureFolder() / "Front_shadow.tga";
    ASSERT_TRUE(fs::exists(shadow));
    EXPECT_FALSE(fs::exists(LevelPictureFolder() / "Front_shadow.dds"));
    EXPECT_EQ(shadow.string(), Name(scene.m_pShadowTexture));
}

TEST_F(LevelLoadTest, ALoadWritesOnlyIntoTheUsersFolders)
{
    const auto before = FilesUnder(GameFolder() / "Data");
    LoadScene();
    LoadScene();
    EXPECT_EQ(before, FilesUnder(GameFolder() / "Data")) << "the install is read-only";
    const std::string record = testkit::ReadWholeFile(UserDataFolder() / "Level.XML");
    EXPECT_NE(std::string::npos, record.find("<LevelFile")) << record;
    EXPECT_NE(std::string::npos, record.find("Theme=\"0\"")) << record;
    EXPECT_NE(std::string::npos, record.find("Level=\"0\"")) << record;
    EXPECT_NE(std::string::npos, record.find("E01_Test/LevelInfo.XML\"")) << record;
    EXPECT_TRUE(fs::exists(LevelPictureFolder() / "Front_shadow.dds"));
    EXPECT_TRUE(FilesUnder(m_Root.Path() / "home").empty());
    EXPECT_TRUE(FilesUnder(m_Root.Path() / "config").empty());
}

// The record of the level last loaded is replaced (and synced to the disk) only when it changes: a
// retry leaves it alone, a record that does not say what the load would write is written anew.
TEST_F(LevelLoadTest, TheLevelRecordIsReplacedOnlyWhenItChanges)
{
    LoadScene();
    const fs::path path = UserDataFolder() / "Level.XML";
    const std::string record = testkit::ReadWholeFile(path);
    ASSERT_NE(std::string::npos, record.find("<LevelFile")) << record;
    Age(path, -100);
    const fs::file_time_type written = fs::last_write_time(path);
    LoadScene();
    EXPECT_EQ(written, fs::last_write_time(path)) << "the same record is not written again";

    for (const std::string& stale : {record.substr(0, record.size() - 1), std::string("<LevelFile/>")})
    {
        {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << stale;
        }
        LoadScene();
        EXPECT_EQ(record, testkit::ReadWholeFile(path));
    }
}

// Every level's bytes of a texture, level after level (the null device keeps them in memory).
std::vector<BYTE> LevelBytes(const CTextureHandle* pHandle)
{
    std::vector<BYTE> bytes;
    CWGraphicsTexture* pTexture = pHandle ? pHandle->GetTexture() : nullptr;
    auto* d3d = pTexture ? static_cast<IDirect3DTexture9*>(pTexture->GetD3DPtr()) : nullptr;
    for (UINT level = 0; d3d && level < d3d->GetLevelCount(); ++level)
    {
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        if (FAILED(d3d->GetLevelDesc(level, &desc)) ||
            FAILED(d3d->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)))
            return {};
        // Rows of pixels, or of 4 x 4 blocks.
        const bool bBlocks = desc.Format == D3DFMT_DXT1 || desc.Format == D3DFMT_DXT5;
        const UINT rows = bBlocks ? (desc.Height + 3) / 4 : desc.Height;
        const auto* pBits = static_cast<const BYTE*>(locked.pBits);
        bytes.insert(bytes.end(), pBits,
                     pBits + static_cast<std::size_t>(rows) * static_cast<UINT>(locked.Pitch));
        d3d->UnlockRect(level);
    }
    return bytes;
}

// A front picture in DXT5 with a pattern, whose mip levels the load makes by decoding, filtering and
// encoding again.
std::string PatternedDxt5Dds(unsigned width, unsigned height)
{
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.width = width;
    shape.height = height;
    d3dxtex::TextureImage argb;
    d3dxtex::TextureImage dxt;
    std::vector<std::uint8_t> file;
    if (!d3dxtex::CreateTextureImage(shape, argb).Ok())
        return {};
    std::vector<std::uint8_t>& pixels = argb.levels[0].bytes;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>((i * 37u) ^ (i / 256u));
    if (!d3dxtex::ConvertTextureImage(argb, D3DFMT_DXT5, dxt).Ok() || !d3dxtex::WriteDds(dxt, file).Ok())
        return {};
    return std::string(file.begin(), file.end());
}

// A released level takes its pictures and targets off the device at once, so the next level does not
// load beside them: once a second load has set up what stays from level to level, loading the same
// level again leaves as many objects on the device, however many times it is done.
TEST_F(LevelLoadTest, LoadingALevelAgainLeavesNoPictureOfTheLastOneOnTheDevice)
{
    ASSERT_NE(nullptr, gGlobalD3DDevice);
    LoadScene();
    LoadScene();
    const int nSteady = gGlobalD3DDevice->GetResourceCount();
    for (int i = 0; i < 3; ++i)
        LoadScene();
    EXPECT_EQ(nSteady, gGlobalD3DDevice->GetResourceCount());
}

// The blurred mask is grey, so the DDS shadow map holds it as luminance beside alpha: the same value in
// both, half the bytes of a four-channel picture for every later load to read and upload.
TEST_F(LevelLoadTest, TheShadowMapHoldsItsGreyMaskAsLuminanceBesideAlpha)
{
    Age(GameFolder() / "Data/Maps/Test/Front.dds", -100);
    CGameScene& scene = LoadScene();
    const fs::path shadow = LevelPictureFolder() / "Front_shadow.dds";
    const std::string file = testkit::ReadWholeFile(shadow);
    d3dxtex::TextureImage image;
    ASSERT_TRUE(d3dxtex::DecodeImageFile(
                    std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()), image)
                    .Ok());
    EXPECT_EQ(D3DFMT_A8L8, image.format);
    ASSERT_GE(image.levels.size(), 1u);
    ASSERT_GE(image.levels[0].bytes.size(), 2u);
    EXPECT_EQ(191, image.levels[0].bytes[0]) << "luminance: opaque white casts three quarters";
    EXPECT_EQ(191, image.levels[0].bytes[1]) << "alpha: the same";
    const std::vector<BYTE> loaded = LevelBytes(scene.m_pShadowTexture);
    ASSERT_GE(loaded.size(), 2u);
    EXPECT_EQ(191, loaded[0]);
    EXPECT_EQ(191, loaded[1]);
}

// The front picture and the shadow map are kept in the cache with every mip level, so a later load
// reads them as they are; it gets the textures of the first load, byte for byte.
TEST_F(LevelLoadTest, ACachedLoadGivesTheTexturesOfTheLoadThatMadeTheCache)
{
    const struct
    {
        const char* pszName;
        std::string front;
    } cases[] = {{"A8R8G8B8", SolidDds(kFrontWidth, kFrontHeight, 0xC0808080u)},
                 {"DXT5", PatternedDxt5Dds(kFrontWidth, kFrontHeight)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        ASSERT_FALSE(c.front.empty());
        fs::remove_all(LevelPictureFolder());
        Write("Data/Maps/Test/Front.dds", c.front);
        Age(GameFolder() / "Data/Maps/Test/Front.dds", -100);
        CGameScene& first = LoadScene();
        ASSERT_NE(nullptr, first.GetMainLayer());
        const std::vector<BYTE> front = LevelBytes(first.GetMainLayer()->GetTexture());
        const std::vector<BYTE> shadow = LevelBytes(first.m_pShadowTexture);
        const UINT nLevels =
            static_cast<IDirect3DTexture9*>(first.GetMainLayer()->GetTexture()->GetTexture()->GetD3DPtr())
                ->GetLevelCount();
        EXPECT_EQ(7u, nLevels) << "64 x 36 down to 1 x 1";
        ASSERT_FALSE(front.empty());
        ASSERT_FALSE(shadow.empty());
        const fs::path cached = LevelPictureFolder() / "Front_levels.dds";
        ASSERT_TRUE(fs::exists(cached));

        CGameScene& again = LoadScene();
        EXPECT_EQ(cached.string(), Name(again.GetMainLayer()->GetTexture())) << "the cached front is read";
        EXPECT_TRUE(front == LevelBytes(again.GetMainLayer()->GetTexture()));
        EXPECT_TRUE(shadow == LevelBytes(again.m_pShadowTexture));
    }
}

// Loading the same level again (a retry) takes the pictures its last load made as they are: the very
// textures, not new ones read, decoded and uploaded again; a front edited in between is read anew.
TEST_F(LevelLoadTest, LoadingTheSameLevelAgainTakesThePicturesItsLastLoadMade)
{
    Age(GameFolder() / "Data/Maps/Test/Front.dds", -100);
    LoadScene();
    CGameScene& first = LoadScene();
    ASSERT_NE(nullptr, first.GetMainLayer());
    ASSERT_NE(nullptr, first.m_pShadowTexture);
    // Held here, so that a texture made anew can never take the address of a freed one.
    CWGraphicsTexture* pFront = first.GetMainLayer()->GetTexture()->GetTexture();
    CWGraphicsTexture* pShadow = first.m_pShadowTexture->GetTexture();
    pFront->AddRef();
    pShadow->AddRef();
    const std::vector<BYTE> front = LevelBytes(first.GetMainLayer()->GetTexture());

    CGameScene& again = LoadScene();
    EXPECT_EQ(pFront, again.GetMainLayer()->GetTexture()->GetTexture());
    EXPECT_EQ(pShadow, again.m_pShadowTexture->GetTexture());
    EXPECT_TRUE(front == LevelBytes(again.GetMainLayer()->GetTexture()));

    Write("Data/Maps/Test/Front.dds", SolidDds(kFrontWidth, kFrontHeight, 0xFF102030u));
    Age(LevelPictureFolder() / "Front_levels.dds", -50);
    Age(GameFolder() / "Data/Maps/Test/Front.dds", -10);
    CGameScene& edited = LoadScene();
    EXPECT_NE(pFront, edited.GetMainLayer()->GetTexture()->GetTexture());
    const std::vector<BYTE> editedFront = LevelBytes(edited.GetMainLayer()->GetTexture());
    ASSERT_GE(editedFront.size(), 4u);
    EXPECT_EQ(0x30, editedFront[0]) << "the edited front's blue";
    pFront->Release();
    pShadow->Release();
}

// A front changed since its copy was cached is read again, and the cache is made anew.
TEST_F(LevelLoadTest, AFrontNewerThanItsCachedCopyIsReadAgain)
{
    Age(GameFolder() / "Data/Maps/Test/Front.dds", -100);
    LoadScene();
    const fs::path cached = LevelPictureFolder() / "Front_levels.dds";
    ASSERT_TRUE(fs::exists(cached));
    Write("Data/Maps/Test/Front.dds", SolidDds(kFrontWidth, kFrontHeight, 0xFF102030u));
    Age(cached, -50);
    Age(GameFolder() / "Data/Maps/Test/Front.dds", -10);
    CGameScene& scene = LoadScene();
    EXPECT_EQ((GameFolder() / "Data/Maps/Test/Front.dds").lexically_relative(GameFolder()).generic_string(),
              Name(scene.GetMainLayer()->GetTexture()));
    const std::vector<BYTE> front = LevelBytes(scene.GetMainLayer()->GetTexture());
    ASSERT_GE(front.size(), 4u);
    EXPECT_EQ(0x30, front[0]) << "the new front's blue";
    CGameScene& again = LoadScene();
    EXPECT_EQ(cached.string(), Name(again.GetMainLayer()->GetTexture()));
    EXPECT_TRUE(front == LevelBytes(again.GetMainLayer()->GetTexture()));
}

// A map named with parent steps still keeps its shadow maps in one folder inside the cache.
TEST_F(LevelLoadTest, AMapNameWithParentStepsKeepsItsShadowMapInsideTheCache)
{
    CGameLevelData& level = Catalogue();
    level.m_strMapName = "../Maps/Test.XML";
    m_pManager->m_strMapPath = m_pManager->m_strMapsFolder + level.m_strMapName;
    LoadScene();
    const fs::path cache = m_Root.Path() / "cache" / "RozarEzadeviz";
    EXPECT_TRUE(fs::exists(cache / "LevelPictures" / ".._Maps_Test" / "Front_shadow.dds"));
    EXPECT_FALSE(fs::exists(cache / "Maps"));
}

// The box of the cut-out mesh's vertices, or of the main layer's quad, in world units.
struct TBox
{
    float left = 1e30f, bottom = 1e30f, right = -1e30f, top = -1e30f;
};

TBox BoxOf(const CBaseRenderObject& object)
{
    TBox box;
    for (unsigned i = 0; i < object.GetVertexCount(); ++i)
    {
        const TRenderVertex& v = object.GetVertices()[i];
        box = TBox{std::min(box.left, v.x), std::min(box.bottom, v.y), std::max(box.right, v.x),
                   std::max(box.top, v.y)};
    }
    return box;
}

// A see-through front with one opaque patch, texels 40..44 across and 20..24 down.
std::string FrontWithOnePatchKept(unsigned width, unsigned height)
{
    std::string front = SolidDds(width, height, 0x00FFFFFFu);
    constexpr std::size_t kPixels = 128;
    for (unsigned y = 20; y < 24; ++y)
        for (unsigned x = 40; x < 44; ++x)
            front[kPixels + (y * width + x) * 4 + 3] = static_cast<char>(0xFF);
    return front;
}

// Without a render mask the front is drawn only over the tiles its alpha test can keep: a see-through
// front with one opaque patch gets a mesh round the patch, inside the layer; a front kept nearly
// everywhere is drawn whole. A level's mesh goes with it: the next level, without a mask and with a
// front kept everywhere, does not draw the last level's mask mesh.
TEST_F(LevelLoadTest, AFrontWithoutAMaskIsCutToWhatItsAlphaTestKeeps)
{
    EXPECT_EQ(nullptr, LoadScene().m_pCutOutMesh) << "an opaque front is drawn whole";

    Write("Data/Maps/Test/Front.dds", FrontWithOnePatchKept(kFrontWidth, kFrontHeight));
    Age(GameFolder() / "Data/Maps/Test/Front.dds", 100);
    CGameScene& scene = LoadScene();
    ASSERT_NE(nullptr, scene.m_pCutOutMesh);
    ASSERT_NE(nullptr, scene.GetMainLayer());
    const TBox mesh = BoxOf(*scene.m_pCutOutMesh);
    const TBox layer = BoxOf(*scene.GetMainLayer());
    EXPECT_GE(mesh.left, layer.left);
    EXPECT_LE(mesh.right, layer.right);
    EXPECT_GE(mesh.bottom, layer.bottom);
    EXPECT_LE(mesh.top, layer.top);
    // The patch, texels 40..44 across and 20..24 down, lies inside the mesh's box.
    const float width = layer.right - layer.left;
    const float height = layer.top - layer.bottom;
    EXPECT_LE(mesh.left, layer.left + width * 40.0f / kFrontWidth);
    EXPECT_GE(mesh.right, layer.left + width * 44.0f / kFrontWidth);
    EXPECT_GE(mesh.top, layer.top - height * 20.0f / kFrontHeight);
    EXPECT_LE(mesh.bottom, layer.top - height * 24.0f / kFrontHeight);
    EXPECT_LT((mesh.right - mesh.left) * (mesh.top - mesh.bottom), 0.85f * width * height);

    // A level with a render mask, then one without a mask whose front is kept everywhere.
    Write("Data/Maps/Test/Front_RenderMask.JPG", "not read");
    Write("Data/Maps/Test/Front_RenderMask0.XML",
          "<Outline>\n  <color>0</color>\n  <count>4</count>\n  <data>100 100 900 100 900 600 100 600 "
          "</data>\n</Outline>\n");
    ASSERT_NE(nullptr, LoadScene().m_pCutOutMesh);
    fs::remove(GameFolder() / "Data/Maps/Test/Front_RenderMask.JPG");
    Write("Data/Maps/Test/Front.dds", SolidDds(kFrontWidth, kFrontHeight, 0xFFFFFFFFu));
    Age(GameFolder() / "Data/Maps/Test/Front.dds", 200);
    EXPECT_EQ(nullptr, LoadScene().m_pCutOutMesh);
}

// Every texel of every level of the texture opaque white, written on the device (A8R8G8B8 only).
void PaintOpaque(CWGraphicsTexture& texture)
{
    auto* d3d = static_cast<IDirect3DTexture9*>(texture.GetD3DPtr());
    for (UINT level = 0; d3d && level < d3d->GetLevelCount(); ++level)
    {
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(D3D_OK, d3d->GetLevelDesc(level, &desc));
        ASSERT_EQ(D3DFMT_A8R8G8B8, desc.Format);
        ASSERT_EQ(D3D_OK, d3d->LockRect(level, &locked, nullptr, 0));
        for (UINT y = 0; y < desc.Height; ++y)
            std::memset(static_cast<BYTE*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch, 0xFF,
                        static_cast<std::size_t>(desc.Width) * 4);
        d3d->UnlockRect(level);
    }
}

// The front's cover is read back from the device once: loading the same level again takes the same
// kept texture, and the cover its last load read with it.
TEST_F(LevelLoadTest, LoadingTheSameLevelAgainTakesTheCoverItsLastLoadRead)
{
    Write("Data/Maps/Test/Front.dds", FrontWithOnePatchKept(kFrontWidth, kFrontHeight));
    Age(GameFolder() / "Data/Maps/Test/Front.dds", 100);
    CGameScene& first = LoadScene();
    ASSERT_NE(nullptr, first.m_pCutOutMesh);
    ASSERT_NE(nullptr, first.GetMainLayer());
    const TBox cut = BoxOf(*first.m_pCutOutMesh);
    CWGraphicsTexture* pFront = first.GetMainLayer()->GetTexture()->GetTexture();
    ASSERT_NE(nullptr, pFront);
    pFront->AddRef();
    // Read back now, the texture would be opaque everywhere and drawn whole.
    PaintOpaque(*pFront);

    CGameScene& again = LoadScene();
    ASSERT_NE(nullptr, again.GetMainLayer());
    EXPECT_EQ(pFront, again.GetMainLayer()->GetTexture()->GetTexture());
    ASSERT_NE(nullptr, again.m_pCutOutMesh);
    const TBox kept = BoxOf(*again.m_pCutOutMesh);
    EXPECT_EQ(cut.left, kept.left);
    EXPECT_EQ(cut.right, kept.right);
    EXPECT_EQ(cut.top, kept.top);
    EXPECT_EQ(cut.bottom, kept.bottom);
    pFront->Release();
}

// The kept cover belongs to one picture: the same level loaded after its front was edited is cut to
// the edited picture, not to the cover its last load kept.
TEST_F(LevelLoadTest, AnEditedFrontIsCutToItsOwnPicture)
{
    struct TEdit
    {
        const char* pszWhat;
        std::string front;
        bool bCut;
    };
    const TEdit edits[] = {
        {"one patch kept", FrontWithOnePatchKept(kFrontWidth, kFrontHeight), true},
        {"kept everywhere", SolidDds(kFrontWidth, kFrontHeight, 0xFFFFFFFFu), false},
        {"one patch kept again", FrontWithOnePatchKept(kFrontWidth, kFrontHeight), true},
    };
    int nAge = 100;
    for (const TEdit& edit : edits)
    {
        Write("Data/Maps/Test/Front.dds", edit.front);
        Age(GameFolder() / "Data/Maps/Test/Front.dds", nAge += 100);
        EXPECT_EQ(edit.bCut, LoadScene().m_pCutOutMesh != nullptr) << edit.pszWhat;
    }
}

TEST_F(LevelLoadTest, ALevelWithoutAFrontTextureLoadsAndDrawsAFrame)
{
    Map("ExtraZoom=\"0\"");
    CGameScene& scene = LoadScene();
    EXPECT_EQ(1, scene.m_bNoMainLayer);
    ASSERT_EQ(1, scene.m_Layers.GetSize());
    EXPECT_EQ(nullptr, scene.GetMainLayer());
    EXPECT_EQ(nullptr, scene.m_pDepthObject);
    EXPECT_FLOAT_EQ(0.0f, scene.m_fLeft);
    EXPECT_FLOAT_EQ(1024.0f, scene.m_fRight);
    EXPECT_FLOAT_EQ(576.0f, scene.m_fTop);
    ASSERT_NE(nullptr, scene.m_pGrid);
    scene.m_bRefreshMasks = 1;
    RenderFrame();
    scene.UpdateCamera();
    RenderFrame();
    EXPECT_FALSE(fs::exists(LevelPictureFolder()));
}

} // namespace
} // namespace level_load_test
