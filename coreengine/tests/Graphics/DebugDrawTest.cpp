// Debug drawing through a recording line object: the shapes' points, batching by width, draw-once
// shapes and the order removal leaves.

#include "coreengine/Graphics/Render/DebugDraw.h"
#include "platform/d3d9/D3D9Results.h"
#include "testkit/graphics/RecordingLine.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

using testkit::RecordingLine;

// The tests read what was drawn from the recording line's journal, not from a device. m_pLine
// stays a plain pointer to the line handed to m_Draw, and the fixture does not release it itself.
class DebugDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pLine = new RecordingLine();
        m_Draw.AttachLine(m_pLine);
    }

    // Lists the ids in index order, so a test can see where a removal has moved the remaining
    // shapes.
    std::vector<DWORD> Ids() const
    {
        std::vector<DWORD> ids;
        for (int i = 0; i < m_Draw.GetShapeCount(); ++i)
            ids.push_back(m_Draw.GetShape(i)->dwId);
        return ids;
    }

    // Compares whole entries, so "Draw 2 FFFFFFFF" does not match a draw with another point count
    // or colour.
    int Count(const std::string& entry) const
    {
        int count = 0;
        for (const std::string& call : m_pLine->journal)
            count += call == entry ? 1 : 0;
        return count;
    }

    // A null pId is allowed for shapes that are not looked up again. The ASSERT leaves just this
    // helper when it fails; the calling test goes on.
    void AddLine(DWORD* pId, float width, BOOL drawOnce = FALSE)
    {
        const float points[] = {0, 0, 10, 10};
        ASSERT_EQ(S_OK, m_Draw.AddPolygon(pId, points, 2, 0xFFFFFFFFu, width, 1.0f, FALSE, drawOnce));
    }

    CDebugDraw m_Draw;
    RecordingLine* m_pLine = nullptr;
};

TEST_F(DebugDrawTest, ACircleOfFourSegmentsStartsAboveTheCentreAndClosesItself)
{
    // Starts at 99 so that the 0 checked below must have been written by AddCircle.
    DWORD id = 99;
    ASSERT_EQ(S_OK, m_Draw.AddCircle(&id, D3DXVECTOR2(0, 0), 1.0f, 4, 0xFF00FF00u, 1.0f, FALSE, FALSE));
    EXPECT_EQ(0u, id);
    const CDebugDraw::LINE_NODE* circle = m_Draw.GetShape(0);
    ASSERT_EQ(5u, circle->dwPointCount);
    // Four segments need five points, the last repeating the first to close the outline. With y
    // growing downwards, (0, -1) lies above the centre and (1, 0) comes next on the right.
    const float expected[5][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // The points are compared with a tolerance, since values from sine and cosine need not hit 0
    // and 1 exactly.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(expected[i][0], circle->pPoints[i].x, 1e-6f) << "point " << i;
        EXPECT_NEAR(expected[i][1], circle->pPoints[i].y, 1e-6f) << "point " << i;
    }
    EXPECT_EQ(E_INVALIDARG, m_Draw.AddCircle(nullptr, D3DXVECTOR2(0, 0), 1.0f, 0, 0, 1.0f, FALSE, FALSE));
}

TEST_F(DebugDrawTest, PolygonPointsAreScaled)
{
    const float points[] = {1, 2, 3, 4};
    ASSERT_EQ(S_OK, m_Draw.AddPolygon(nullptr, points, 2, 0, 1.0f, 2.0f, FALSE, FALSE));
    const CDebugDraw::LINE_NODE* shape = m_Draw.GetShape(0);
    EXPECT_FLOAT_EQ(2.0f, shape->pPoints[0].x);
    EXPECT_FLOAT_EQ(8.0f, shape->pPoints[1].y);
}

TEST_F(DebugDrawTest, PolygonsTheLineCannotDrawAreRefused)
{
    const float points[] = {1, 2, 3, 4};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Fewer than two points make no line, and a width must be above zero. NaN has its own case
    // because every ordered comparison with it is false, so a test like "width <= 0" would let it
    // through.
    for (const auto& [count, width] :
         std::vector<std::pair<DWORD, float>>{{0, 1}, {1, 1}, {2, 0}, {2, -3}, {2, nan}})
        EXPECT_EQ(E_INVALIDARG, m_Draw.AddPolygon(nullptr, points, count, 0, width, 1.0f, FALSE, FALSE))
            << count << " points, width " << width;
    EXPECT_EQ(E_INVALIDARG, m_Draw.AddPolygon(nullptr, nullptr, 2, 0, 1.0f, 1.0f, FALSE, FALSE));
    EXPECT_EQ(0, m_Draw.GetShapeCount());
}

TEST_F(DebugDrawTest, ThickRectanglesLengthenTheirVerticalEdgesToCloseTheCorners)
{
    // Width 2 gives the plain closed outline of five points. Width 6 gives eight: the vertical
    // edges grow by half the width at both ends, from 20 - 3 = 17 to 40 + 3 = 43, so that the
    // corners are filled.
    ASSERT_EQ(S_OK, m_Draw.AddRectangle(nullptr, 10, 20, 30, 40, 0, 2.0f, 1.0f, FALSE, FALSE));
    ASSERT_EQ(S_OK, m_Draw.AddRectangle(nullptr, 10, 20, 30, 40, 0, 6.0f, 1.0f, FALSE, FALSE));
    const CDebugDraw::LINE_NODE* thin = m_Draw.GetShape(0);
    ASSERT_EQ(5u, thin->dwPointCount);
    EXPECT_FLOAT_EQ(40.0f, thin->pPoints[1].y);
    const CDebugDraw::LINE_NODE* thick = m_Draw.GetShape(1);
    ASSERT_EQ(8u, thick->dwPointCount);
    const float expected[8][2] = {{10, 17}, {10, 43}, {10, 39.5f}, {30, 39.5f},
                                  {30, 43}, {30, 17}, {30, 20},    {10, 20}};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i][0], thick->pPoints[i].x) << "point " << i;
        EXPECT_FLOAT_EQ(expected[i][1], thick->pPoints[i].y) << "point " << i;
    }
}

TEST_F(DebugDrawTest, NeighboursOfOneWidthShareABatch)
{
    // The first and third shapes share a width but are not neighbours. They stay in separate
    // batches, which keeps the drawing order.
    AddLine(nullptr, 1.0f);
    AddLine(nullptr, 3.0f);
    AddLine(nullptr, 1.0f);
    ASSERT_EQ(S_OK, m_Draw.Render());
    EXPECT_EQ(3, Count("Begin"));
    EXPECT_EQ(3, Count("End"));
    EXPECT_EQ((std::vector<std::string>{"Width 1", "Antialias 0", "Begin", "Draw 2 FFFFFFFF", "End",
                                        "Width 3", "Antialias 0", "Begin", "Draw 2 FFFFFFFF", "End",
                                        "Width 1", "Antialias 0", "Begin", "Draw 2 FFFFFFFF", "End"}),
              m_pLine->journal);

    // Both the journal and the shapes are emptied, so the counts below belong to the second frame
    // alone.
    m_pLine->journal.clear();
    m_Draw.Clear();
    AddLine(nullptr, 1.0f);
    AddLine(nullptr, 1.0f);
    m_Draw.Render();
    EXPECT_EQ(1, Count("Begin"));
    EXPECT_EQ(2, Count("Draw 2 FFFFFFFF"));
}

TEST_F(DebugDrawTest, ADrawOnceShapeIsDrawnOnceAndTheOthersStay)
{
    DWORD once = 0;
    DWORD kept = 0;
    AddLine(&once, 1.0f, TRUE);
    AddLine(&kept, 2.0f);
    ASSERT_EQ(S_OK, m_Draw.Render());
    // Two draws in the first frame and one more in the second make the 3 expected below.
    EXPECT_EQ(2u, m_pLine->draws.size());
    EXPECT_EQ(nullptr, m_Draw.FindShape(once));
    EXPECT_NE(nullptr, m_Draw.FindShape(kept));
    m_Draw.Render();
    EXPECT_EQ(3u, m_pLine->draws.size());
}

TEST_F(DebugDrawTest, RemovingTheFirstOfThreeMovesTheLastIntoItsPlace)
{
    DWORD ids[3] = {};
    for (DWORD& id : ids)
        AddLine(&id, 1.0f);
    EXPECT_EQ((std::vector<DWORD>{0, 1, 2}), Ids());
    // The last shape fills the gap, so {0, 1, 2} becomes {2, 1}. Ids stay with their shapes while
    // indexes change, and removing the unknown id 77 changes nothing.
    m_Draw.Remove(ids[0]);
    EXPECT_EQ((std::vector<DWORD>{2, 1}), Ids());
    m_Draw.Remove(77);
    EXPECT_EQ(2, m_Draw.GetShapeCount());
}

TEST_F(DebugDrawTest, MovingAndRepointingAShapeChangesItsColourToo)
{
    DWORD id = 0;
    AddLine(&id, 1.0f);
    CDebugDraw::LINE_NODE* shape = m_Draw.FindShape(id);
    // The offset is added to the current points: (10, 10) + (5, -5) gives (15, 5).
    m_Draw.MovePolygon(shape, D3DXVECTOR2(5, -5), 0xFF123456u);
    EXPECT_FLOAT_EQ(15.0f, shape->pPoints[1].x);
    EXPECT_FLOAT_EQ(5.0f, shape->pPoints[1].y);
    EXPECT_EQ(0xFF123456u, shape->Color);
    const float points[] = {7, 8, 9, 10};
    // No count is passed, so the array must hold as many points as the shape already has, here
    // two.
    m_Draw.SetPolygonPoints(shape, points, 0xFF654321u);
    EXPECT_FLOAT_EQ(10.0f, shape->pPoints[1].y);
    EXPECT_EQ(0xFF654321u, shape->Color);
}

TEST_F(DebugDrawTest, AFailedDrawClosesItsBatchSoTheNextFrameCanDraw)
{
    AddLine(nullptr, 1.0f);
    m_pLine->failDraws = true;
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Draw.Render());
    // The failed draw must still be followed by End, or the batch would stay open into the next
    // Render.
    EXPECT_EQ(Count("Begin"), Count("End"));
}

TEST(DebugDrawWithoutLineTest, RenderBeforeCreateIsRefused)
{
    CDebugDraw draw;
    EXPECT_EQ(E_INVALIDARG, draw.Render());
}

} // namespace
