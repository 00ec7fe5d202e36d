/*
 * Starts and stops the whole engine with a null sound output and a null graphics backend, and
 * checks the state it leaves behind. Initialize takes a window description, derives the folders
 * from the working folder, and creates the device, sound system and sound bank, which are also
 * reachable through global getters. The tests follow those globals through a normal shutdown, a
 * failed start with a retry, and the engine's destruction. Much of this state is global, so the
 * fixture puts it back after each test.
 */
#include "coreengine/CoreEngine.h"
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/PlaySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSystem.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsPool.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"
#include "platform/xaudio2/XAudio2Output.h"
#include "testkit/audio/SoundTestRig.h"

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
        // The base set-up runs first, and both null backends are chosen before any test calls
        // Initialize, which is when the output and device are created.
        LoggedTest::SetUp();
        XAudio2SetOutputOverride("null");
        SetD3D9Backend(D3D9Backend::Null);
        m_Engine.SetEffectCacheFolder((m_Dir.Path() / "cache/").string().c_str());
        m_Desc.pfnWndProc = DefaultWindowProcedure;
        m_Desc.nWidth = 1000;
        m_Desc.nHeight = 700;
    }
    // Undoes settings that would otherwise reach the next test: starting the engine changes the
    // base folder and the strings bank's XML folder. The engine is still alive here, because the
    // fixture's members are destroyed only after TearDown.
    void TearDown() override
    {
        SetBaseFolder("");
        GetLocalizedStringsBank().SetXMLFolder("Data/XML/");
        testkit::ResetSoundManipulator();
        XAudio2SetOutputOverride("");
        LoggedTest::TearDown();
    }

    // Uses forward slashes and adds the closing one, to match the form in which the engine reports
    // its folders.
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
    // Each folder must be the root plus its fixed part, so with a root of /tmp/a/ the maps folder
    // is /tmp/a/Data/Maps/.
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

TEST_F(CoreEngineTest, SoundStartsWithTheEngineAndStopsAfterTheGraphics)
{
    ASSERT_EQ(1, m_Engine.Initialize(&m_Desc));
    CSoundSystem* system = m_Engine.GetSoundSystem();
    CSoundBank* bank = m_Engine.GetSoundBank();
    ASSERT_NE(nullptr, system);
    ASSERT_NE(nullptr, bank);
    EXPECT_NE(nullptr, system->GetMixer());
    EXPECT_EQ(system, GetSoundSystem());
    EXPECT_EQ(bank, GetSoundBank());
    EXPECT_STREQ(m_Engine.GetDataFolder().c_str(), bank->GetDataFolder().c_str());
    EXPECT_STREQ(m_Engine.GetSoundsFolder().c_str(), bank->GetSoundsFolder().c_str());

    // A sound plays from the bank, and a caller holds its voice across the shutdown.
    m_Dir.WriteFile("Data/Sounds/Title_Screen.ogg", testkit::ToneOgg(1.0f, 440.0f));
    // The file has to exist before this call. Slot 0 is named Title_Screen.wav in the sound table
    // and is loaded from the .ogg file.
    bank->LoadStartupSounds();
    CMySound* held = nullptr;
    PlaySound(0, 0.5f, 1.0f, 0.0f, &held, 0, -1);
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(0, held->IsFinished());

    EXPECT_NE(nullptr, gMainWindow);
    EXPECT_EQ(1, m_Engine.Shutdown());
    EXPECT_EQ(nullptr, m_Engine.GetGraphicsDevice());
    EXPECT_EQ(nullptr, GetGraphicsDevice());
    EXPECT_EQ(nullptr, m_Engine.GetSoundBank());
    EXPECT_EQ(nullptr, GetSoundBank());
    EXPECT_EQ(nullptr, gMainWindow);
    // Unlike the bank and the device, the sound system object survives Shutdown: the pointer is
    // the same, but it reports itself shut down and has no manager.
    ASSERT_EQ(system, m_Engine.GetSoundSystem());
    EXPECT_EQ(1, system->IsShutDown());
    EXPECT_EQ(nullptr, system->GetManager());
    EXPECT_NE(nullptr, m_Engine.GetGraphicsPool()); // stays until the engine goes
    // The held voice outlived the audio engine: it is finished and lets go without touching it.
    EXPECT_EQ(1, held->IsFinished());
    held->SetVolume(1.0f);
    // The test's reference kept the voice object alive through the shutdown, so it is given up
    // last.
    held->Release();
}

TEST_F(CoreEngineTest, AFailingDeviceShutsTheEngineDownCleanly)
{
    m_Desc.pfnWndProc = nullptr; // no window class, so no window and no device
    EXPECT_EQ(0, m_Engine.Initialize(&m_Desc));
    // The release line is logged even though the start fails, so it does not show that the engine
    // is running.
    EXPECT_EQ(1, LogCount("CoreEngine FINAL RELEASE"));
    EXPECT_EQ(nullptr, m_Engine.GetGraphicsDevice());
    EXPECT_EQ(nullptr, GetGraphicsDevice());
    EXPECT_EQ(nullptr, m_Engine.GetSoundBank());
    EXPECT_EQ(nullptr, gMainWindow);
    // Shutdown also succeeds after a failed start, when there is no device or bank left to
    // release.
    EXPECT_EQ(1, m_Engine.Shutdown());

    // The engine can be started again once the cause is gone.
    m_Desc.pfnWndProc = DefaultWindowProcedure;
    // The same engine object and description are used again, so the failed attempt must leave
    // nothing behind that blocks a new window or device.
    EXPECT_EQ(1, m_Engine.Initialize(&m_Desc));
}

// Does not use the fixture, whose own engine member would also set the global pointer. The inner
// block ends the engine's life before the last check.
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
    // The pool works on its own here, without an initialized engine. The call returns the count it
    // was given, and its report line is expected twice.
    CGraphicsPool pool;
    EXPECT_EQ(20000, pool.StressTestBlockPool(20000));
    EXPECT_EQ(2, LogCount("CGraphicsPool::StressTestBlockPool: 0.0000 --> 0.0000\n"));
}

} // namespace
