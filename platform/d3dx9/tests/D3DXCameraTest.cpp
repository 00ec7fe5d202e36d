#include "platform/d3dx9/tests/D3DXExpect.h"

using d3dx_test::Near;
using d3dx_test::Rows;
using d3dx_test::TransformPoint;

namespace
{
struct LookAtCase
{
    const char* name;
    bool rightHanded;
    D3DXVECTOR3 eye, at, up;
    D3DXMATRIX expected;
};

const LookAtCase kLookAtCases[] = {
    {"RH down -z",
     true,
     {0, 0, 10},
     {0, 0, 0},
     {0, 1, 0},
     Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1})},
    {"RH offset eye",
     true,
     {1, 2, 3},
     {1, 2, 0},
     {0, 1, 0},
     Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1})},
    {"RH from +x",
     true,
     {10, 0, 0},
     {0, 0, 0},
     {0, 1, 0},
     Rows({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -10, 1})},
    {"LH down -z",
     false,
     {0, 0, 10},
     {0, 0, 0},
     {0, 1, 0},
     Rows({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 10, 1})},
    {"LH from +x",
     false,
     {10, 0, 0},
     {0, 0, 0},
     {0, 1, 0},
     Rows({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 10, 1})},
    // An up vector that is not perpendicular to the view direction is straightened.
    {"RH tilted up",
     true,
     {0, 0, 10},
     {0, 0, 0},
     {0, 2, 2},
     Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1})},
};

TEST(LookAt, MatchesHandComputedViewMatrices)
{
    for (const LookAtCase& c : kLookAtCases)
    {
        SCOPED_TRACE(c.name);
        D3DXMATRIX view;
        D3DXMATRIX* result = c.rightHanded ? D3DXMatrixLookAtRH(&view, &c.eye, &c.at, &c.up)
                                           : D3DXMatrixLookAtLH(&view, &c.eye, &c.at, &c.up);
        EXPECT_EQ(result, &view);
        EXPECT_TRUE(Near(view, c.expected));
        // The eye goes to the origin, and the target lies on -z (RH) or +z (LH) at its distance.
        EXPECT_TRUE(Near(TransformPoint(c.eye, view), D3DXVECTOR3(0, 0, 0)));
        const D3DXVECTOR3 offset = c.at - c.eye;
        const float distance = D3DXVec3Length(&offset);
        EXPECT_TRUE(
            Near(TransformPoint(c.at, view), D3DXVECTOR3(0, 0, c.rightHanded ? -distance : distance)));
    }
}

TEST(LookAt, RightHandedViewShowsWorldXToTheRight)
{
    // Camera above the xy plane looking down, y up on screen, as the level camera is set up.
    const D3DXVECTOR3 eye(100.0f, 50.0f, 1000.0f), at(100.0f, 50.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    EXPECT_TRUE(
        Near(TransformPoint(D3DXVECTOR3(110.0f, 70.0f, 0.0f), view), D3DXVECTOR3(10.0f, 20.0f, -1000.0f)));
}

TEST(LookAt, EyeOnTargetGivesFiniteMatrix)
{
    const D3DXVECTOR3 eye(1.0f, 2.0f, 3.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtRH(&view, &eye, &eye, &up);
    for (float value : view.m[0])
        EXPECT_TRUE(std::isfinite(value));
}

TEST(Perspective, FovMatricesMatchHandComputedValues)
{
    // fovY 90 degrees: y scale cot(45) = 1; aspect 2: x scale 0.5; near 1, far 11.
    D3DXMATRIX rh, lh;
    EXPECT_EQ(D3DXMatrixPerspectiveFovRH(&rh, D3DX_PI / 2.0f, 2.0f, 1.0f, 11.0f), &rh);
    EXPECT_EQ(D3DXMatrixPerspectiveFovLH(&lh, D3DX_PI / 2.0f, 2.0f, 1.0f, 11.0f), &lh);
    EXPECT_TRUE(Near(rh, Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.1f, -1, 0, 0, -1.1f, 0})));
    EXPECT_TRUE(Near(lh, Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0})));
}

TEST(Perspective, NearPlaneMapsToDepthZeroAndFarPlaneToOne)
{
    struct Case
    {
        const char* name;
        D3DXMATRIX projection;
        float forward; // sign of view-space z in front of the camera
    };
    D3DXMATRIX fovRH, fovLH, rh, lh, offRH, offLH;
    D3DXMatrixPerspectiveFovRH(&fovRH, 0.9f, 16.0f / 9.0f, 1.0f, 10000.0f);
    D3DXMatrixPerspectiveFovLH(&fovLH, 0.9f, 16.0f / 9.0f, 1.0f, 10000.0f);
    D3DXMatrixPerspectiveRH(&rh, 2.0f, 4.0f, 1.0f, 11.0f);
    D3DXMatrixPerspectiveLH(&lh, 2.0f, 4.0f, 1.0f, 11.0f);
    D3DXMatrixPerspectiveOffCenterRH(&offRH, -1.0f, 3.0f, -2.0f, 2.0f, 1.0f, 11.0f);
    D3DXMatrixPerspectiveOffCenterLH(&offLH, -1.0f, 3.0f, -2.0f, 2.0f, 1.0f, 11.0f);
    const Case cases[] = {
        {"fov RH", fovRH, -1.0f}, {"fov LH", fovLH, 1.0f},         {"RH", rh, -1.0f},
        {"LH", lh, 1.0f},         {"off-centre RH", offRH, -1.0f}, {"off-centre LH", offLH, 1.0f}};
    const float farDistance[] = {10000.0f, 10000.0f, 11.0f, 11.0f, 11.0f, 11.0f};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const float f = cases[i].forward;
        EXPECT_NEAR(TransformPoint(D3DXVECTOR3(0.0f, 0.0f, f), cases[i].projection).z, 0.0f, 1e-6f);
        EXPECT_NEAR(TransformPoint(D3DXVECTOR3(0.0f, 0.0f, f * farDistance[i]), cases[i].projection).z, 1.0f,
                    1e-5f);
    }
    // A view volume 2 wide and 4 high at the near plane: its corner lands on the clip-space corner.
    EXPECT_TRUE(Near(TransformPoint(D3DXVECTOR3(1.0f, 2.0f, -1.0f), rh), D3DXVECTOR3(1.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(Near(TransformPoint(D3DXVECTOR3(-1.0f, -2.0f, 1.0f), lh), D3DXVECTOR3(-1.0f, -1.0f, 0.0f)));
    // Off-centre: x from -1 to 3 and y from -2 to 2 at the near plane fill the clip square.
    EXPECT_TRUE(Near(TransformPoint(D3DXVECTOR3(3.0f, 2.0f, -1.0f), offRH), D3DXVECTOR3(1.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(
        Near(TransformPoint(D3DXVECTOR3(-1.0f, -2.0f, 1.0f), offLH), D3DXVECTOR3(-1.0f, -1.0f, 0.0f)));
}

TEST(Orthographic, ViewportPixelsMapToClipSpace)
{
    // Left 0, right 800, bottom 600, top 0: pixel rows grow downwards, as the text and line code use it.
    D3DXMATRIX ortho;
    EXPECT_EQ(D3DXMatrixOrthoOffCenterLH(&ortho, 0.0f, 800.0f, 600.0f, 0.0f, 0.0f, 1.0f), &ortho);
    EXPECT_TRUE(Near(ortho, Rows({0.0025f, 0, 0, 0, 0, -1.0f / 300.0f, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1})));
    EXPECT_TRUE(Near(TransformPoint(D3DXVECTOR3(0.0f, 0.0f, 0.0f), ortho), D3DXVECTOR3(-1.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(
        Near(TransformPoint(D3DXVECTOR3(800.0f, 600.0f, 1.0f), ortho), D3DXVECTOR3(1.0f, -1.0f, 1.0f)));
    EXPECT_TRUE(
        Near(TransformPoint(D3DXVECTOR3(400.0f, 150.0f, 0.5f), ortho), D3DXVECTOR3(0.0f, 0.5f, 0.5f)));
}

TEST(Orthographic, CentredAndRightHandedVariants)
{
    D3DXMATRIX lh, rh, offRH;
    D3DXMatrixOrthoLH(&lh, 4.0f, 2.0f, 1.0f, 3.0f);
    D3DXMatrixOrthoRH(&rh, 4.0f, 2.0f, 1.0f, 3.0f);
    D3DXMatrixOrthoOffCenterRH(&offRH, 0.0f, 4.0f, 0.0f, 2.0f, 1.0f, 3.0f);
    EXPECT_TRUE(Near(lh, Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, -0.5f, 1})));
    EXPECT_TRUE(Near(rh, Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.5f, 0, 0, 0, -0.5f, 1})));
    EXPECT_TRUE(Near(offRH, Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.5f, 0, -1, -1, -0.5f, 1})));
    EXPECT_TRUE(Near(TransformPoint(D3DXVECTOR3(2.0f, 1.0f, -3.0f), rh), D3DXVECTOR3(1.0f, 1.0f, 1.0f)));
}

TEST(CameraPipeline, ScreenPointBackToWorldRayThroughInverseView)
{
    // Project a world point with view x projection, then rebuild the ray from the pixel through the
    // inverse view: the point lies on it.
    const D3DXVECTOR3 eye(30.0f, -20.0f, 900.0f), at(10.0f, 5.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view, projection, inverseView;
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovRH(&projection, D3DX_PI / 4.0f, 1.6f, 1.0f, 10000.0f);
    ASSERT_NE(D3DXMatrixInverse(&inverseView, nullptr, &view), nullptr);
    const D3DXVECTOR3 world(-40.0f, 60.0f, 0.0f);
    const D3DXVECTOR3 clip = TransformPoint(world, view * projection);
    const float vx = clip.x / projection._11, vy = clip.y / projection._22;
    const D3DXVECTOR3 direction(vx * inverseView._11 - inverseView._31,
                                vx * inverseView._12 - inverseView._32,
                                vx * inverseView._13 - inverseView._33);
    const D3DXVECTOR3 origin(inverseView._41, inverseView._42, inverseView._43);
    EXPECT_TRUE(Near(origin, eye, 1e-3f));
    const D3DXVECTOR3 rayDirection =
        direction + D3DXVECTOR3(inverseView._21, inverseView._22, inverseView._23) * vy;
    const float t = -origin.z / rayDirection.z;
    EXPECT_TRUE(Near(origin + rayDirection * t, world, 1e-2f));
}
} // namespace
