// Shakes: random Hermite wobbles that the camera sums every frame and feeds to its springs as kicks.
#include "powder/tests/Camera/CameraFixture.h"

namespace
{

using CameraShakeTest = CameraTest;

TEST_F(CameraShakeTest, AShakeWithoutInnerKeysHasTwoZeroKeysAndNeverMoves)
{
    CamShake shake(10.0f, 1.0f, 0, 1);
    ASSERT_EQ(2, shake.m_KeyOffsets.GetSize());
    EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, 0.0f), shake.m_KeyOffsets[0]);
    EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, 0.0f), shake.m_KeyOffsets[1]);
    // Its one gap is half the length, drawn between 0.4 and 1.2 of that.
    EXPECT_GE(shake.m_fDuration, 0.2f);
    EXPECT_LE(shake.m_fDuration, 0.6f);
    while (!shake.IsFinished())
    {
        shake.Update(kFrame);
        EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, 0.0f), shake.m_vOffset);
    }
}

TEST_F(CameraShakeTest, ShakesOfOneFrameAddUpAndOnlyLookAtShakesMoveTheLookAt)
{
    Camera().AddShake(8.0f, 1.0f, 3, 1);
    Camera().AddShake(5.0f, 1.0f, 3, 0);
    // The same two shakes, stepped on their own.
    CamShake a = Camera().Shakes()[0];
    CamShake b = Camera().Shakes()[1];
    bool bEyeMoved = false;
    for (int i = 0; i < 30; ++i)
    {
        D3DXVECTOR3 vLookAt(0.0f, 0.0f, 0.0f);
        D3DXVECTOR3 vEye(0.0f, 0.0f, 0.0f);
        Camera().SumShakeOffsets(vLookAt, vEye);
        a.Update(kFrame);
        b.Update(kFrame);
        EXPECT_EQ(a.m_vOffset + b.m_vOffset, vEye) << "frame " << i;
        EXPECT_EQ(a.m_vOffset, vLookAt) << "frame " << i;
        bEyeMoved = bEyeMoved || vEye != D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
    EXPECT_TRUE(bEyeMoved);
}

TEST_F(CameraShakeTest, ShakesThatFinishInOneFrameAllGo)
{
    Camera().AddShake(1.0f, 0.001f, 3, 1);
    Camera().AddShake(1.0f, 0.001f, 3, 1);
    Camera().AddShake(1.0f, 0.001f, 3, 1);
    Camera().AddShake(1.0f, 5.0f, 3, 1);
    D3DXVECTOR3 vLookAt(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 vEye(0.0f, 0.0f, 0.0f);
    Camera().SumShakeOffsets(vLookAt, vEye);
    // Each removal moves the last shake into the free place, which is examined again.
    ASSERT_EQ(1, Camera().GetShakeCount());
    EXPECT_FLOAT_EQ(kFrame, Camera().Shakes()[0].m_fElapsed) << "the long one stays, stepped once";
}

} // namespace
