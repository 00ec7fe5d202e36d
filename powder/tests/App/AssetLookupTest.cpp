/*
 * Runs the game manager's texture and video lookups against small files written into a temporary
 * content tree, and checks which file was picked, what comes back on failure and whether a message
 * box appeared. The fixture builds on the content fixture: that one makes the manager and its
 * folders, then this one starts a null graphics device and hands its wrapper to the manager. Each
 * test writes files, calls a Load method, and compares the handle's name with the data folder cut
 * off. Textures go back through the release helper, while videos are deleted by the test that
 * opened them.
 */
#include "ContentFixture.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "testkit/VideoTestClips.h"

#include <string>
#include <vector>

namespace
{

// Answers each message with 0 and passes none on, since the tests need a procedure for the window
// description but no reaction to input.
LRESULT NoWindowProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// A DDS file of one colour.
std::string Dds(unsigned width, unsigned height)
{
    // The file is built in memory from its shape, then copied into a string by its iterator range.
    // The range keeps the zero bytes a DDS header contains, where a copy from a C string would
    // stop at the first.
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.width = width;
    shape.height = height;
    d3dxtex::TextureImage image;
    d3dxtex::CreateTextureImage(shape, image);
    std::vector<std::uint8_t> file;
    d3dxtex::WriteDds(image, file);
    return std::string(file.begin(), file.end());
}

// The lookups on the null graphics device: textures are made, videos open.
class AssetLookupTest : public ContentTest
{
protected:
    // The base SetUp has to come first because it makes the manager that receives the device
    // wrapper at the end.
    void SetUp() override
    {
        ContentTest::SetUp();
        // The backend is chosen before the device is made and initialized, so that the device
        // starts on the null one.
        SetD3D9Backend(D3D9Backend::Null);
        device = std::make_unique<CGraphicsDevice>();
        TWindowDesc desc;
        desc.pfnWndProc = NoWindowProcedure;
        desc.nWidth = 320;
        desc.nHeight = 180;
        // A fatal failure here makes the test framework skip the test body, so no lookup runs
        // without a device.
        ASSERT_EQ(1, device->Initialize(&desc));
        manager->m_pDevice = device->GetDeviceWrapper();
    }
    // The manager is destroyed by the base TearDown before the device goes, because it holds the
    // device's wrapper.
    void TearDown() override
    {
        ContentTest::TearDown();
        // The strings bank is global and outlives the fixture, so a language chosen by one test is
        // put back to 0 for the next.
        GetLocalizedStringsBank().LoadLanguage(0);
        device.reset();
    }
    // Cuts the data folder off only when the name starts with it: rfind from position 0 is a
    // prefix test. With the root ".../Data/", the name ".../Data/GUI/Both.dds" becomes
    // "GUI/Both.dds". A name outside the root stays whole, and a null handle gives "(none)", so a
    // failed lookup shows up readably in a comparison.
    std::string Name(const CTextureHandle* handle) const
    {
        const std::string name = handle ? handle->GetFileName().c_str() : "(none)";
        const std::string root = manager->m_strDataFolder.c_str();
        return name.rfind(root, 0) == 0 ? name.substr(root.size()) : name;
    }
    // Splits the relative path, because the clip writer takes the folder and the file name
    // separately. The width of 32 is what the video test later reads back.
    void Clip(const std::string& relative) const
    {
        video_test::TClipSpec layout;
        layout.width = 32;
        layout.height = 16;
        layout.frames = 4;
        video_test::WriteClip(folder.Path() / "Data" / std::filesystem::path(relative).parent_path(),
                              std::filesystem::path(relative).filename().string(), layout);
    }
    // Takes the pointer by reference so that the release function gets the address of the caller's
    // own variable and not of a copy.
    void Release(CTextureHandle*& handle) { ReleaseTextureHandle(&handle); }

    std::unique_ptr<CGraphicsDevice> device;
};

TEST_F(AssetLookupTest, InterfaceTexturesComeFromTheGUIFolderBeforeItsIconsAndTheTexturesFolder)
{
    // Both.dds lies in two folders to settle which one wins. IconOnly.dds and Shared.dds lie in
    // one folder each, so finding them proves that the search goes on past the folders before.
    Write("GUI/Both.dds", Dds(4, 4));
    Write("GUI/Icons/Both.dds", Dds(4, 4));
    Write("GUI/Icons/IconOnly.dds", Dds(4, 4));
    Write("Textures/Shared.dds", Dds(4, 4));
    CTextureHandle* texture = nullptr;
    ASSERT_EQ(1, manager->LoadGUITexture("Both.dds", &texture, 0));
    EXPECT_EQ("GUI/Both.dds", Name(texture));
    Release(texture);
    ASSERT_EQ(1, manager->LoadGUITexture("IconOnly.dds", &texture, 0));
    EXPECT_EQ("GUI/Icons/IconOnly.dds", Name(texture));
    Release(texture);
    ASSERT_EQ(1, manager->LoadGUITexture("Shared.dds", &texture, 0));
    EXPECT_EQ("Textures/Shared.dds", Name(texture));
    // Shows that the device made a texture from the file, beyond the name having been found.
    EXPECT_NE(nullptr, texture->GetTexture());
    Release(texture);
    // The last argument was 0, so boxes were allowed: passing over a folder on the way to a later
    // one must not raise any.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(AssetLookupTest, LevelTexturesComeFromTheMapFolderAndAMissingOneSaysSoUnlessSilent)
{
    Write("Maps/Level/Front.dds", Dds(8, 8));
    // No stage is loaded here, so the map folder is set by hand.
    manager->m_strMapFolder = manager->m_strMapsFolder + "Level/";
    CTextureHandle* texture = reinterpret_cast<CTextureHandle*>(&boxes);
    ASSERT_EQ(1, manager->LoadTexture("Front.dds", &texture, 0));
    EXPECT_EQ("Maps/Level/Front.dds", Name(texture));
    Release(texture);
    // The pointer starts at the address of an unrelated live object, so a null afterwards can only
    // have been written by the call. It is never read as a texture.
    texture = reinterpret_cast<CTextureHandle*>(&boxes);
    EXPECT_EQ(0, manager->LoadTexture("Nowhere.dds", &texture, 1));
    EXPECT_EQ(nullptr, texture) << "no stale pointer";
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(0, manager->LoadTexture("Nowhere.dds", &texture, 0));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Texture Nowhere.dds not found", boxes.Shown()[0].text);
}

TEST_F(AssetLookupTest, AFileTheDeviceRefusesGivesZeroAndNull)
{
    // The file has the four bytes that open a DDS file but only 14 bytes in all, far too few for
    // the header, so it is found and then fails to load.
    Write("Textures/Broken.dds", "DDS not really");
    CTextureHandle* texture = reinterpret_cast<CTextureHandle*>(&boxes);
    EXPECT_EQ(0, manager->LoadTexture("Broken.dds", &texture, 0));
    EXPECT_EQ(nullptr, texture);
    EXPECT_TRUE(boxes.Shown().empty()) << "found, so no box";
}

TEST_F(AssetLookupTest, LocalizedTexturesTakeTheLanguagesSuffix)
{
    Write("GUI/Controller_Map_es.DDS", Dds(4, 4));
    Write("GUI/Controller_Map_en.DDS", Dds(4, 4));
    CTextureHandle* texture = nullptr;
    // Languages 6 and 0 both lead to the _en file, while 4 leads to _es.
    const struct
    {
        int nLanguage;
        const char* pszFile;
    } rows[] = {
        {4, "GUI/Controller_Map_es.DDS"}, {6, "GUI/Controller_Map_en.DDS"}, {0, "GUI/Controller_Map_en.DDS"}};
    for (const auto& row : rows)
    {
        // The suffix follows the language loaded in the bank, so it is switched before each load.
        // The name passed in has neither suffix nor extension.
        GetLocalizedStringsBank().LoadLanguage(row.nLanguage);
        ASSERT_EQ(1, manager->LoadLocalizedGUITexture("Controller_Map", &texture, 0)) << row.nLanguage;
        EXPECT_EQ(row.pszFile, Name(texture));
        Release(texture);
    }
}

TEST_F(AssetLookupTest, CreatureTexturesFallBackToTheSharedFolderAndNameItInTheError)
{
    // Bank1 has no folder at all, so the lookup must get past a missing folder as well as a
    // missing file.
    Write("Creatures/Shared.DDS", Dds(4, 4));
    CTextureHandle* texture = nullptr;
    ASSERT_EQ(1, manager->LoadCreatureTexture("Bank1", "Shared", &texture, 0));
    EXPECT_EQ("Creatures/Shared.DDS", Name(texture));
    Release(texture);
    EXPECT_EQ(0, manager->LoadCreatureTexture("Bank1", "Gone", &texture, 0));
    ASSERT_EQ(1u, boxes.Shown().size());
    // The message names the last place searched, the shared folder, and not the bank's own.
    const std::string path = std::string(manager->m_strDataFolder.c_str()) + "Creatures/Gone.DDS";
    EXPECT_EQ(L"Creature Texture " + std::wstring(path.begin(), path.end()) + L" not found",
              boxes.Shown()[0].text);
    CVideoWrapper* video = nullptr;
    EXPECT_EQ(0, manager->LoadCreatureVideo("Bank1", "Gone", &video, 1));
    // The video was asked for silently, so the count stays at the one box the texture raised.
    EXPECT_EQ(1u, boxes.Shown().size());
}

TEST_F(AssetLookupTest, ABikNameOpensItsZvdTwinAndAMissingClipGivesZeroAndNull)
{
    Clip("Textures/Logo.zvd");
    CVideoWrapper* video = nullptr;
    ASSERT_EQ(1, manager->LoadVideo(manager->m_strTexturesFolder + "Logo.BIK", &video, 0, 0, 0));
    ASSERT_NE(nullptr, video);
    // The wrapper's name has the replaced extension and no longer the textures folder in front.
    EXPECT_STREQ("Logo.zvd", video->GetFileName().c_str());
    EXPECT_EQ(32, video->GetWidth());
    delete video;

    // Both endings are tried, since a name that is used as it stands and one that is first turned
    // into .zvd must each clear the pointer.
    video = reinterpret_cast<CVideoWrapper*>(&boxes);
    EXPECT_EQ(0, manager->LoadVideo(manager->m_strTexturesFolder + "Gone.zvd", &video, 0, 0, 0));
    EXPECT_EQ(nullptr, video);
    video = reinterpret_cast<CVideoWrapper*>(&boxes);
    EXPECT_EQ(0, manager->LoadVideo(manager->m_strTexturesFolder + "Gone.BIK", &video, 0, 0, 0));
    EXPECT_EQ(nullptr, video);
}

TEST_F(AssetLookupTest, InterfaceVideosOfAnotherFormatAreRefusedLikeMissingOnes)
{
    Clip("GUI/Video/Titles/GetReady_en.zvd");
    Write("GUI/Video/Old.bik", "not ours");
    Write("GUI/Video/Film.avi", "not ours");
    CVideoWrapper* video = nullptr;
    ASSERT_EQ(1, manager->LoadLocalizedGUIVideo("Titles/GetReady", &video, 1, 0, 0));
    ASSERT_NE(nullptr, video);
    EXPECT_STREQ("Titles/GetReady_en.zvd", video->GetFileName().c_str());
    delete video;
    // The first two files exist and the third does not, yet all three must end in the same way.
    // Old.bik has no .zvd beside it to open in its place.
    for (const char* name : {"Old.bik", "Film.avi", "Missing.zvd"})
    {
        video = reinterpret_cast<CVideoWrapper*>(&boxes);
        EXPECT_EQ(0, manager->LoadGUIVideo(name, &video, 0, 0, 0)) << name;
        EXPECT_EQ(nullptr, video) << name;
    }
}

TEST_F(AssetLookupTest, ADamagedClipIsRefusedLikeAMissingOne)
{
    // The file exists under the expected extension, so the refusal comes from its contents and not
    // from the search.
    Write("GUI/Video/Damaged.zvd", "ZVD but nothing more");
    CVideoWrapper* video = nullptr;
    EXPECT_EQ(0, manager->LoadGUIVideo("Damaged.zvd", &video, 0, 0, 0));
    EXPECT_EQ(nullptr, video);
}

} // namespace
