// "CamPosition.XML": the overview's default position of an event, read when the camera is made, moved
// by the developer keys and saved.
#include "coreengine/FileIO/BaseFolder.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/tests/Camera/CameraFixture.h"
#include "testkit/TempDir.h"

#include <cfloat>
#include <iterator>
#include <memory>
#include <string>

namespace
{

class CamPositionTest : public CameraTest
{
protected:
    // The base SetUp makes the fixture's own camera before the event folder is set, so Camera()
    // has not read a file from m_Folder. Tests of reading make a new camera instead.
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Manager.m_strEventFolder = String((m_Folder.Path().string() + "/").c_str());
    }

    // A camera made while the event's folder holds the file.
    D3DXVECTOR3 ReadThrough(const std::string& text)
    {
        // Each call replaces the file of the call before, and only a camera constructed after that
        // sees the new text.
        m_Folder.WriteFile("CamPosition.XML", text);
        CFloatingCamera camera;
        return camera.GetDefaultPosition();
    }

    testkit::TempDir m_Folder;
};

TEST_F(CamPositionTest, TheDefaultPositionIsReadWithoutRegardToCaseAndMissingValuesAreZero)
{
    // A bad value costs only its own component: a missing Y leaves X and Z as read. Broken markup
    // costs the whole file, even though a complete DefaultPos stands before the break.
    const struct
    {
        const char* what;
        const char* text;
        D3DXVECTOR3 vExpected;
    } cases[] = {
        {"as written",
         "<CamPosition><DefaultPos X=\"1.50\" Y=\"-2.00\" Z=\"300.00\"/></CamPosition>",
         {1.5f, -2.0f, 300.0f}},
        {"any case", "<a><defaultpos x=\"4\" y=\"5\" z=\"6\"/></a>", {4.0f, 5.0f, 6.0f}},
        {"a missing attribute", "<DefaultPos X=\"7\" Z=\"9\"/>", {7.0f, 0.0f, 9.0f}},
        {"an empty attribute", "<DefaultPos X=\"\" Y=\"3\" Z=\"4\"/>", {0.0f, 3.0f, 4.0f}},
        {"not finite", "<DefaultPos X=\"inf\" Y=\"nan\" Z=\"1e999\"/>", {0.0f, 0.0f, 0.0f}},
        {"a damaged file", "<DefaultPos X=\"5\" Y=\"6\" Z=\"7\"/><Oops", {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.vExpected, ReadThrough(c.text));
    }
    // The last case left a damaged file, which also reads as zero. Without the removal this check
    // would pass without testing a missing file.
    std::filesystem::remove(m_Folder.Path() / "CamPosition.XML");
    CFloatingCamera missing;
    EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, 0.0f), missing.GetDefaultPosition()) << "no file";
}

TEST_F(CamPositionTest, TheDeveloperKeysMoveTheDefaultPositionAndTheDrift)
{
    // Plays one frame of keyboard input: the current keys become the previous ones, then exactly
    // the listed keys are down. The copy must come before the fill, or the previous state would be
    // lost.
    auto hold = [this](std::initializer_list<int> keys)
    {
        std::copy(std::begin(m_Manager.m_anKeys), std::end(m_Manager.m_anKeys),
                  std::begin(m_Manager.m_anPrevKeys));
        std::fill(std::begin(m_Manager.m_anKeys), std::end(m_Manager.m_anKeys), 0);
        for (int nKey : keys)
            m_Manager.m_anKeys[nKey] = 1;
        Camera().EditDefaultPosition();
    };
    // One call moves an axis by 25. Shift (16) cuts that to a quarter, 25 / 4 = 6.25, and Ctrl
    // (17) stops the move even with O and L down.
    const struct
    {
        const char* what;
        std::initializer_list<int> keys;
        D3DXVECTOR3 vMove;
        float fDrift;
    } cases[] = {
        {"O raises", {'O'}, {0.0f, 0.0f, 25.0f}, 0.0f},
        {"U lowers", {'U'}, {0.0f, 0.0f, -25.0f}, 0.0f},
        {"L and I", {'L', 'I'}, {25.0f, 25.0f, 0.0f}, 0.0f},
        {"J and K with Shift", {'J', 'K', 16}, {-6.25f, -6.25f, 0.0f}, 0.0f},
        {"Ctrl holds still", {'O', 'L', 17}, {0.0f, 0.0f, 0.0f}, 0.0f},
        {"period moves the drift", {190}, {0.0f, 0.0f, 0.0f}, 5.0f},
        {"comma back", {188}, {0.0f, 0.0f, 0.0f}, -5.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same camera serves all the cases and its moves add up, so each case is measured from
        // where the last one left it.
        const D3DXVECTOR3 vBefore = Camera().GetDefaultPosition();
        const float fDrift = Camera().GetDrift().x;
        hold(c.keys);
        EXPECT_EQ(vBefore + c.vMove, Camera().GetDefaultPosition());
        EXPECT_FLOAT_EQ(fDrift + c.fDrift, Camera().GetDrift().x);
    }
    // The key is down in the previous state too from the second call on, so the drift must move
    // while the key is held and not just on the press. A hundred steps of 5 would add 500, which
    // is more than the limit lets through.
    for (int i = 0; i < 100; ++i)
        hold({190});
    EXPECT_FLOAT_EQ(400.0f, Camera().GetDrift().x) << "the drift stays within 400";
}

// The game's folder with an event whose camera position is installed, and the player's folder with the
// editors' overlay.
class CamPositionOverlayTest : public CameraTest
{
protected:
    // Relative and ending in a slash: file names are appended directly, and the same string serves
    // under the game's folder and as the path given to EditorDataPath.
    static constexpr char kEventFolder[] = "Data/Worlds/W01_T/S01_A/E01_X/";

    void SetUp() override
    {
        CameraTest::SetUp();
        m_pWorkingDir = std::make_unique<testkit::ScopedWorkingDir>(m_Game.Path());
        SetBaseFolder(m_Game.Path().generic_string() + "/");
        SetEditorDataRoot(String((m_Player.Path().generic_string() + "/").c_str()));
        m_Game.WriteFile(std::string(kEventFolder) + "LevelInfo.XML", "<LevelInfo MapName=\"M.XML\"/>");
        m_Game.WriteFile(std::string(kEventFolder) + "CamPosition.XML",
                         "<DefaultPos X=\"1.00\" Y=\"2.00\" Z=\"3.00\"/>");
        m_Manager.m_strEventFolder = kEventFolder;
    }
    // The base folder, the editor root and the overlay are set through free functions and outlive
    // the fixture object, so they are put back here. The working directory is restored while
    // m_Game still exists.
    void TearDown() override
    {
        RemoveEditorOverlay();
        SetEditorDataRoot(String());
        SetBaseFolder("");
        m_pWorkingDir.reset();
        CameraTest::TearDown();
    }
    // Reads by full path under m_Game, so an installed overlay cannot change what it returns.
    std::string Installed() const
    {
        return testkit::ReadWholeFile(m_Game.Path() / kEventFolder / "CamPosition.XML");
    }

    testkit::TempDir m_Game;
    testkit::TempDir m_Player;
    // The game runs in its folder.
    std::unique_ptr<testkit::ScopedWorkingDir> m_pWorkingDir;
};

TEST_F(CamPositionOverlayTest, CtrlSSavesIntoTheOverlayWhichOnlyAnEditingGameReadsBack)
{
    const std::string install = Installed();
    CTestCamera editing;
    ASSERT_EQ(D3DXVECTOR3(1.0f, 2.0f, 3.0f), editing.GetDefaultPosition());
    // Z has a third decimal on purpose: 250.126 must come back as 250.13, while 10.25 and -5.5
    // survive two decimals unchanged.
    editing.PutDefaultPosition(D3DXVECTOR3(10.25f, -5.5f, 250.126f));
    m_Manager.m_anKeys[17] = 1;
    m_Manager.m_anKeys['S'] = 1;
    editing.EditDefaultPosition();
    EXPECT_EQ(install, Installed()) << "the install is never written";
    const std::string saved = testkit::ReadWholeFile(
        EditorDataPath(String((std::string(kEventFolder) + "CamPosition.XML").c_str())).c_str());
    EXPECT_NE(std::string::npos, saved.find("X=\"10.25\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("Z=\"250.13\"")) << "two decimals: " << saved;

    // The saved file already exists at this point, but the overlay is not installed yet. This
    // camera must therefore be made before InstallEditorOverlay, and the next one after it.
    CFloatingCamera playing;
    EXPECT_EQ(D3DXVECTOR3(1.0f, 2.0f, 3.0f), playing.GetDefaultPosition()) << "without --edit, the install";
    InstallEditorOverlay();
    CFloatingCamera reloaded;
    EXPECT_EQ(D3DXVECTOR3(10.25f, -5.5f, 250.13f), reloaded.GetDefaultPosition())
        << "under --edit, the overlay";
    EXPECT_FLOAT_EQ(250.13f, reloaded.GetFitDistance()) << "the fit distance starts at Z";
}

} // namespace
