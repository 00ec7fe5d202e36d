#include "coreengine/CoreEngine.h"
#include "coreengine/CoreEngineSound.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsPool.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using graphics_test::DefaultWindowProcedure;
using graphics_test::LoggedTest;

class CoreEngineTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        SetD3D9Backend(D3D9Backend::Null);
        m_Engine.SetEffectCacheFolder((m_Dir.Path() / "cache/").string().c_str());
        m_Desc.pfnWndProc = DefaultWindowProcedure;
        m_Desc.nWidth = 1000;
        m_Desc.nHeight = 700;
    }
    void TearDown() override
    {
        SetBaseFolder("");
        GetLocalizedStringsBank().SetXMLFolder("Data/XML/");
        LoggedTest::TearDown();
    }

    std::string Root() const { return std::filesystem::current_path().generic_string() + "/"; }

    CCoreEngine m_Engine;
    TWindowDesc m_Desc;
};

TEST_F(CoreEngineTest, StartWorksOutTheFoldersFromTheWorkingFolder)
{
    EXPECT_EQ(&m_Engine, GetCoreEngine());
    ASSERT_EQ(1, m_Engine.Initialize(&m_Desc));
    EXPECT_EQ(1, LogCount("CCoreEngine::Initialize: CoreEngine FINAL RELEASE\n"));
    const std::string root = Root();
    EXPECT_EQ(root, m_Engine.GetRootFolder().c_str());
    const struct
    {
        const String& folder;
        const char* below;
    } folders[] = {
        {m_Engine.GetDataFolder(), "Data/"},           {m_Engine.GetXFolder(), "Data/X/"},
        {m_Engine.GetXMLFolder(), "Data/XML/"},        {m_Engine.GetSoundsFolder(), "Data/Sounds/"},
        {m_Engine.GetShaderFolder(), "Data/Shaders/"}, {m_Engine.GetTexturesFolder(), "Data/Textures/"},
        {m_Engine.GetGUIFolder(), "Data/GUI/"},        {m_Engine.GetMapsFolder(), "Data/Maps/"},
        {m_Engine.GetThemesFolder(), "Data/Themes/"}};
    for (const auto& f : folders)
        EXPECT_EQ(root + f.below, f.folder.c_str());
    EXPECT_EQ(root, GetBaseFolder());
    EXPECT_STREQ(m_Engine.GetXMLFolder().c_str(), GetLocalizedStringsBank().GetXMLFolder().c_str());
    ASSERT_NE(nullptr, m_Engine.GetGraphicsDevice());
    EXPECT_EQ(m_Engine.GetGraphicsDevice(), GetGraphicsDevice());
    EXPECT_STREQ(m_Engine.GetShaderFolder().c_str(), m_Engine.GetGraphicsDevice()->GetShaderFolder().c_str());
    EXPECT_NE(nullptr, m_Engine.GetSoundBank());
    EXPECT_NE(nullptr, m_Engine.GetGraphicsPool());
    // The display had no 1000 x 700 mode: the closest smaller one is taken and reported back.
    EXPECT_EQ(800u, m_Desc.nWidth);
    EXPECT_EQ(600u, m_Desc.nHeight);
}

TEST_F(CoreEngineTest, ShutdownStopsSoundThenGraphicsThenTheAudioEngine)
{
    ASSERT_EQ(1, m_Engine.Initialize(&m_Desc));
    EXPECT_NE(nullptr, gMainWindow);
    EXPECT_EQ(1, m_Engine.Shutdown());
    EXPECT_EQ(nullptr, m_Engine.GetGraphicsDevice());
    EXPECT_EQ(nullptr, GetGraphicsDevice());
    EXPECT_EQ(nullptr, m_Engine.GetSoundBank());
    EXPECT_EQ(nullptr, gMainWindow);
    ASSERT_NE(nullptr, m_Engine.GetSoundSystem());
    EXPECT_TRUE(m_Engine.GetSoundSystem()->IsShuttingDown());
    EXPECT_NE(nullptr, m_Engine.GetGraphicsPool()); // stays until the engine goes
    const std::vector<std::string> expected = {
        "initialize (graphics up)", "stop and release (graphics up)", "unload bank (graphics up)",
        "stop (graphics down)",     "shutting down (graphics down)",  "close audio engine (graphics down)"};
    EXPECT_EQ(expected, m_Engine.GetSoundSystem()->GetSteps());
}

TEST_F(CoreEngineTest, AFailingDeviceShutsTheEngineDownCleanly)
{
    m_Desc.pfnWndProc = nullptr; // no window class, so no window and no device
    EXPECT_EQ(0, m_Engine.Initialize(&m_Desc));
    EXPECT_EQ(1, LogCount("CoreEngine FINAL RELEASE"));
    EXPECT_EQ(nullptr, m_Engine.GetGraphicsDevice());
    EXPECT_EQ(nullptr, GetGraphicsDevice());
    EXPECT_EQ(nullptr, m_Engine.GetSoundBank());
    EXPECT_EQ(nullptr, gMainWindow);
    EXPECT_EQ(1, m_Engine.Shutdown());

    // The engine can be started again once the cause is gone.
    m_Desc.pfnWndProc = DefaultWindowProcedure;
    EXPECT_EQ(1, m_Engine.Initialize(&m_Desc));
}

TEST(CoreEngineLifetime, TheGlobalEngineIsForgottenWithTheEngine)
{
    {
        CCoreEngine engine;
        EXPECT_EQ(&engine, GetCoreEngine());
    }
    EXPECT_EQ(nullptr, GetCoreEngine());
}

TEST_F(CoreEngineTest, TheGraphicsPoolSelfTestRunsAndReports)
{
    CGraphicsPool pool;
    EXPECT_EQ(20000, pool.StressTestBlockPool(20000));
    EXPECT_EQ(2, LogCount("CGraphicsPool::StressTestBlockPool: 0.0000 --> 0.0000\n"));
}

} // namespace
