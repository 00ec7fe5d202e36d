// The test map shipped with the content: its lines, their kinds and which way each one faces.

#include "powder/Lines/MapLines.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/LineFilesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using line_files_test::LineFiles;

namespace
{

// Points into the content source tree, so edits to the shipped map show up in these tests.
const std::string kSampleMapPath = std::string(RE_CONTENT_SOURCE_DIR) + "/Data/Maps/TestMap.XML";

// Readies a load context for the shipped map but loads nothing itself: m_Lines starts empty and a
// test fills it with LoadMapLines, or hands the context to a scene.
class SampleMap : public LineFiles
{
protected:
    void SetUp() override
    {
        LineFiles::SetUp();
        // The map's folder is its path without the extension: ".../TestMap.XML" becomes
        // ".../TestMap/".
        m_Context.m_MapFolder = MapFolderOf(kSampleMapPath.c_str());
        m_Context.m_TexturesFolder = "Textures/";
        // Error texts are collected instead of shown, so a test can demand that there were none.
        // The lambda holds this, so the context must not outlive the fixture.
        m_Context.m_ShowError = [this](const char* pszText) { m_ErrorBoxes.emplace_back(pszText); };
    }

    // Returns the first line with that name, ignoring case, or null. The line still belongs to
    // m_Lines, so the pointer is good only while that vector keeps it.
    const CLineObject* Find(const char* pszName) const
    {
        for (const auto& pLine : m_Lines)
        {
            if (pLine->m_Name.EqualsNoCase(pszName))
                return pLine.get();
        }
        return nullptr;
    }

    TLineLoadContext m_Context;
    std::vector<std::unique_ptr<CLineObject>> m_Lines;
};

// The unit normal on the front of segment i, the side balls collide from.
D3DXVECTOR2 FrontOf(const CLineObject& line, std::uint32_t i)
{
    const D3DXVECTOR2& d = line.GetDirection(i);
    // The direction turned a quarter clockwise with y up: a segment running towards -x, (-1, 0),
    // has its front at (0, 1), facing up.
    return D3DXVECTOR2(d.y, -d.x);
}

// Leaves out the point at index m_dwNumLines, where a closed outline repeats its first corner, so
// that corner isn't weighed twice. The line needs at least one segment, since the count is the
// divisor.
D3DXVECTOR2 Centre(const CLineObject& line)
{
    D3DXVECTOR2 sum;
    for (std::uint32_t k = 0; k < line.m_dwNumLines; ++k)
        sum += line.m_pPoints[k];
    return sum / static_cast<float>(line.m_dwNumLines);
}

// +1 when every segment faces away from the polygon's centre, -1 when every one faces it.
int Facing(const CLineObject& line)
{
    const D3DXVECTOR2 centre = Centre(line);
    int nOut = 0;
    for (std::uint32_t i = 0; i < line.m_dwNumLines; ++i)
    {
        // For the last segment i + 1 is m_dwNumLines, so a line must have one more point than it
        // has segments.
        const D3DXVECTOR2 middle = (line.m_pPoints[i] + line.m_pPoints[i + 1]) * 0.5f;
        const D3DXVECTOR2 away = middle - centre;
        const D3DXVECTOR2 front = FrontOf(line, i);
        // Each segment votes by the sign of the dot product, and a zero counts as facing in. Only
        // a unanimous vote reaches plus or minus the segment count: two out and one in sum to 1,
        // not 3, and the result is 0.
        nOut += away.x * front.x + away.y * front.y > 0.0f ? 1 : -1;
    }
    return nOut == static_cast<int>(line.m_dwNumLines)
               ? 1
               : (nOut == -static_cast<int>(line.m_dwNumLines) ? -1 : 0);
}

} // namespace

TEST_F(SampleMap, LoadsItsFiveLinesInFileOrder)
{
    EXPECT_TRUE(m_Context.m_MapFolder.EqualsNoCase(
        (std::string(RE_CONTENT_SOURCE_DIR) + "/Data/Maps/TestMap/").c_str()));
    EXPECT_EQ(LoadMapLines(kSampleMapPath.c_str(), m_Context, m_Lines), 5) << LogText();
    // Stops here on a wrong count, since the loop below indexes five lines.
    ASSERT_EQ(m_Lines.size(), 5u);
    const char* const names[] = {"Object0", "Object1", "Spike0", "Slide0", "Lift"};
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_TRUE(m_Lines[k]->m_Name.EqualsNoCase(names[k])) << k << ": " << m_Lines[k]->m_Name.c_str();
    EXPECT_TRUE(m_ErrorBoxes.empty());
}

TEST_F(SampleMap, EachLineHasItsKindAndFacesTheRightWay)
{
    ASSERT_EQ(LoadMapLines(kSampleMapPath.c_str(), m_Context, m_Lines), 5) << LogText();
    // Object0 is the one line whose front is turned to its centre, so balls collide with it from
    // the inside. Slide0 is the one that neither sticks nor has friction.
    const struct
    {
        const char* pszName;
        int nFacing;
        int bSpiky;
        int bSticky;
        float fSFriction;
    } expected[] = {
        {"Object0", -1, 0, 1, 10.0f}, {"Object1", 1, 0, 1, 10.0f}, {"Spike0", 1, 1, 1, 10.0f},
        {"Slide0", 1, 0, 0, 0.0f},    {"Lift", 1, 0, 1, 10.0f},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.pszName);
        const CLineObject* pLine = Find(e.pszName);
        ASSERT_NE(pLine, nullptr);
        EXPECT_EQ(Facing(*pLine), e.nFacing);
        EXPECT_EQ(pLine->m_bSpiky, e.bSpiky);
        EXPECT_EQ(pLine->m_bSticky, e.bSticky);
        EXPECT_EQ(pLine->m_fSFriction, e.fSFriction);
    }
}

TEST_F(SampleMap, TheSlideRisesAtTwentyDegreesAndFacesUp)
{
    ASSERT_EQ(LoadMapLines(kSampleMapPath.c_str(), m_Context, m_Lines), 5) << LogText();
    const CLineObject* pSlide = Find("Slide0");
    ASSERT_NE(pSlide, nullptr);
    ASSERT_EQ(pSlide->m_dwNumLines, 3u);
    const D3DXVECTOR2 d = pSlide->GetDirection(0);
    // The slide's first segment runs towards -x, so x is negated to measure the slope as a rise.
    // At 20 degrees the direction is about (-0.94, 0.34) and the front about (0.34, 0.94), which
    // is why 0.9 is the bound for its y.
    const double fDegrees = std::atan2(static_cast<double>(d.y), -static_cast<double>(d.x)) * 180.0 / M_PI;
    EXPECT_NEAR(fDegrees, 20.0, 0.01);
    EXPECT_GT(FrontOf(*pSlide, 0).y, 0.9f);
}

TEST_F(SampleMap, TheLiftRidesItsLoopingAnimation)
{
    ASSERT_EQ(LoadMapLines(kSampleMapPath.c_str(), m_Context, m_Lines), 5) << LogText();
    // Relies on the lift being the last line in the file, as the load order test checks.
    CLineObject* pLift = m_Lines.back().get();
    ASSERT_NE(pLift->m_pAnimation, nullptr);
    EXPECT_EQ(pLift->m_bAnimRunning, 1);
    EXPECT_EQ(pLift->m_bLoopAnim, 1);
    const float y0 = pLift->m_pPoints[0].y;
    float fHighest = y0;
    // Eight seconds: up and down twice.
    for (int step = 0; step < 8 * 600; ++step)
    {
        pLift->UpdateAnimation(1.0f / 600.0f, nullptr);
        fHighest = std::max(fHighest, pLift->m_pPoints[0].y);
    }
    EXPECT_NEAR(fHighest - y0, 270.0f, 1.0f);
    EXPECT_NEAR(pLift->m_pPoints[0].y, y0, 1.0f);
    EXPECT_EQ(pLift->m_bAnimRunning, 1);
}

TEST_F(SampleMap, TheSceneTakesEveryLineIntoItsListAndGrid)
{
    CGameScene scene;
    scene.m_pGrid = new GridHolder(-50.0f, -50.0f, 1970.0f, 1130.0f, 200, 120);
    EXPECT_EQ(AddMapLinesToScene(scene, kSampleMapPath.c_str(), m_Context), 5) << LogText();
    ASSERT_EQ(scene.m_LineObjects.GetSize(), 5);
    // The lookup ignores case, and index 4 shows that the scene keeps the file's order.
    EXPECT_EQ(scene.FindLineObjectByName("lift"), scene.m_LineObjects[4]);
    // The floor platform's top edge is registered in the cell above its middle.
    const CLineObject* pFloor = scene.FindLineObjectByName("Object1");
    ASSERT_NE(pFloor, nullptr);
    // The middle of segment 0, raised 4 units to land just off the edge on its front side.
    const D3DXVECTOR2 above = (pFloor->m_pPoints[0] + pFloor->m_pPoints[1]) * 0.5f + D3DXVECTOR2(0.0f, 4.0f);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(scene.m_pGrid->FindCell(above, x, y));
    const GridCell& cell = scene.m_pGrid->GetCell(x, y);
    bool bFound = false;
    // Both the line and the segment index must match, as a cell can hold segments of other lines
    // too.
    for (int k = 0; k < cell.GetSegmentCount(); ++k)
        bFound = bFound || (cell.GetSegment(k).m_pLine == pFloor && cell.GetSegment(k).m_dwIndex == 0);
    EXPECT_TRUE(bFound);
}
