#include "powder/tests/FaceFixture.h"

#include "powder/Physics/BasicBall.h"

#include <algorithm>

namespace
{
// Every triangle twice: each ball then has at least as many elements as springs (all inner).
TLatticeMesh Doubled(TLatticeMesh mesh)
{
    const std::size_t n = mesh.triangles.size();
    for (std::size_t i = 0; i < n; ++i)
        mesh.triangles.push_back(mesh.triangles[i]);
    return mesh;
}

// The same triangles wound the other way: the outline's normal points inwards.
TLatticeMesh Reversed(TLatticeMesh mesh)
{
    for (std::array<int, 3>& t : mesh.triangles)
        std::swap(t[1], t[2]);
    return mesh;
}
} // namespace

TEST_F(FaceTest, DiscsAndCapsulesGetAFaceOnAnOutlineBallLookingOutwards)
{
    const struct
    {
        const char* pszBody;
        TLatticeMesh mesh;
    } cases[] = {
        {"disc", DiscMesh(D3DXVECTOR2(300.0f, 300.0f), 45.0f)},
        {"capsule", CapsuleMesh(D3DXVECTOR2(600.0f, 300.0f), 40.0f, 35.0f)},
    };
    for (const auto& c : cases)
    {
        CPowderGroup* pGroup = AddMesh(*world, c.mesh, JELLY_DROBBLE);
        pGroup->UpdateCenterAndVelocity();
        CJellyFace* pFace = FitFace(pGroup);
        ASSERT_NE(nullptr, pFace) << c.pszBody;
        EXPECT_EQ(pFace, pGroup->m_pFace);
        ASSERT_GE(pFace->GetFittedBall(), 0);
        const CBasicBall& top = *pGroup->m_Balls[pFace->GetFittedBall()];
        EXPECT_LT(top.m_Elements.GetSize(), top.m_Springs.GetSize()) << c.pszBody << ": an outline ball";
        const COrientedBoundingBox2D& box = pFace->GetFaceBox();
        EXPECT_GT(Dot2(box.m_vAxisY, top.m_vPos - pGroup->m_vCentre), 0.0f)
            << c.pszBody << ": axis Y outwards";
        EXPECT_FLOAT_EQ(50.0f, box.m_fWidth);
        EXPECT_NEAR(Dot2(top.m_vPos - box.m_vCenter, box.m_vAxisY), 25.0f, 1e-3f)
            << "outer edge through the ball";
        EXPECT_GT(pFace->GetFitScore(), 1000.0f);
        EXPECT_EQ(pFace->m_pEyes->m_vCenter, pFace->m_vCenter) << "the face mirrors its eyes";
        // A step on the unmoved body keeps the pictures' tops out of the body: they are drawn along
        // axis Y, and a clip-on that turned it inwards showed the face upside down.
        for (CJellyClipOn* pClipOn : {pFace->m_pEyes, pFace->GetMouth()})
        {
            pClipOn->UpdatePlacement(nullptr);
            EXPECT_NEAR(box.m_vAxisY.x, pClipOn->m_vAxisY.x, 1e-4f) << c.pszBody;
            EXPECT_NEAR(box.m_vAxisY.y, pClipOn->m_vAxisY.y, 1e-4f) << c.pszBody;
        }
    }
}

TEST_F(FaceTest, BodiesWithoutAGoodOutlineGetNoFace)
{
    const struct
    {
        const char* pszBody;
        TLatticeMesh mesh;
    } cases[] = {
        {"every ball inner", Doubled(DiscMesh(D3DXVECTOR2(300.0f, 300.0f), 40.0f))},
        {"outline facing inwards", Reversed(DiscMesh(D3DXVECTOR2(600.0f, 300.0f), 40.0f))},
        {"outline shorter than half a turn of the face", DiscMesh(D3DXVECTOR2(900.0f, 300.0f), 9.0f)},
    };
    for (const auto& c : cases)
    {
        CPowderGroup* pGroup = AddMesh(*world, c.mesh, JELLY_DROBBLE);
        pGroup->UpdateCenterAndVelocity();
        const int nFreeBefore = kFacePoolSize - manager.m_FacePool.GetUsedCount();
        EXPECT_EQ(nullptr, FitFace(pGroup)) << c.pszBody;
        EXPECT_EQ(nullptr, pGroup->m_pFace) << c.pszBody;
        EXPECT_EQ(nFreeBefore, kFacePoolSize - manager.m_FacePool.GetUsedCount()) << "the face went back";
    }
}

TEST_F(FaceTest, OfEqualScoresTheEarlierBallWins)
{
    // Two copies of one disc in one group, far apart: their balls score alike, the first copy wins.
    TLatticeMesh mesh = DiscMesh(D3DXVECTOR2(300.0f, 300.0f), 45.0f);
    const std::size_t nPoints = mesh.points.size();
    const std::size_t nTriangles = mesh.triangles.size();
    for (std::size_t i = 0; i < nPoints; ++i)
        mesh.points.push_back(mesh.points[i] + D3DXVECTOR2(0.0f, 0.0f));
    for (std::size_t i = 0; i < nTriangles; ++i)
    {
        std::array<int, 3> t = mesh.triangles[i];
        for (int& k : t)
            k += static_cast<int>(nPoints);
        mesh.triangles.push_back(t);
    }
    CPowderGroup* pGroup = AddMesh(*world, mesh, JELLY_DROBBLE);
    pGroup->UpdateCenterAndVelocity();
    CJellyFace* pFace = FitFace(pGroup);
    ASSERT_NE(nullptr, pFace);
    EXPECT_LT(pFace->GetFittedBall(), static_cast<int>(nPoints));
}
