/*
 * Checks how the constants, textures and palette of a scene are read from XML. There are three
 * ways in: CSceneXMLReader parses a buffer into a set of values, the scene itself acts as the
 * parser's callback, and LoadGameSetup reads the file in the working folder. The element tests
 * start from values that differ from the defaults, which shows whether an element resets a value,
 * sets it or leaves it alone. The file tests add that a document which does not parse to its end
 * must leave the scene as it was and write to the debug log.
 */
#include "powder/Scene/GameSetup.h"
#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/XML/XMLParser.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneXMLElements.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <cstring>
#include <memory>
#include <string>

namespace
{

// Parses a document with the scene itself as the callback, as the level load does with its files.
void ParseWithScene(CGameScene& scene, const std::string& xml)
{
    CXMLParser parser;
    parser.SetCallback(&scene);
    // The assertion leaves only this helper when it fails; the calling test goes on.
    ASSERT_EQ(S_OK, parser.ParseBuffer(xml.data(), xml.size()));
}

// The reader begins with the given values, so whatever the document does not touch comes back
// unchanged.
TSceneXMLValues Read(const std::string& xml, const TSceneXMLValues& start = TSceneXMLValues())
{
    CSceneXMLReader reader(start);
    EXPECT_EQ(1, reader.ReadBuffer(xml.data(), xml.size(), "test"));
    return reader.Values();
}

void ExpectDefaults(const TGameSetup& s)
{
    const TGameSetup d;
    // Comparing all bytes covers every constant, also those not named below. The numbers that
    // follow pin the defaults themselves, because two objects built alike would agree on wrong
    // values too.
    EXPECT_EQ(0, std::memcmp(&d, &s, sizeof d));
    EXPECT_FLOAT_EQ(980.0f, s.fGravity);
    EXPECT_FLOAT_EQ(2.5f, s.fPowderBallRadius);
    EXPECT_FLOAT_EQ(0.7f, s.fPowderExplodeFallTime);
    EXPECT_FLOAT_EQ(0.12f, s.fPowderExplodeFallTimeSizeEffect);
    EXPECT_EQ(200, s.nSlowMotionFrames);
}

// A missing attribute means the default, not the previous value: gravity goes from 1 back to 980.
TEST(GameSetupElement, AnElementWithoutAttributesResetsEveryConstant)
{
    TSceneXMLValues start;
    start.setup.fGravity = 1.0f;
    start.setup.fPowderBaseK = 2.0f;
    start.setup.fPowerBarFlipCost = 3.0f;
    ExpectDefaults(Read("<GameSetup/>", start).setup);
}

TEST(GameSetupElement, AttributesAreFoundWithoutRegardToCaseFirstOneCounts)
{
    struct Case
    {
        const char* pszXML;
        float fGravity;
    };
    // An empty value gives the default, but text without a number gives 0. Leading digits count,
    // so 75abc is 75, and 1e999 is held at the largest float. Of two attributes with the same name
    // the first decides even when it is empty, which is why GRAVITY="" followed by 34 still gives
    // 980.
    const Case cases[] = {
        {"<GameSetup Gravity=\"500\"/>", 500.0f},
        {"<gamesetup gravity=\"321.5\"/>", 321.5f},
        {"<GameSetup Gravity=\"\"/>", 980.0f},
        {"<GameSetup Gravity=\"\" PowderBaseK=\"1\"/>", 980.0f},
        {"<GameSetup Gravity=\"12\" Gravity=\"34\"/>", 12.0f},
        {"<GameSetup GRAVITY=\"\" Gravity=\"34\"/>", 980.0f},
        {"<GameSetup Gravity=\"75abc\"/>", 75.0f},
        {"<GameSetup Gravity=\"abc\"/>", 0.0f},
        {"<GameSetup Gravity=\"1e999\"/>", 3.4028235e38f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszXML);
        EXPECT_FLOAT_EQ(c.fGravity, Read(c.pszXML).setup.fGravity);
    }
}

TEST(GameSetupElement, EveryAttributeReachesItsConstant)
{
    // Each attribute has a number of its own, so two constants that were mixed up would show. The
    // arrays below list them in the same order.
    const TGameSetup s =
        Read(
            "<GameSetup PowderXScale=\"1.5\" PowderXKCoef=\"2\" Gravity=\"3\" PowderAreaK=\"4\" "
            "PowderBaseK=\"5\""
            " PowderBaseD=\"6\" PowderAttachK=\"7\" PowderAttachD=\"8\" PowderBallRadius=\"9\""
            " PowderExplodeThreshold=\"10\" PowderExplodeStrength=\"11\" PowderExplodeDamping=\"12\""
            " PowderExplodeFlyGravity=\"13\" PowderExplodeFlyTime=\"14\" "
            "PowderExplodeFlyTime_SizeEffect=\"15\""
            " PowderExplodeFallTime=\"16\" PowderExplodeFallTime_SizeEffect=\"17\" SlowMotionFrames=\"50\""
            " MagnetRange=\"18\" MagnetPower=\"19\" PushRange=\"20\" PushPower=\"21\" PowerBarFillRate=\"22\""
            " PowerBar_FlipCost=\"23\"/>")
            .setup;
    const float afExpected[] = {1.5f, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    const float afRead[] = {s.fPowderXScale,
                            s.fPowderXKCoef,
                            s.fGravity,
                            s.fPowderAreaK,
                            s.fPowderBaseK,
                            s.fPowderBaseD,
                            s.fPowderAttachK,
                            s.fPowderAttachD,
                            s.fPowderBallRadius,
                            s.fPowderExplodeThreshold,
                            s.fPowderExplodeStrength,
                            s.fPowderExplodeDamping,
                            s.fPowderExplodeFlyGravity,
                            s.fPowderExplodeFlyTime,
                            s.fPowderExplodeFlyTimeSizeEffect,
                            s.fPowderExplodeFallTime,
                            s.fPowderExplodeFallTimeSizeEffect};
    for (int i = 0; i < 17; ++i)
        EXPECT_FLOAT_EQ(afExpected[i], afRead[i]) << i;
    EXPECT_FLOAT_EQ(18.0f, s.fMagnetRange);
    EXPECT_FLOAT_EQ(19.0f, s.fMagnetPower);
    EXPECT_FLOAT_EQ(20.0f, s.fPushRange);
    EXPECT_FLOAT_EQ(21.0f, s.fPushPower);
    EXPECT_FLOAT_EQ(22.0f, s.fPowerBarFillRate);
    EXPECT_FLOAT_EQ(23.0f, s.fPowerBarFlipCost);
    // The file's slow-motion frame count is read but never used.
    EXPECT_EQ(200, s.nSlowMotionFrames);
}

TEST(SceneElements, PresentationPaletteAndBounds)
{
    TSceneXMLValues start;
    start.frontTexture = "Old.jpg";
    start.backTexture = "OldBack.dds";
    start.fExtraZoom = 5.0f;
    // The attributes of one element follow different rules: an empty FrontTexture keeps the old
    // name, while the missing ExtraZoom goes back from 5 to 0.
    TSceneXMLValues v =
        Read("<Level><GameScene BackTexture=\"Back.dds\" FrontTexture=\"\"/>"
             "<Colors R0=\"300\" G0=\"-1\" B0=\"7x\" R3=\"1\" G3=\"2\" B3=\"3\"/>"
             "<LLB Left=\"5\" Bottom=\"6\" Top=\"7\" Right=\"8\"/><Other Gravity=\"1\"/></Level>",
             start);
    EXPECT_STREQ("Old.jpg", v.frontTexture);
    EXPECT_STREQ("Back.dds", v.backTexture);
    EXPECT_FLOAT_EQ(0.0f, v.fExtraZoom);
    // Each channel keeps its low eight bits: 300 is 0x12C and becomes 0x2C, -1 becomes 0xFF, and
    // 7x reads as 7. Alpha is always full, so entry 1, which has no attributes, is opaque black.
    EXPECT_EQ(0xFF2CFF07u, v.palette[0]);
    EXPECT_EQ(0xFF000000u, v.palette[1]);
    EXPECT_EQ(0xFF010203u, v.palette[3]);
    // Gravity on an element of another name is ignored.
    EXPECT_FLOAT_EQ(980.0f, v.setup.fGravity);
}

TEST(SceneElements, TheSceneReadsItsElementsAsACallback)
{
    CGameScene scene;
    ParseWithScene(scene, "<LevelTargets><gamesetup Gravity=\"400\" PowderBallRadius=\"3\"/>"
                          "<GameScene FrontTexture=\"F.jpg\" ExtraZoom=\"0.5\"/></LevelTargets>");
    EXPECT_FLOAT_EQ(400.0f, scene.m_Setup.fGravity);
    EXPECT_FLOAT_EQ(3.0f, scene.m_Setup.fPowderBallRadius);
    EXPECT_FLOAT_EQ(400000.0f, scene.m_Setup.fPowderBaseK);
    EXPECT_STREQ("F.jpg", scene.m_FrontTexture);
    EXPECT_FLOAT_EQ(0.5f, scene.m_fExtraZoom);
    // The last GameSetup element wins whole.
    ParseWithScene(scene, "<a><GameSetup PowderBaseK=\"10\"/><GameSetup PowderBaseD=\"20\"/></a>");
    EXPECT_FLOAT_EQ(980.0f, scene.m_Setup.fGravity);
    EXPECT_FLOAT_EQ(400000.0f, scene.m_Setup.fPowderBaseK);
    EXPECT_FLOAT_EQ(20.0f, scene.m_Setup.fPowderBaseD);
}

// The name of 209 characters begins with GameSetup but must not match after being cut or compared
// by its beginning. Gravity stays at 1, neither the 5 of the attribute nor the default of 980.
TEST(SceneElements, LongElementNamesMatchNothing)
{
    const std::string name = "GameSetup" + std::string(200, 'x');
    TSceneXMLValues start;
    start.setup.fGravity = 1.0f;
    EXPECT_FLOAT_EQ(1.0f, Read("<" + name + " Gravity=\"5\"/>", start).setup.fGravity);
}

// Each test runs in a fresh working folder with its own "debug.txt" and data tree.
class GameSetupFileTest : public ::testing::Test
{
protected:
    // The body runs after the members are built, so the log is restarted with the temporary folder
    // already current.
    GameSetupFileTest() { RestartDebugLogFile(); }
    // This runs before the members are destroyed, while the folder still exists.
    ~GameSetupFileTest() override { RestartDebugLogFile(); }

    void WriteSetup(const std::string& bytes) { dir.WriteFile("Data/XML/GameSetup.XML", bytes); }
    std::string Log() const { return testkit::ReadWholeFile(dir.Path() / "debug.txt"); }

    // The order of the members matters: the working folder needs the path of dir, and on the way
    // out it is switched back before dir is destroyed.
    testkit::TempDir dir;
    testkit::ScopedWorkingDir cwd{dir.Path()};
    std::unique_ptr<CGameScene> scene = std::make_unique<CGameScene>();
};

TEST_F(GameSetupFileTest, AGoodFileSetsTheConstants)
{
    WriteSetup("<?xml version=\"1.0\"?>\n<GameSetup Gravity=\"500\" PowderBaseD=\"100\"/>\n");
    scene->LoadGameSetup();
    EXPECT_FLOAT_EQ(500.0f, scene->m_Setup.fGravity);
    EXPECT_FLOAT_EQ(100.0f, scene->m_Setup.fPowderBaseD);
    // A good load does not mention the file in the log.
    EXPECT_EQ(std::string::npos, Log().find("GameSetup.XML"));
}

TEST_F(GameSetupFileTest, TruncatedOrCorruptFilesAreLoggedAndChangeNothing)
{
    const std::string good =
        "<?xml version=\"1.0\"?>\n<Setup><GameSetup Gravity=\"500\" PowderBaseD=\"100\"/>"
        "<GameScene FrontTexture=\"New.jpg\"/><Colors R0=\"1\"/></Setup>\n";
    scene->m_Setup.fGravity = 123.0f;
    scene->m_FrontTexture = "Old.jpg";
    const std::uint32_t dwColor = scene->m_Palette[0];
    // Every cut of the file that leaves the document unfinished, and damaged bytes after complete
    // elements.
    std::vector<std::string> bad;
    // The document ends in '>' and a newline, so stopping more than two bytes short always leaves
    // out the final '>'. The first cut, at 0, is an empty file.
    for (std::size_t n = 0; n + 2 < good.size(); n += 7)
        bad.push_back(good.substr(0, n));
    // Here complete elements come before the damage. Their values must be held back until the
    // whole document has been parsed.
    bad.push_back("<Setup><GameSetup Gravity=\"500\"/><GameScene FrontTexture=\"New.jpg\"/><<>></Setup>");
    // The length of 30 is 26 bytes of element, the two bad bytes, '<' and the zero that ends the
    // literal.
    bad.push_back(std::string("<GameSetup Gravity=\"500\"/>\xff\xfe<", 30));
    bad.push_back("<GameSetup Gravity=\"500\"/><Colors R0=\"1\"");
    for (const std::string& bytes : bad)
    {
        SCOPED_TRACE(bytes);
        // The log is restarted so that the messages found below belong to this case.
        RestartDebugLogFile();
        WriteSetup(bytes);
        scene->LoadGameSetup();
        EXPECT_FLOAT_EQ(123.0f, scene->m_Setup.fGravity);
        // 2500 is the default the scene was built with, not the 100 in the file.
        EXPECT_FLOAT_EQ(2500.0f, scene->m_Setup.fPowderBaseD);
        EXPECT_STREQ("Old.jpg", scene->m_FrontTexture);
        EXPECT_EQ(dwColor, scene->m_Palette[0]);
        const std::string log = Log();
        EXPECT_NE(std::string::npos, log.find("GameSetup.XML")) << log;
        EXPECT_NE(std::string::npos, log.find("keeps its previous values")) << log;
    }
}

TEST_F(GameSetupFileTest, AMissingFileIsLoggedAndChangesNothing)
{
    scene->m_Setup.fGravity = 123.0f;
    scene->LoadGameSetup();
    EXPECT_FLOAT_EQ(123.0f, scene->m_Setup.fGravity);
    EXPECT_NE(std::string::npos, Log().find("\"Data/XML/GameSetup.XML\" cannot be read")) << Log();
}

TEST(GameSetupContent, TheShippedFileHoldsTheDefaults)
{
    const std::string bytes =
        testkit::ReadWholeFile(std::filesystem::path(RE_SOURCE_DIR) / "content/Data/XML/GameSetup.XML");
    // A wrong path would give no bytes; this stops the test before they are parsed.
    ASSERT_FALSE(bytes.empty());
    TSceneXMLValues start;
    // With gravity off its default, a file without a GameSetup element could not pass.
    start.setup.fGravity = 1.0f;
    ExpectDefaults(Read(bytes, start).setup);
}

} // namespace
