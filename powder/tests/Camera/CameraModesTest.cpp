// The camera's modes and what moves it between them, its springs and its lens.
#include "platform/d3dx9/D3DXMathConstants.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Player/PlayerController.h"
#include "powder/tests/Camera/CameraFixture.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

namespace
{

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
}

class CameraModesTest : public CameraTest
{
protected:
    // The single frame uses up the first update, which places the camera, so tests start from a
    // placed camera in the overview. Both groups are made anew on each SetUp, so pointers kept
    // from before a TearDown are stale.
    void SetUp() override
    {
        CameraTest::SetUp();
        m_pGroup = GroupAt(D3DXVECTOR2(900.0f, 500.0f));
        m_pOther = GroupAt(D3DXVECTOR2(600.0f, 400.0f));
        Frames(1);
    }

    // Brings the camera into a mode the way the game does.
    void EnterMode(int nMode)
    {
        switch (nMode)
        {
        case kCameraModeFollow:
            Camera().FollowGroup(m_pGroup, 3.0f);
            break;
        case kCameraModeAction:
            Camera().StartActionCam(m_pGroup, 1);
            break;
        case kCameraModeSpriteFocus:
            Camera().FocusOnSpriteView(&m_Sprite);
            break;
        // BeginReturn does nothing from the overview, so the camera has to follow a group first.
        case kCameraModeReturn:
            Camera().FollowGroup(m_pGroup, 3.0f);
            Camera().BeginReturn();
            break;
        default:
            break;
        }
        // A failed ASSERT leaves only this helper; the calling test goes on with the camera in the
        // wrong mode.
        ASSERT_EQ(nMode, Camera().GetMode());
    }

    CPowderGroup* m_pGroup = nullptr;
    CPowderGroup* m_pOther = nullptr;
    CFakeFocusSprite m_Sprite;
};

TEST_F(CameraModesTest, OperationsChangeTheModeOnlyWhereTheyMay)
{
    struct TCase
    {
        const char* what;
        int nFrom;
        std::function<void()> operation;
        int nTo;
        // Compares the target pointer before and after the operation, so true means unchanged and
        // says nothing about whether there is a target.
        bool bKeepsTarget;
    };
    // The lambdas capture the fixture and not the groups, because the loop rebuilds the level for
    // each case and m_pGroup and m_pOther must be read when the operation runs.
    auto follow = [this] { Camera().FollowGroup(m_pOther, 3.0f); };
    auto ret = [this] { Camera().BeginReturn(); };
    // OnGroupRemoved returns the camera's target as it was before the call. Here that is still
    // m_pGroup, since the group that left was not the target.
    auto removeOther = [this] { EXPECT_EQ(m_pGroup, Camera().OnGroupRemoved(m_pOther)); };
    const TCase cases[] = {
        {"follow from the overview", kCameraModeDefault, follow, kCameraModeFollow, false},
        {"follow from the return", kCameraModeReturn, follow, kCameraModeFollow, false},
        {"follow while following", kCameraModeFollow, follow, kCameraModeFollow, true},
        {"follow during the action shot", kCameraModeAction, follow, kCameraModeAction, true},
        {"follow while orbiting", kCameraModeSpriteFocus, follow, kCameraModeSpriteFocus, true},
        {"return from the overview", kCameraModeDefault, ret, kCameraModeDefault, true},
        {"return while returning", kCameraModeReturn, ret, kCameraModeReturn, true},
        {"return while following", kCameraModeFollow, ret, kCameraModeReturn, false},
        {"return from the action shot", kCameraModeAction, ret, kCameraModeReturn, false},
        {"another group leaves while following", kCameraModeFollow, removeOther, kCameraModeFollow, true},
        {"another group leaves the action shot", kCameraModeAction, removeOther, kCameraModeAction, true},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        EnterMode(c.nFrom);
        CPowderGroup* pTarget = Camera().GetTarget();
        c.operation();
        EXPECT_EQ(c.nTo, Camera().GetMode());
        EXPECT_EQ(c.bKeepsTarget, pTarget == Camera().GetTarget());
    }
}

TEST_F(CameraModesTest, ARoundStartClearsTheShotAndARestartPlacesTheCameraAnew)
{
    // With the clock at 30, a start time taken from it cannot pass for the cleared 0 checked
    // below.
    Scene().m_fSceneTime = 30.0f;
    Camera().StartFinalShotCam(m_pGroup);
    ASSERT_TRUE(Camera().IsFinalShot());
    Camera().ResetForRound();
    EXPECT_FALSE(Camera().IsFinalShot());
    EXPECT_FALSE(Camera().IsActionCamUsed());
    EXPECT_EQ(0.0f, Camera().GetActionStartTime());
    EXPECT_EQ(kCameraModeAction, Camera().GetMode()) << "a round start leaves the mode alone";
    EXPECT_FALSE(Camera().IsFirstUpdatePending());

    // The shot is started again so that ResetForRestart has its own flags to clear. Unlike
    // ResetForRound, it also drops the mode to the overview and asks for a new first placement.
    Camera().StartFinalShotCam(m_pGroup);
    Camera().ResetForRestart();
    EXPECT_FALSE(Camera().IsFinalShot());
    EXPECT_FALSE(Camera().IsActionCamUsed());
    EXPECT_EQ(kCameraModeDefault, Camera().GetMode());
    EXPECT_TRUE(Camera().IsFirstUpdatePending());
    Frames(1);
    EXPECT_FALSE(Camera().IsFirstUpdatePending()) << "the next update placed it";
    // Checked only after an update has cleared the flag; straight after ResetForRestart it would
    // be set anyway.
    Camera().MarkRestarted();
    EXPECT_TRUE(Camera().IsFirstUpdatePending());
}

TEST_F(CameraModesTest, HoldingFLocksTheAttentionOnThePlayersGroupUntilItIsLetGo)
{
    Scene().m_nControllers = 1;
    Scene().m_apControllers[0] = new CPlayerController(0, -1);
    Scene().m_apControllers[0]->m_pGroup = m_pGroup;
    // Shifts the current keys into the previous ones before setting F, so a second step(true)
    // looks like a held key and not a new press. It calls UpdateAttention directly, with no camera
    // update and no clock movement.
    auto step = [this](bool bDown)
    {
        std::copy(std::begin(m_Manager.m_anKeys), std::end(m_Manager.m_anKeys),
                  std::begin(m_Manager.m_anPrevKeys));
        m_Manager.m_anKeys['F'] = bDown ? 1 : 0;
        Camera().UpdateAttention();
    };
    step(false);
    EXPECT_FALSE(Camera().IsInFocusMode());
    EXPECT_FLOAT_EQ(1.0f, Camera().GetFocusWeight());
    step(true);
    EXPECT_TRUE(Camera().IsInFocusMode());
    EXPECT_EQ(m_pGroup, Camera().GetTarget());
    step(true);
    EXPECT_TRUE(Camera().IsInFocusMode()) << "held";
    step(false);
    EXPECT_FALSE(Camera().IsInFocusMode());
    EXPECT_EQ(nullptr, Camera().GetTarget());
    // The controller drops the group before TearDown destroys the world, so it keeps no pointer to
    // a group that is going away.
    Scene().m_apControllers[0]->m_pGroup = nullptr;
}

TEST_F(CameraModesTest, TheFollowedGroupLeavingKeepsTheModeForHalfASecond)
{
    EnterMode(kCameraModeFollow);
    EXPECT_EQ(m_pGroup, Camera().OnGroupRemoved(m_pGroup));
    EXPECT_EQ(nullptr, Camera().GetTarget());
    // Brackets the half second, which is 30 frames: 0.45 s runs 27 frames and the mode must still
    // hold, then 0.1 s adds 6, and by frame 33 it must be over.
    Seconds(0.45f);
    EXPECT_EQ(kCameraModeFollow, Camera().GetMode()) << "lingers";
    Seconds(0.1f);
    EXPECT_EQ(kCameraModeDefault, Camera().GetMode());
}

TEST_F(CameraModesTest, FollowingNearTheEdgeReturnsForOneAndAHalfSecondsThenRests)
{
    // One point near each side of the 1920 x 1080 level: 40 from the left, 30 from the right and
    // 60 from either end of y.
    const float fEdges[][2] = {{40.0f, 500.0f}, {1890.0f, 500.0f}, {900.0f, 60.0f}, {900.0f, 1020.0f}};
    for (const auto& at : fEdges)
    {
        SCOPED_TRACE(at[0]);
        TearDown();
        SetUp();
        EnterMode(kCameraModeFollow);
        Frames(10);
        EXPECT_EQ(kCameraModeFollow, Camera().GetMode()) << "in the middle it follows";
        // Frames moves only the clock and the camera, not the balls, so the centre stays exactly
        // where it is put.
        m_pGroup->m_vCentre = D3DXVECTOR2(at[0], at[1]);
        Frames(1);
        EXPECT_EQ(kCameraModeReturn, Camera().GetMode());
        EXPECT_EQ(nullptr, Camera().GetTarget());
        // The return lasts 90 frames. 1.45 s runs 87 of them and must still be returning; 6 more
        // pass the end.
        Seconds(1.45f);
        EXPECT_EQ(kCameraModeReturn, Camera().GetMode());
        Seconds(0.1f);
        EXPECT_EQ(kCameraModeDefault, Camera().GetMode());
    }
}

TEST_F(CameraModesTest, TheActionShotEndsAfterFourSecondsOnceTheSlowMotionIsOverButNeverAsTheFinalShot)
{
    for (bool bFinal : {false, true})
    {
        SCOPED_TRACE(bFinal ? "final shot" : "action shot");
        TearDown();
        SetUp();
        if (bFinal)
            Camera().StartFinalShotCam(m_pGroup);
        else
            Camera().StartActionCam(m_pGroup, 1);
        ASSERT_EQ(kCameraModeAction, Camera().GetMode());
        ASSERT_TRUE(Scene().m_bSlowMotion);
        // Runs past the shot's four seconds, yet the running slow motion holds the mode. The time
        // is then already up, so a single frame after the flag is cleared is enough to end an
        // ordinary action shot, while the final shot stays.
        Seconds(5.0f);
        EXPECT_EQ(kCameraModeAction, Camera().GetMode()) << "the slow motion still runs";
        Scene().m_bSlowMotion = 0;
        Frames(1);
        EXPECT_EQ(bFinal ? kCameraModeAction : kCameraModeDefault, Camera().GetMode());
        EXPECT_EQ(bFinal, Camera().IsActionCamUsed()) << "cleared when the shot ends on its own";
    }
}

TEST_F(CameraModesTest, TheOrbitReturnsOnceTheSpriteFadesOut)
{
    m_Sprite.m_fLife = 2.0f;
    m_Sprite.m_fFade = 0.5f;
    EnterMode(kCameraModeSpriteFocus);
    EXPECT_FLOAT_EQ(580.0f, Camera().GetOrbitDistance());
    Seconds(1.0f);
    EXPECT_EQ(kCameraModeSpriteFocus, Camera().GetMode());
    // The fake sprite's life does not count down, so the test lowers it by hand. At 2.0 it was
    // above the fade time of 0.5 and the orbit held; 0.4 is below it, and the next update starts
    // the return.
    m_Sprite.m_fLife = 0.4f;
    Frames(1);
    EXPECT_EQ(kCameraModeReturn, Camera().GetMode());
    Seconds(1.6f);
    EXPECT_EQ(kCameraModeDefault, Camera().GetMode());
}

TEST_F(CameraModesTest, AnOrbitForASpriteOfKindSixIsTheSpecialFocus)
{
    for (int nKind : {1, 6})
    {
        TearDown();
        SetUp();
        m_Sprite.m_nKind = nKind;
        EnterMode(kCameraModeSpriteFocus);
        EXPECT_EQ(nKind == 6, Camera().IsInSpecialMode());
        // Leaving the orbit must clear the special focus; for kind 1 it was never set and must
        // stay so.
        Camera().BeginReturn();
        EXPECT_FALSE(Camera().IsInSpecialMode());
    }
}

TEST_F(CameraModesTest, AfterTenSecondsInTheOverviewTheSpringsRestOnTheirTargets)
{
    // From the first placement, half to two-thirds of the way in, the springs pull out to the overview.
    Seconds(30.0f);
    ASSERT_EQ(kCameraModeDefault, Camera().GetMode());
    // A launch's kick moves the eye; ten seconds later both points rest again.
    Camera().AddShake(5.0f, 1.5f, 3, 1);
    // Keeps the greatest distance from the rest point during the ten seconds. Without it, a shake
    // that never moved the eye would pass the rest checks below.
    float fFarthest = 0.0f;
    for (int i = 0; i < 600; ++i)
    {
        Frames(1);
        fFarthest =
            std::max(fFarthest, Distance(Camera().Eye(), Camera().GetEyeTarget() + Camera().GetDrift()));
    }
    EXPECT_GT(fFarthest, 0.5f) << "the kick moved the eye";
    // The eye comes to rest at its target plus the drift, so the drift is added before measuring.
    // The overview check further down compares the bare target, without drift.
    EXPECT_LT(Distance(Camera().Eye(), Camera().GetEyeTarget() + Camera().GetDrift()), 0.5f);
    EXPECT_LT(Distance(Camera().GetLookAt(), Camera().GetConstrainedLookAt()), 0.5f);
    D3DXVECTOR3 vEye;
    D3DXVECTOR3 vLookAt;
    Camera().ComputeDefaultView(vEye, vLookAt);
    EXPECT_LT(Distance(vEye, Camera().GetEyeTarget()), 1e-3f) << "the overview is the target";
}

TEST_F(CameraModesTest, StrengthsDropAtOnceAndRiseByATenthOfTheGapAFrame)
{
    // The first placement leaves strength 1000; the overview asks for none at first.
    EXPECT_FLOAT_EQ(0.0f, Camera().GetEyeStrength());
    EnterMode(kCameraModeFollow);
    Frames(1);
    // Following asks for 700. The first frame adds a tenth of the gap, 0 + 700 / 10 = 70, and the
    // second adds 630 / 10 = 63, which gives 133.
    EXPECT_FLOAT_EQ(70.0f, Camera().GetEyeStrength());
    Frames(1);
    EXPECT_FLOAT_EQ(133.0f, Camera().GetEyeStrength());
    EXPECT_FLOAT_EQ(Camera().GetEyeStrength(), Camera().GetLookAtStrength());
    // Lingering asks for less than the present 133, so the strength falls to 100 in one frame.
    // Closing a tenth of the gap would have left 129.7.
    Camera().OnGroupRemoved(m_pGroup);
    Frames(1);
    EXPECT_FLOAT_EQ(100.0f, Camera().GetEyeStrength()) << "lingering asks for 100";
}

TEST_F(CameraModesTest, TheLensNarrowsOnceTheEyeComesMoreThan150UnitsCloserThanTheOverview)
{
    D3DXVECTOR3 vEye;
    D3DXVECTOR3 vLookAt;
    Camera().ComputeDefaultView(vEye, vLookAt);
    // Past 150 units the lens loses one degree for every 50 units: at 650 it is 45 - 500 / 50 =
    // 35, and at 1000 it is 45 - 850 / 50 = 28. The case at exactly 150 still has the full 45.
    const struct
    {
        float fCloser;
        float fDegrees;
    } cases[] = {{0.0f, 45.0f}, {150.0f, 45.0f}, {650.0f, 35.0f}, {1000.0f, 28.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fCloser);
        // The eye looks down from positive z, so closer means a smaller z. Each case is measured
        // from the overview's eye and not from where the last update left it.
        Camera().PutEye(D3DXVECTOR3(vEye.x, vEye.y, vEye.z - c.fCloser));
        Frames(1);
        EXPECT_NEAR(c.fDegrees, Camera().GetFieldOfView() * 180.0f / D3DX_PI, 1e-3f);
    }
}

} // namespace
