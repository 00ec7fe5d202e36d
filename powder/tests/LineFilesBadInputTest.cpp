// Damaged, truncated and missing line files: each is refused whole with a logged reason, and nothing
// of it reaches the caller or the scene.

#include "powder/Lines/LineLoader.h"
#include "powder/Lines/MapLines.h"
#include "powder/Physics/LineObject.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/LineFilesFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using line_files_test::LineFiles;
using line_files_test::OutlineText;

namespace
{

// A square of side 100 whose count of 4 matches its 8 numbers. The truncation cases below cut this
// text, and the tests write it wherever the outline must not be the cause of a refusal.
const std::string kGoodOutline = OutlineText("4", "0 0 100 0 100 100 0 100");

struct TBadOutline
{
    // Names the case in the trace of a failed check.
    const char* pszWhat;
    std::string text;
    // A fragment of the expected reason, looked for both in the log and in the loader's Problem(),
    // so rewording a message means changing it here too.
    const char* pszLogged;
};

// Cases that OutlineText can express go through it; those that need another order of elements, a
// missing one or broken markup spell out the whole file.
std::vector<TBadOutline> BadOutlines()
{
    // A point takes two numbers, so count 5 needs 10 where the data holds 8. Points are numbered
    // from 0: in "0 0 10 zero 10 10" the fourth number is bad, which is point 1. The huge count
    // doubles to 4000000000, beyond a signed 32-bit int, yet must be reported exactly. 1e30 fits a
    // float and is still refused. The garbage is given a length of 9 because a plain C string
    // would end at its zero byte.
    return {
        {"count above the data", OutlineText("5", "0 0 1 0 1 1 0 1"),
         "needs 10 numbers, but the data holds 8"},
        {"count below the data", OutlineText("3", "0 0 1 0 1 1 0 1"),
         "needs 6 numbers, but the data holds 8"},
        {"half a point", OutlineText("3", "0 0 1 0 1"), "the data holds 5"},
        {"two points", OutlineText("2", "0 0 1 0"), "at least 3 points"},
        {"negative count", OutlineText("-4", "0 0 1 0 1 1 0 1"), "at least 3 points"},
        {"count in words", OutlineText("four", "0 0 1 0 1 1 0 1"), "\"four\" is not a whole number"},
        {"count with a tail", OutlineText("4x", "0 0 1 0 1 1 0 1"), "is not a whole number"},
        {"count beyond 32 bits", OutlineText("99999999999", "0 0 1 0 1 1 0 1"), "is not a whole number"},
        {"huge count", OutlineText("2000000000", "0 0 1 0 1 1 0 1"), "needs 4000000000 numbers"},
        {"word in the data", OutlineText("3", "0 0 10 zero 10 10"), "point 1"},
        {"NaN in the data", OutlineText("3", "0 0 nan 0 10 10"), "point 1"},
        {"infinity in the data", OutlineText("3", "0 0 10 0 inf 10"), "point 2"},
        {"number out of range", OutlineText("3", "0 0 10 0 1e30 10"), "point 2"},
        {"number with a tail", OutlineText("3", "0 0 10 0 10,5 10"), "point 2"},
        {"data before count", "<Outline><data>0 0 1 0 1 1</data><count>3</count></Outline>",
         "no count of at least 3 points"},
        {"count without data", "<Outline><count>3</count></Outline>", "holds no outline"},
        {"no outline at all", "<Outline/>", "holds no outline"},
        {"two outlines",
         "<O><count>3</count><data>0 0 1 0 1 1</data><count>3</count><data>0 0 1 0 1 1</data></O>",
         "a second outline"},
        {"colour in words", OutlineText("3", "0 0 1 0 1 1", "red"), "\"red\" is not a 32-bit hexadecimal"},
        {"colour beyond 32 bits", OutlineText("3", "0 0 1 0 1 1", "1FFFFFFFF"),
         "is not a 32-bit hexadecimal"},
        {"truncated in the data", kGoodOutline.substr(0, kGoodOutline.find("100 100") + 3), "Outline0.XML"},
        {"truncated after the data", kGoodOutline.substr(0, kGoodOutline.find("</Outline>")), "Outline0.XML"},
        {"mismatched end tag", "<Outline><count>3</cont><data>0 0 1 0 1 1</data></Outline>", "broken XML"},
        {"binary garbage", std::string("\x01\xff\xfe<<<\x00\x02", 9), "Outline0.XML"},
        {"empty file", "", "Outline0.XML"},
    };
}

} // namespace

// Runs each bad file through both ways of loading, as a bare outline and as a line object, and
// expects the same empty result from each.
TEST_F(LineFiles, BadOutlineFilesYieldNoOutlineAndNoLine)
{
    for (const TBadOutline& bad : BadOutlines())
    {
        SCOPED_TRACE(bad.pszWhat);
        WriteFile("Outline0.XML", bad.text);

        // A new loader for each file, so that an outline or a problem kept from the case before
        // cannot satisfy the checks.
        CLineLoader loader;
        EXPECT_EQ(loader.LoadOutline("Outline0.XML"), 0);
        EXPECT_TRUE(loader.GetPoints().IsEmpty());
        EXPECT_EQ(loader.GetCount(), 0);
        EXPECT_FALSE(loader.IsValid());

        // The same loader goes on to the second call, so this also checks that a refusal after a
        // refusal leaves no line to take.
        EXPECT_EQ(loader.LoadLineObjects("Outline0.XML", kLineTypeObject, 0, TLayerFrame()), 0);
        EXPECT_FALSE(loader.IsValid());
        EXPECT_EQ(loader.TakeLine(), nullptr);

        // Nothing in this loop restarts the log, so it may already hold the same fragment from an
        // earlier case. The checks on Problem() are what tie the reason to this file.
        const std::string log = LogText();
        EXPECT_NE(log.find("\"Outline0.XML\""), std::string::npos) << log;
        EXPECT_NE(log.find(bad.pszLogged), std::string::npos) << log;
        EXPECT_NE(log.find(loader.Problem()), std::string::npos) << "the problem is told as logged";
        EXPECT_NE(loader.Problem().find("Line file \"Outline0.XML\""), std::string::npos) << loader.Problem();
        EXPECT_NE(loader.Problem().find(bad.pszLogged), std::string::npos) << loader.Problem();
    }
    // The order matters: the failed load sets a problem first, so the empty text at the end shows
    // that the good load cleared it.
    WriteFile("Outline0.XML", kGoodOutline);
    CLineLoader loader;
    EXPECT_EQ(loader.LoadOutline("Nowhere0.XML"), 0);
    EXPECT_EQ(loader.LoadOutline("Outline0.XML"), 1);
    EXPECT_EQ(loader.Problem(), "") << "a load that works leaves no problem behind";
}

TEST_F(LineFiles, AMissingOutlineFileIsLogged)
{
    CLineLoader loader;
    EXPECT_EQ(loader.LoadOutline("Nowhere0.XML"), 0);
    // An empty file name must fail like a missing file, with no lines.
    EXPECT_EQ(loader.LoadLineObjects("", kLineTypeSpike, 0, TLayerFrame()), 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("\"Nowhere0.XML\": the file cannot be found"), std::string::npos) << log;
}

TEST_F(LineFiles, AnUnknownLineKindIsRefused)
{
    // The outline is good, so kind 7 is the only thing left to refuse.
    WriteFile("Object0.XML", kGoodOutline);
    CLineLoader loader;
    EXPECT_EQ(loader.LoadLineObjects("Object0.XML", 7, 0, TLayerFrame()), 0);
    EXPECT_EQ(loader.TakeLine(), nullptr);
    EXPECT_NE(LogText().find("line kind 7"), std::string::npos) << LogText();
}

// A damaged numbered file is skipped; the ones after it still load.
TEST_F(LineFiles, ADamagedNumberedFileIsSkippedAndTheNextOnesStillLoad)
{
    WriteFile(std::string(kMapFolder) + "Object0.XML", kGoodOutline);
    // Count 9 needs 18 numbers and the data holds 2, so this file is refused between two good
    // ones.
    WriteFile(std::string(kMapFolder) + "Object1.XML", OutlineText("9", "0 0"));
    WriteFile(std::string(kMapFolder) + "Object2.XML", kGoodOutline);
    std::vector<std::unique_ptr<CLineObject>> lines;
    // Two of three load. The second line is named after Object2, which shows that the search went
    // on past the damaged number and that the line keeps its own file's name.
    EXPECT_EQ(LoadMapLineObjects(Context(), lines), 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1]->m_Name.EqualsNoCase("Object2"));
    EXPECT_NE(LogText().find("Object1.XML"), std::string::npos);
}

namespace
{

// Its outline is read from Good0.XML in the map folder, so a test that expects this line has to
// write that file first.
const char kGoodLineObject[] =
    "<LineObject Name=\"Good\" SFriction=\"3\"><Trigger Name=\"Good\"/></LineObject>\n";

struct TBadMap
{
    const char* pszWhat;
    std::string elements;
    const char* pszLogged;
};

// Each map opens with a sound element and puts the damage after it. A loader that handed out lines
// as it read them would let the first one through, and the test would see it.
std::vector<TBadMap> BadMaps()
{
    const std::string good = kGoodLineObject;
    return {
        {"a number attribute in words", good + "<LineObject Name=\"Bad\" Radius=\"wide\"/>\n",
         "LineObject \"Bad\": attribute Radius is not a number"},
        {"a number beyond its range", good + "<LineObject Name=\"Bad\" Sticky=\"99999999999\"/>\n",
         "attribute Sticky is out of range"},
        {"a bad stop frame", good + "<LineObject Name=\"Bad\" AnimationStopFrames=\"1 two\"/>\n",
         "attribute AnimationStopFrames is not a number"},
        {"a bad trigger", good + "<LineObject Name=\"Bad\"><Trigger MinSize=\"many\"/></LineObject>\n",
         "Trigger of LineObject \"Bad\": attribute MinSize is not a number"},
        {"an unclosed element", good + "<LineObject Name=\"Bad\">\n", "\"Maps/Test.XML\""},
        {"a mismatched end tag", good + "<LineObject Name=\"Bad\"></Trigger>\n", "broken XML"},
        {"an unquoted value", good + "<LineObject Name=Bad/>\n", "broken XML"},
    };
}

// Counts the visuals it was asked for; makes none.
class CCountingVisualMaker final : public ILineVisualMaker
{
public:
    // Null is a valid answer for this test, as only the number of calls is checked.
    ILineVisual* MakeVisual(CLineObject&, const TLineVisualRequest&, D3DXVECTOR2*) override
    {
        ++m_nCalls;
        return nullptr;
    }
    int m_nCalls = 0;
};

} // namespace

// One bad attribute or tag refuses the whole map, including the good element before it.
TEST_F(LineFiles, ADamagedMapFileYieldsNoLineAtAll)
{
    // Both elements have a good outline on disk, so only the map text can be the reason for an
    // empty result.
    WriteFile(std::string(kMapFolder) + "Good0.XML", kGoodOutline);
    WriteFile(std::string(kMapFolder) + "Bad0.XML", kGoodOutline);
    for (const TBadMap& bad : BadMaps())
    {
        SCOPED_TRACE(bad.pszWhat);
        WriteMap(bad.elements);
        CCountingVisualMaker maker;
        TLineLoadContext context = Context();
        // The context holds a bare pointer to the maker, which must outlive the load; both live
        // for one pass of the loop.
        context.m_pVisualMaker = &maker;
        CLineLoader loader;
        EXPECT_EQ(loader.LoadSceneLines(kMapPath, context), 0);
        EXPECT_TRUE(loader.TakeSceneLines().empty());
        // Zero calls, although the good element comes first: visuals may be asked for only once
        // the whole map is known to be good.
        EXPECT_EQ(maker.m_nCalls, 0) << "no picture of a refused map reaches the scene";
        const std::string log = LogText();
        EXPECT_NE(log.find(bad.pszLogged), std::string::npos) << log;
    }
}

// Cuts the map at each length in turn, so that no place to break off, be it inside a tag, between
// elements or before the root's end, passes for a whole map.
TEST_F(LineFiles, ATruncatedMapFileYieldsNoLineAtAll)
{
    WriteFile(std::string(kMapFolder) + "Good0.XML", kGoodOutline);
    const std::string map = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Map>\n") +
                            kGoodLineObject + kGoodLineObject + "</Map>\n";
    // The longest cut is two characters short of the whole and loses the last ">" with the
    // newline. One character more would lack the newline alone, which is still a complete
    // document.
    for (std::size_t cut = 0; cut + 1 < map.size(); ++cut)
    {
        // WriteFile and not WriteMap, which would add the closing root tag and undo the cut.
        WriteFile(kMapPath, map.substr(0, cut));
        CLineLoader loader;
        ASSERT_EQ(loader.LoadSceneLines(kMapPath, Context()), 0) << "cut at " << cut;
        ASSERT_TRUE(loader.TakeSceneLines().empty()) << "cut at " << cut;
    }
    WriteFile(kMapPath, map);
    CLineLoader loader;
    // The whole text must load, or the refusals above would prove nothing. The result is 1 for a
    // map that loaded, not the number of lines: two come out, and their equal names do not merge
    // them.
    ASSERT_EQ(loader.LoadSceneLines(kMapPath, Context()), 1) << LogText();
    EXPECT_EQ(loader.TakeSceneLines().size(), 2u);
}

// Here the map itself is well formed, so a bad outline costs only its own element, unlike damage
// in the map, which costs all of them.
TEST_F(LineFiles, ALineObjectWithoutAGoodOutlineIsLeftOutAndTheOthersStay)
{
    WriteFile(std::string(kMapFolder) + "Good0.XML", kGoodOutline);
    // Count 4 needs 8 numbers and the data holds 3; for "Missing" no file is written at all.
    WriteFile(std::string(kMapFolder) + "Broken0.XML", OutlineText("4", "0 0 1"));
    WriteMap(std::string(kGoodLineObject) +
             "<LineObject Name=\"Missing\"/>\n<LineObject Name=\"Broken\"/>\n");
    CLineLoader loader;
    ASSERT_EQ(loader.LoadSceneLines(kMapPath, Context()), 1);
    const auto lines = loader.TakeSceneLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0]->m_Name.EqualsNoCase("Good"));
    const std::string log = LogText();
    EXPECT_NE(log.find("LineObject \"Missing\" is left out"), std::string::npos) << log;
    EXPECT_NE(log.find("\"Maps/Test/Missing0.XML\": the file cannot be found"), std::string::npos) << log;
    EXPECT_NE(log.find("LineObject \"Broken\" is left out"), std::string::npos) << log;
}

// An animation that cannot be loaded does not cost the line: it stays in the map without one.
TEST_F(LineFiles, ALineObjectWhoseAnimationDoesNotLoadStaysStill)
{
    WriteFile(std::string(kMapFolder) + "Good0.XML", kGoodOutline);
    // The root element is never closed, so the file exists but cannot be read as XML.
    WriteFile(std::string(kMapFolder) + "Broken.XML", "<AnimationSequence NumKeyFrames=\"2\">");
    for (const char* pszAnimation : {"Missing", "Broken"})
    {
        SCOPED_TRACE(pszAnimation);
        WriteMap(std::string("<LineObject Name=\"Good\" Animated=\"1\" PivotAnimation=\"") + pszAnimation +
                 "\"/>\n");
        CLineLoader loader;
        ASSERT_EQ(loader.LoadSceneLines(kMapPath, Context()), 1);
        const auto lines = loader.TakeSceneLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->m_pAnimation, nullptr);
        // A copy, not a reference, or the comparison after the update would compare the point with
        // itself.
        const D3DXVECTOR2 before = lines[0]->m_pPoints[0];
        // The update must cope with a line marked as animated that has no animation, and leave its
        // points where they were.
        lines[0]->UpdateAnimation(1.0f / 600.0f, nullptr);
        EXPECT_EQ(lines[0]->m_pPoints[0].x, before.x);
        EXPECT_EQ(lines[0]->m_pPoints[0].y, before.y);
        const std::string log = LogText();
        EXPECT_NE(log.find(std::string("its pivot animation \"") + pszAnimation + "\" did not load"),
                  std::string::npos)
            << log;
    }
}

TEST_F(LineFiles, AMissingMapFileIsLoggedAndTheNumberedFilesStillLoad)
{
    WriteFile(std::string(kMapFolder) + "Object0.XML", kGoodOutline);
    CGameScene scene;
    // The map file is never written; the one line comes from the numbered Object0.XML.
    EXPECT_EQ(AddMapLinesToScene(scene, kMapPath, Context()), 1);
    EXPECT_EQ(scene.m_LineObjects.GetSize(), 1);
    EXPECT_NE(LogText().find("\"Maps/Test.XML\": the file cannot be found"), std::string::npos) << LogText();
}

TEST_F(LineFiles, TheSceneGetsNothingOfADamagedMap)
{
    WriteFile(std::string(kMapFolder) + "Good0.XML", kGoodOutline);
    // The folder has no numbered files here, so any line in the scene could only come from the
    // refused map.
    WriteMap(std::string(kGoodLineObject) + "<LineObject Name=\"Good\" HCenter=\"left\"/>\n");
    CGameScene scene;
    EXPECT_EQ(AddMapLinesToScene(scene, kMapPath, Context()), 0);
    EXPECT_EQ(scene.m_LineObjects.GetSize(), 0);
}

// Callers that must not go on with part of a map hear of every file of it that did not load.
TEST_F(LineFiles, EveryMapFileThatDoesNotLoadIsReported)
{
    WriteFile(std::string(kMapFolder) + "Object0.XML", kGoodOutline);
    WriteFile(std::string(kMapFolder) + "Object1.XML", OutlineText("2", "0 0 1 0"));
    WriteFile(std::string(kMapFolder) + "Slide0.XML", "<Outline>");
    WriteFile(std::string(kMapFolder) + "Good0.XML", kGoodOutline);
    WriteMap(std::string(kGoodLineObject) + "<LineObject Name=\"Lost\"/>\n");
    std::vector<std::string> problems;
    TLineLoadContext context = Context();
    // Keeps the problems in the order they are reported, which the checks below rely on.
    context.m_ReportProblem = [&](const std::string& problem) { problems.push_back(problem); };
    std::vector<std::unique_ptr<CLineObject>> lines;
    // Two lines load, from Object0.XML and the "Good" element. The three problems come in loading
    // order: the numbered Object files, then Slide, then the outline the map asks for.
    EXPECT_EQ(LoadMapLines(kMapPath, context, lines), 2);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("\"Maps/Test/Object1.XML\", line "), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("\"Maps/Test/Slide0.XML\""), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("\"Maps/Test/Lost0.XML\": the file cannot be found"), std::string::npos)
        << problems[2];

    // WriteMap still appends the root's end tag, but the element's own tag stays open, so the map
    // is broken. Its "Good" line is lost and only Object0.XML loads. The two bad numbered files
    // are reported again, and the map itself is now the third problem.
    WriteMap("<LineObject Name=\"Good\"");
    problems.clear();
    lines.clear();
    EXPECT_EQ(LoadMapLines(kMapPath, context, lines), 1);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[2].find("\"Maps/Test.XML\", line "), std::string::npos) << problems[2];
}
