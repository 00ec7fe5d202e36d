// The text model reader: a scene file with every template it reads, counts that lie, blocks left
// open, nesting deeper than the reader follows, and the engine's delimiters left as they were.

#include "powder/Effects/TextModel.h"
#include "coreengine/Templates/String.h"
#include "powder/Effects/TextModelTokens.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{

// A root with a transform (a LINEAR and a CUBIC curve, an unknown block with nested braces), a mesh
// (an ORDERED base shape, a shape animation announcing one key but holding two, one INDEXED), a
// polygon list with one attribute per vertex, and two children, the first with a child of its own.
constexpr const char* kSample = R"(SI_Scene {
  2.0, 10.0, 30.0,
}
SI_Model MDL-Root {
  XSI_Transform {
    1, 2, 3, 4, 5, 6,
    "MATRIX", 7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,
    SI_FCurve {
      "Root", "posx", "LINEAR", 1, 1, 3,
      0, 1.5, 10, 2.5, 20, 3.5,
    }
    Unknown { nested { deeper { } } SI_FCurve { } }
    SI_FCurve {
      "Root", "rotz", "CUBIC", 2, 1, 1,
      0, 1, 2, 3,
    }
  }
  XSI_Mesh MSH-Body {
    XSI_Shape SHP-Base { "ORDERED",
      XSI_SubComponentAttributeList base { "POSITION", "FLOAT3", 2,
        0.0, 1.0, 2.0,
        3.0, 4.0, 5.0,
      }
      XSI_SubComponentAttributeList normals { "NORMAL", "FLOAT3", 1, 0, 0, 1, }
    }
    XSI_ShapeAnimation anim { "LINEAR", 1,
      XSI_Shape key0 { "INDEXED",
        XSI_SubComponentAttributeList k { "POSITION", "FLOAT3", 1, 7, 0.5, 0.25, 0.125, }
      }
      XSI_Shape key1 { "ORDERED",
        XSI_SubComponentAttributeList k { "POSITION", "FLOAT3", 1, 9, 9, 9, }
      }
    }
    XSI_PolygonList polys { 1, "NORMAL", "NODE", 7, 2,
      3, 0, 10, 1, 11, 2, 12,
      4, 0, 20, 1, 21, 2, 22, 3, 23,
    }
  }
  SI_Model MDL-A {
    SI_Model MDL-A1 { }
  }
  SI_Model MDL-B { }
}
)";

std::string Text(const String& s)
{
    return s.c_str() ? s.c_str() : "";
}

TEST(TextModel, ReadsEveryTemplateOfTheSampleScene)
{
    CTextModelScene scene;
    ASSERT_EQ(1, scene.LoadText(kSample));
    EXPECT_FLOAT_EQ(2.0f, scene.afHead[0]);
    EXPECT_FLOAT_EQ(30.0f, scene.afHead[2]);

    const CTextModelNode& root = scene.root;
    EXPECT_EQ("MDL-Root", Text(root.strName));
    EXPECT_EQ(1, root.transform.bRead);
    EXPECT_FLOAT_EQ(1.0f, root.transform.afHead[0]);
    EXPECT_FLOAT_EQ(6.0f, root.transform.afHead[5]);
    EXPECT_FLOAT_EQ(7.0f, root.transform.afValues[0]);
    EXPECT_FLOAT_EQ(43.0f, root.transform.afValues[36]);

    // The curve inside the unknown block is not read; the LINEAR curve takes exactly 6 numbers.
    ASSERT_EQ(2, root.transform.curves.GetSize());
    const CTextModelCurve& linear = root.transform.curves[0];
    EXPECT_EQ("Root", Text(linear.strTarget));
    EXPECT_EQ("posx", Text(linear.strName));
    EXPECT_EQ(CTextModelCurve::kLinear, linear.nInterpolation);
    ASSERT_EQ(6, linear.keyData.GetSize());
    EXPECT_FLOAT_EQ(3.5f, linear.keyData[5]);
    const CTextModelCurve& cubic = root.transform.curves[1];
    EXPECT_EQ(CTextModelCurve::kCubic, cubic.nInterpolation);
    EXPECT_EQ(4, cubic.keyData.GetSize());

    const CTextModelMesh& mesh = root.mesh;
    EXPECT_EQ("MSH-Body", Text(mesh.strName));
    EXPECT_EQ(0, mesh.baseShape.bIndexed);
    ASSERT_EQ(2, mesh.baseShape.positions.GetSize());
    EXPECT_FLOAT_EQ(5.0f, mesh.baseShape.positions[1].z);
    EXPECT_EQ(0, mesh.baseShape.indices.GetSize());
    // One key announced: the second is read over, not kept. The indexed key reads 4 numbers.
    ASSERT_EQ(1, mesh.shapeKeys.GetSize());
    EXPECT_EQ(1, mesh.shapeKeys[0].bIndexed);
    ASSERT_EQ(1, mesh.shapeKeys[0].indices.GetSize());
    EXPECT_EQ(7, mesh.shapeKeys[0].indices[0]);
    EXPECT_FLOAT_EQ(0.125f, mesh.shapeKeys[0].positions[0].z);
    EXPECT_EQ(2, mesh.nPolygonCount);
    const int expected[] = {3, 0, 1, 2, 4, 0, 1, 2, 3};
    ASSERT_EQ(9, mesh.polygons.GetSize());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(expected[i], mesh.polygons[i]) << i;

    ASSERT_EQ(2, root.children.GetSize());
    EXPECT_EQ("MDL-A", Text(root.children[0].strName));
    ASSERT_EQ(1, root.children[0].children.GetSize());
    EXPECT_EQ("MDL-A1", Text(root.children[0].children[0].strName));
    EXPECT_EQ("MDL-B", Text(root.children[1].strName));
}

// Models five deep come back in file order; models deeper than the reader follows are read over.
TEST(TextModel, NestsModelsAndStopsFollowingPastItsDepth)
{
    for (const int nDepth : {5, CTextModelNode::kMostDepth + 10})
    {
        std::string text;
        for (int i = 0; i < nDepth; ++i)
            text += "SI_Model M" + std::to_string(i) + " { ";
        text += "XSI_Mesh deepest { } ";
        for (int i = 0; i < nDepth; ++i)
            text += "} ";
        text += "SI_Model After { }";
        CTextModelScene scene;
        scene.LoadText(text);
        int nLevels = 1;
        const CTextModelNode* pNode = &scene.root;
        while (!pNode->children.IsEmpty())
        {
            pNode = &pNode->children[0];
            ++nLevels;
        }
        EXPECT_EQ(std::min(nDepth, CTextModelNode::kMostDepth), nLevels) << nDepth;
        // The root's own block closes where it should: the model after it is read, as a new root.
        EXPECT_EQ("After", Text(scene.root.strName)) << nDepth;
    }
}

// Counts that claim more than the text holds make no more room than the text has tokens for.
TEST(TextModel, CountsThatLieNeverMakeRoomBeyondTheText)
{
    // A transform's head: 6 numbers, a word, 37 numbers.
    std::string head = "1 2 3 4 5 6 M";
    for (int i = 0; i < 37; ++i)
        head += " 0";
    const struct
    {
        const char* counts;
        int nMostKeyNumbers;
    } cases[] = {
        {"2147483647 2147483647 2147483647 1 2", 2},
        {"1000000 1000 1000 1 2 3", 3},
        {"-5 1 1 1 2 3", 0},
        {"3 -2 4 1 2 3", 0},
    };
    for (const auto& c : cases)
    {
        CTextModelScene scene;
        scene.LoadText("SI_Model m { XSI_Transform { " + head + " SI_FCurve { \"a\" \"b\" \"LINEAR\" " +
                       c.counts + " } } }");
        ASSERT_EQ(1, scene.root.transform.curves.GetSize()) << c.counts;
        EXPECT_LE(scene.root.transform.curves[0].keyData.GetSize(), c.nMostKeyNumbers) << c.counts;
    }
    const std::string text =
        "SI_Model m { XSI_Mesh s { XSI_Shape b { \"INDEXED\" XSI_SubComponentAttributeList p { "
        "\"POSITION\" \"FLOAT3\" 999999999 1 2 3 4 } } XSI_PolygonList l { 2147483647 x y "
        "99999999 2147483647 1 2 } XSI_ShapeAnimation a { x 2147483647 } } }";
    CTextModelScene shapes;
    shapes.LoadText(text);
    const int nMost = static_cast<int>(text.size() / 2);
    EXPECT_LE(shapes.root.mesh.baseShape.positions.GetSize(), nMost);
    EXPECT_LE(shapes.root.mesh.polygons.GetSize(), nMost);
    EXPECT_LE(shapes.root.mesh.shapeKeys.GetSize(), nMost);
}

TEST(TextModel, ABlockLeftOpenEndsWithTheText)
{
    CTextModelScene scene;
    EXPECT_EQ(1, scene.LoadText("SI_Model open { XSI_Mesh m { XSI_Shape s { \"ORDERED\" "
                                "XSI_SubComponentAttributeList p { \"POSITION\" \"FLOAT3\" 1 1.5 2.5"));
    EXPECT_EQ("open", Text(scene.root.strName));
    ASSERT_EQ(1, scene.root.mesh.baseShape.positions.GetSize());
    EXPECT_FLOAT_EQ(2.5f, scene.root.mesh.baseShape.positions[0].y);
    // A number that is not there reads as 0.
    EXPECT_FLOAT_EQ(0.0f, scene.root.mesh.baseShape.positions[0].z);
}

TEST(TextModel, AFileThatCannotBeOpenedLeavesTheSceneAsItWas)
{
    testkit::TempDir dir;
    CTextModelScene scene;
    scene.afHead[0] = 42.0f;
    EXPECT_EQ(0, scene.Load(String((dir.Path() / "missing.txt").string().c_str())));
    EXPECT_FLOAT_EQ(42.0f, scene.afHead[0]);

    const auto path = dir.Path() / "sample.txt";
    std::ofstream(path) << kSample;
    EXPECT_EQ(1, scene.Load(String(path.string().c_str())));
    EXPECT_EQ("MDL-Root", Text(scene.root.strName));
}

// The engine's delimiters are process-wide: the reader never touches them.
TEST(TextModel, LeavesTheEnginesTokenDelimitersAlone)
{
    String before("alpha;beta gamma");
    const std::string first = Text(before.SplitFirstToken());
    CTextModelScene scene;
    scene.LoadText(kSample);
    String after("alpha;beta gamma");
    EXPECT_EQ(first, Text(after.SplitFirstToken()));
}

TEST(TextModel, UnquotesOnlyTokensQuotedAtBothEnds)
{
    const struct
    {
        const char* in;
        int nResult;
        const char* out;
    } cases[] = {
        {"\"abc\"", 1, "abc"}, {"\"\"", 1, ""},       {"\"", 0, "\""},
        {"abc\"", 0, "abc\""}, {"\"abc", 0, "\"abc"}, {"plain", 0, "plain"},
    };
    for (const auto& c : cases)
    {
        String token(c.in);
        EXPECT_EQ(c.nResult, UnquoteString(token)) << c.in;
        EXPECT_EQ(c.out, Text(token)) << c.in;
    }
}

} // namespace
