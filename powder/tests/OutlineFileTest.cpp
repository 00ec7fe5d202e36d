// Outline files read as outlines and as numbered line objects of a map folder.

#include "powder/Lines/LineLoader.h"
#include "powder/Physics/LineObject.h"
#include "powder/tests/LineFilesFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using line_files_test::LineFiles;
using line_files_test::OutlineText;

namespace
{

// The level picture's pixels over the default main layer (centre (960, 540), half size (960, 540)).
D3DXVECTOR2 PixelToLevel(float x, float y)
{
    // Pixels 0 and 1919 are the two ends of the picture, so the division is by 1919 while the
    // result spans the full 1920 units: pixel 400 lands on 400 / 1919 * 1920 = 400.208. The y term
    // is subtracted because picture rows run downward and level heights upward: row 0 gives 1080
    // and row 1079 gives 0.
    return D3DXVECTOR2((x / 1919.0f - 0.5f) * 1920.0f + 960.0f, 540.0f - (y / 1079.0f - 0.5f) * 1080.0f);
}

// Gives null when the loader reports failure, so callers assert on the pointer before using it.
// The line has to be taken out of the loader here, because the loader is a local that ends with
// this function.
std::unique_ptr<CLineObject> LoadLine(const char* pszPath, int nType, int nIndex,
                                      const TLayerFrame& layer = TLayerFrame())
{
    CLineLoader loader;
    if (loader.LoadLineObjects(pszPath, nType, nIndex, layer) == 0)
        return nullptr;
    EXPECT_TRUE(loader.IsValid());
    return loader.TakeLine();
}

} // namespace

// Spaces, a newline and a tab all separate numbers, and the hexadecimal colour is read without a
// prefix and in mixed case. GetCount() stays at the 4 declared points while the array holds 5,
// because the first point is repeated at the end.
TEST_F(LineFiles, OutlineModeKeepsPixelsAndClosesThePolygon)
{
    WriteFile("Square0.XML", OutlineText("4", "10 20\n30 20\t30 40 10 40", "ff00FF"));
    CLineLoader loader;
    ASSERT_EQ(loader.LoadOutline("Square0.XML"), 1) << LogText();
    EXPECT_EQ(loader.GetCount(), 4);
    EXPECT_EQ(loader.GetColor(), 0xFF00FFu);
    const DynArray<D3DXVECTOR2>& points = loader.GetPoints();
    ASSERT_EQ(points.GetSize(), 5);
    EXPECT_EQ(points[1].x, 30.0f);
    EXPECT_EQ(points[3].y, 40.0f);
    EXPECT_EQ(points[4].x, points[0].x);
    EXPECT_EQ(points[4].y, points[0].y);
}

TEST_F(LineFiles, OutlinePixelsMapOntoTheMainLayer)
{
    struct TCase
    {
        float x, y;
    };
    // The middle pixel (959.5, 539.5) must give the layer centre (960, 540). The last case lies
    // outside the picture and shows that the mapping extrapolates instead of clamping: (-25, 1200)
    // becomes about (-25.01, -121.11).
    const TCase cases[] = {
        {0.0f, 0.0f}, {1919.0f, 1079.0f}, {959.5f, 539.5f}, {400.0f, 300.0f}, {-25.0f, 1200.0f}};
    std::string data;
    for (const TCase& c : cases)
        data += std::to_string(c.x) + " " + std::to_string(c.y) + " ";
    WriteFile("Object0.XML", OutlineText("5", data));
    const auto pLine = LoadLine("Object0.XML", kLineTypeObject, 0);
    ASSERT_NE(pLine, nullptr) << LogText();
    ASSERT_EQ(pLine->GetNumPoints(), 6u);
    for (int k = 0; k < 5; ++k)
    {
        const D3DXVECTOR2 expected = PixelToLevel(cases[k].x, cases[k].y);
        EXPECT_NEAR(pLine->m_pPoints[k].x, expected.x, 1e-3f) << "point " << k;
        EXPECT_NEAR(pLine->m_pPoints[k].y, expected.y, 1e-3f) << "point " << k;
    }
    EXPECT_EQ(pLine->m_fRadius, 1.0f);
}

TEST_F(LineFiles, APictureSizedRectangleSpansALayerCentredOnTheOrigin)
{
    WriteFile("Object0.XML", OutlineText("4", "0 0 1919 0 1919 1079 0 1079"));
    TLayerFrame layer;
    layer.vCentre = D3DXVECTOR2(0.0f, 0.0f);
    const auto pLine = LoadLine("Object0.XML", kLineTypeObject, 0, layer);
    ASSERT_NE(pLine, nullptr) << LogText();
    // With the centre moved to the origin, pixel (0, 0) lands on (-960, 540) instead of (0, 1080).
    // Four edges need five points, so m_dwNumLines is one less than GetNumPoints().
    const D3DXVECTOR2 expected[] = {{-960, 540}, {960, 540}, {960, -540}, {-960, -540}, {-960, 540}};
    ASSERT_EQ(pLine->GetNumPoints(), 5u);
    EXPECT_EQ(pLine->m_dwNumLines, 4u);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_NEAR(pLine->m_pPoints[k].x, expected[k].x, 1e-3f) << "point " << k;
        EXPECT_NEAR(pLine->m_pPoints[k].y, expected[k].y, 1e-3f) << "point " << k;
    }
}

TEST_F(LineFiles, EachKindGetsItsNameAndSurface)
{
    struct TCase
    {
        int nType;
        const char* pszName;
        int bSpiky;
        int bSticky;
        float fSFriction;
        float fDFriction;
    };
    const TCase cases[] = {
        {kLineTypeObject, "Object3", 0, 1, 10.0f, 1.0f},
        {kLineTypeSpike, "Spike3", 1, 1, 10.0f, 1.0f},
        {kLineTypeSlide, "Slide3", 0, 0, 0.0f, 0.0f},
    };
    // One file serves all three kinds, so the name can only come from the type and the index: a
    // spike with index 3 is "Spike3" although the file is Outline.XML.
    WriteFile("Outline.XML", OutlineText("3", "0 0 10 0 10 10"));
    for (const TCase& c : cases)
    {
        const auto pLine = LoadLine("Outline.XML", c.nType, 3);
        ASSERT_NE(pLine, nullptr) << LogText();
        EXPECT_TRUE(pLine->m_Name.EqualsNoCase(c.pszName)) << pLine->m_Name.c_str();
        EXPECT_EQ(pLine->m_bSpiky, c.bSpiky) << c.pszName;
        EXPECT_EQ(pLine->m_bSticky, c.bSticky) << c.pszName;
        EXPECT_EQ(pLine->m_fSFriction, c.fSFriction) << c.pszName;
        EXPECT_EQ(pLine->m_fDFriction, c.fDFriction) << c.pszName;
        EXPECT_EQ(pLine->m_bHasColor, 0) << c.pszName;
    }
}

TEST_F(LineFiles, AColouredOutlineMarksItsLine)
{
    WriteFile("Object0.XML", OutlineText("3", "0 0 10 0 10 10", "0x80FF0000"));
    const auto pLine = LoadLine("Object0.XML", kLineTypeObject, 0);
    ASSERT_NE(pLine, nullptr) << LogText();
    EXPECT_EQ(pLine->m_bHasColor, 1);
}

// The parser hands long texts over in pieces; the points must come out whole.
TEST_F(LineFiles, DataSplitIntoPiecesIsJoinedBeforeItIsRead)
{
    constexpr int kPoints = 600;
    std::string data;
    for (int k = 0; k < kPoints; ++k)
        data += std::to_string(k) + ".25 " + std::to_string(1000 - k) + ".5\n";
    // The 600 points make 7691 characters, above the 6144 required here. Shortening the data would
    // let the test pass without the long text it is about.
    ASSERT_GT(data.size(), 3u * 2048u);
    WriteFile("Long0.XML", OutlineText(std::to_string(kPoints), data));
    CLineLoader loader;
    ASSERT_EQ(loader.LoadOutline("Long0.XML"), 1) << LogText();
    ASSERT_EQ(loader.GetPoints().GetSize(), kPoints + 1);
    for (int k = 0; k < kPoints; ++k)
    {
        // Exact comparison is sound because .25 and .5 have exact float forms.
        ASSERT_EQ(loader.GetPoints()[k].x, static_cast<float>(k) + 0.25f) << "point " << k;
        ASSERT_EQ(loader.GetPoints()[k].y, static_cast<float>(1000 - k) + 0.5f) << "point " << k;
    }
}

TEST_F(LineFiles, OneLoaderReadsFileAfterFileWithoutCarryingAnythingOver)
{
    WriteFile("A.XML", OutlineText("3", "0 0 10 0 10 10", "ff"));
    WriteFile("B.XML", OutlineText("4", "0 0 10 0 10 10 0 10"));
    CLineLoader loader;
    ASSERT_EQ(loader.LoadOutline("A.XML"), 1);
    ASSERT_EQ(loader.LoadLineObjects("B.XML", kLineTypeObject, 0, TLayerFrame()), 1);
    const auto pLine = loader.TakeLine();
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->GetNumPoints(), 5u);
    EXPECT_EQ(pLine->m_bHasColor, 0) << "the colour of the earlier file";
    // A failed load must also empty the loader, or a caller ignoring the result would go on with
    // the previous file's points.
    EXPECT_EQ(loader.LoadOutline("Missing.XML"), 0);
    EXPECT_TRUE(loader.GetPoints().IsEmpty());
    EXPECT_EQ(loader.GetCount(), 0);
}
