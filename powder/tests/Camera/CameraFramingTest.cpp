// Framing: the level bounds the overview centres on, the look-at correction against uncovered screen
// margins, and picks: screen pixels cast back into the level.
#include "platform/d3dx9/D3DXMathConstants.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Effects/ScreenRay.h"
#include "powder/Physics/LineObject.h"
#include "powder/tests/Camera/CameraFixture.h"

#include <cmath>
#include <vector>

namespace
{

using CameraFramingTest = CameraTest;

CLineObject* AddLine(CGameScene& scene, const std::vector<D3DXVECTOR2>& points)
{
    auto* pLine = new CLineObject();
    pLine->SetPoints(points.data(), static_cast<std::uint32_t>(points.size()), 1.0f);
    scene.m_LineObjects.Add(pLine);
    return pLine;
}

TEST_F(CameraFramingTest, AFirstLineOfFourPointsIsTheFrameAndStaysOutOfTheBounds)
{
    for (int nPoints : {4, 5})
    {
        SCOPED_TRACE(nPoints);
        TearDown();
        SetUp();
        // A frame far around the level, then the level's own line.
        std::vector<D3DXVECTOR2> frame = {
            {-5000.0f, -5000.0f}, {5000.0f, -5000.0f}, {5000.0f, 5000.0f}, {-5000.0f, 5000.0f}};
        if (nPoints == 5)
            frame.push_back(frame.front());
        AddLine(Scene(), frame);
        AddLine(Scene(), {{100.0f, 200.0f}, {1500.0f, 300.0f}, {800.0f, 900.0f}});
        Camera().ComputeLevelBounds();
        ASSERT_TRUE(Camera().AreBoundsValid());
        const D3DXVECTOR3 c = Camera().GetBoundsCentre();
        if (nPoints == 4)
        {
            EXPECT_FLOAT_EQ(800.0f, c.x);
            EXPECT_FLOAT_EQ(550.0f, c.y);
        }
        else
        {
            EXPECT_FLOAT_EQ(0.0f, c.x);
            EXPECT_FLOAT_EQ(0.0f, c.y);
        }
        // Computed once: lines added later do not move it.
        AddLine(Scene(), {{9000.0f, 9000.0f}, {9100.0f, 9000.0f}});
        Camera().ComputeLevelBounds();
        EXPECT_EQ(c, Camera().GetBoundsCentre());
    }
}

TEST_F(CameraFramingTest, ACoveringLayerLeavesTheLookAtAloneAnUncoveredMarginPullsItIn)
{
    Frames(1);
    const struct
    {
        const char* what;
        D3DXVECTOR3 vPoint;
        float fHeight;
        bool bCovered;
    } cases[] = {
        {"close over the middle", {960.0f, 540.0f, 0.0f}, 500.0f, true},
        {"close by the right edge", {1700.0f, 540.0f, 0.0f}, 500.0f, false},
        {"high and off centre", {1300.0f, 700.0f, 0.0f}, 3000.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera().AimAtPointAtDistance(c.vPoint, 0.0f, c.fHeight);
        Camera().ConstrainLookAtTarget();
        const D3DXVECTOR3 vTarget = Camera().GetLookAtTarget();
        const D3DXVECTOR3 vConstrained = Camera().GetConstrainedLookAt();
        if (c.bCovered)
        {
            EXPECT_EQ(vTarget, vConstrained);
            continue;
        }
        // Towards the layer's middle.
        EXPECT_LT(vConstrained.x, vTarget.x);
        if (c.vPoint.y > 540.0f)
        {
            EXPECT_LT(vConstrained.y, vTarget.y);
        }
        EXPECT_EQ(vTarget.z, vConstrained.z);
    }
}

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// An eye on the level (a bad default height) or below it neither divides by its height nor builds a
// view of nothing: the look-at stays a number.
TEST_F(CameraFramingTest, AnEyeOnOrBelowTheLevelLeavesTheLookAtFinite)
{
    Frames(1);
    for (float fHeight : {0.0f, -300.0f, 1e-30f})
    {
        SCOPED_TRACE(fHeight);
        Camera().AimAtPointAtDistance(D3DXVECTOR3(700.0f, 400.0f, 0.0f), 0.0f, fHeight);
        Camera().ConstrainLookAtTarget();
        EXPECT_TRUE(IsFinite(Camera().GetConstrainedLookAt()));
    }
    Frames(5);
    EXPECT_TRUE(IsFinite(Camera().GetEyePosition()));
    EXPECT_TRUE(IsFinite(Camera().GetLookAt()));
}

// A default point off the main layer gives no height at which the layer fills the view; the camera
// keeps a height above the level rather than one on or behind it.
TEST_F(CameraFramingTest, TheFitNeverPutsTheEyeOnOrBehindTheLevel)
{
    for (float fOffset : {0.0f, 5000.0f})
    {
        SCOPED_TRACE(fOffset);
        TearDown();
        SetUp();
        Camera().PutDefaultPosition(D3DXVECTOR3(fOffset, 0.0f, 0.0f));
        Frames(1);
        Camera().FitToMainLayer();
        EXPECT_GT(Camera().GetFitDistance(), 0.0f);
        EXPECT_GT(Camera().GetEyePosition().z, 0.0f);
    }
}

// The level point under a screen corner, found through the inverse of view x projection (a way of
// its own, not the ray of ScreenPointToRay).
D3DXVECTOR3 PointUnderNdc(const D3DXMATRIX& viewProjection, float x, float y)
{
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &viewProjection);
    D3DXVECTOR3 vNear;
    D3DXVECTOR3 vFar;
    const D3DXVECTOR3 a(x, y, 0.0f);
    const D3DXVECTOR3 b(x, y, 1.0f);
    D3DXVec3TransformCoord(&vNear, &a, &inverse);
    D3DXVec3TransformCoord(&vFar, &b, &inverse);
    const float t = vNear.z / (vNear.z - vFar.z);
    return vNear + (vFar - vNear) * t;
}

TEST(ScreenPointToRayTest, PixelsOfLevelPointsCastBackOntoThosePoints)
{
    const struct
    {
        const char* what;
        D3DXVECTOR3 vEye;
        D3DXVECTOR3 vLookAt;
        D3DXVECTOR3 vUp;
        float fFovDegrees;
        float fWidth;
        float fHeight;
    } cases[] = {
        {"straight down on the middle",
         {960.0f, 540.0f, 1000.0f},
         {960.0f, 540.0f, 0.0f},
         {0.0f, 1.0f, 0.0f},
         45.0f,
         1280.0f,
         720.0f},
        {"tilted and off centre",
         {300.0f, -200.0f, 700.0f},
         {700.0f, 400.0f, 0.0f},
         {0.1f, 1.0f, 0.0f},
         28.0f,
         1280.0f,
         720.0f},
        {"16:10 letterbox",
         {1200.0f, 800.0f, 1350.0f},
         {1100.0f, 700.0f, 0.0f},
         {-0.04f, 1.0f, 0.0f},
         45.0f,
         1280.0f,
         800.0f},
    };
    const float fCorner = 0.9f;
    const float ndc[][2] = {{0.0f, 0.0f},       {-fCorner, -fCorner}, {fCorner, -fCorner},
                            {fCorner, fCorner}, {-fCorner, fCorner},  {0.3f, -0.6f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        D3DXMATRIX view;
        D3DXMATRIX projection;
        D3DXMatrixLookAtRH(&view, &c.vEye, &c.vLookAt, &c.vUp);
        D3DXMatrixPerspectiveFovRH(&projection, c.fFovDegrees * D3DX_PI / 180.0f, c.fWidth / c.fHeight, 1.0f,
                                   10000.0f);
        const D3DXMATRIX viewProjection = view * projection;
        for (const auto& n : ndc)
        {
            const D3DXVECTOR3 vPoint = PointUnderNdc(viewProjection, n[0], n[1]);
            D3DXVECTOR2 vPixel;
            ASSERT_TRUE(ProjectToScreen(viewProjection, vPoint, c.fWidth, c.fHeight, vPixel));
            D3DXVECTOR3 vOrigin;
            D3DXVECTOR3 vDirection;
            ScreenPointToRay(view, projection, vPixel.x, vPixel.y, c.fWidth, c.fHeight, vOrigin, vDirection);
            D3DXVECTOR3 vHit;
            ASSERT_TRUE(IntersectLevelPlane(vOrigin, vDirection, vHit));
            EXPECT_NEAR(vPoint.x, vHit.x, 1e-3f) << n[0] << ", " << n[1];
            EXPECT_NEAR(vPoint.y, vHit.y, 1e-3f) << n[0] << ", " << n[1];
            EXPECT_NEAR(c.vEye.x, vOrigin.x, 1e-3f);

            // Adding the inverse's third row instead of subtracting it turns the ray backwards: it
            // meets the plane mirrored through the eye.
            if (n[0] != 0.0f)
            {
                D3DXMATRIX inverse;
                D3DXMatrixInverse(&inverse, nullptr, &view);
                const D3DXVECTOR3 vBack(inverse._31, inverse._32, inverse._33);
                D3DXVECTOR3 vMirror;
                ASSERT_TRUE(IntersectLevelPlane(vOrigin, vDirection + vBack * 2.0f, vMirror));
                const D3DXVECTOR3 vMiss = vMirror - vPoint;
                EXPECT_GT(D3DXVec3Length(&vMiss), 1.0f);
            }
        }
    }
}

} // namespace
