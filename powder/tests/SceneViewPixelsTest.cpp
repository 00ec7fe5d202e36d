// The pointer's pixel and the level's point under it: through the camera's projection once the
// camera has framed the level (the pointer lands on what is drawn under it), over the play area
// before that.

#include "powder/Scene/SceneViewPixels.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/tests/SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kWidth = 1280.0f;
constexpr float kHeight = 720.0f;

class SceneViewPixels : public SceneTest
{
protected:
    // A camera at the eye looking at the point, as the floating camera frames the level.
    void LookFrom(const D3DXVECTOR3& vEye, const D3DXVECTOR3& vAt)
    {
        D3DXMATRIX view;
        D3DXMATRIX projection;
        const D3DXVECTOR3 vUp(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtRH(&view, &vEye, &vAt, &vUp);
        D3DXMatrixPerspectiveFovRH(&projection, 0.785398f, kWidth / kHeight, 1.0f, 10000.0f);
        D3DXMatrixIdentity(&scene->m_matWorld);
        scene->m_matViewProj = scene->m_matWorld * view * projection;
    }
    // Where the drawn frame shows the level's point, in pixels (the divide by w of the pipeline).
    D3DXVECTOR2 DrawnAt(float x, float y) const
    {
        const D3DXVECTOR4 v(x, y, 0.0f, 1.0f);
        D3DXVECTOR4 p;
        D3DXVec4Transform(&p, &v, &scene->m_matViewProj);
        return D3DXVECTOR2((p.x / p.w + 1.0f) * 0.5f * kWidth, (1.0f - p.y / p.w) * 0.5f * kHeight);
    }
};

TEST_F(SceneViewPixels, WithoutACameraThePlayAreaFillsThePicture)
{
    const D3DXVECTOR2 vCorner = WorldPointOfPixel(*scene, 0.0f, 0.0f, kWidth, kHeight);
    EXPECT_FLOAT_EQ(scene->m_fLeft, vCorner.x);
    EXPECT_FLOAT_EQ(scene->m_fTop, vCorner.y);
    int nX = 0;
    int nY = 0;
    PixelOfWorldPoint(*scene, scene->m_fRight, scene->m_fBottom, kWidth, kHeight, nX, nY);
    EXPECT_EQ(1280, nX);
    EXPECT_EQ(720, nY);
}

TEST_F(SceneViewPixels, TheLevelsPointUnderAPixelIsTheOneTheCameraDrawsThere)
{
    const struct
    {
        const char* pszName;
        D3DXVECTOR3 vEye;
        D3DXVECTOR3 vAt;
    } cameras[] = {
        {"straight over the middle", {512.0f, 288.0f, 700.0f}, {512.0f, 288.0f, 0.0f}},
        {"close in on a corner", {200.0f, 120.0f, 250.0f}, {200.0f, 120.0f, 0.0f}},
        {"from low and to the left", {300.0f, 100.0f, 600.0f}, {512.0f, 288.0f, 0.0f}},
    };
    const D3DXVECTOR2 pixels[] = {{640.0f, 360.0f}, {0.0f, 0.0f}, {1279.0f, 719.0f}, {100.0f, 650.0f}};
    for (const auto& camera : cameras)
    {
        SCOPED_TRACE(camera.pszName);
        LookFrom(camera.vEye, camera.vAt);
        for (const D3DXVECTOR2& vPixel : pixels)
        {
            const D3DXVECTOR2 vPoint = WorldPointOfPixel(*scene, vPixel.x, vPixel.y, kWidth, kHeight);
            const D3DXVECTOR2 vDrawn = DrawnAt(vPoint.x, vPoint.y);
            EXPECT_NEAR(vPixel.x, vDrawn.x, 0.01f);
            EXPECT_NEAR(vPixel.y, vDrawn.y, 0.01f);
            int nX = 0;
            int nY = 0;
            PixelOfWorldPoint(*scene, vPoint.x, vPoint.y, kWidth, kHeight, nX, nY);
            EXPECT_EQ(static_cast<int>(std::lround(vPixel.x)), nX);
            EXPECT_EQ(static_cast<int>(std::lround(vPixel.y)), nY);
        }
        const D3DXVECTOR2 vMiddle = WorldPointOfPixel(*scene, 640.0f, 360.0f, kWidth, kHeight);
        EXPECT_NEAR(camera.vAt.x, vMiddle.x, 0.01f) << "the picture's middle shows the point looked at";
        EXPECT_NEAR(camera.vAt.y, vMiddle.y, 0.01f);
    }
}

} // namespace
