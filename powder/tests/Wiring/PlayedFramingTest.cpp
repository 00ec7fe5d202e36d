// The sample Freestyle event as a player starts it (Escape pressed in the intro, the HUD and the game's
// floating camera running, null device): once the intro's closer view has eased out to the overview,
// every Drobble of the first round, resting on the floor, is inside the picture, whichever way the
// camera's drift leans.

#include "platform/win32/VirtualKeys.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/ScreenRay.h"
#include "powder/Physics/BasicBall.h"
#include "powder/tests/Wiring/BootedGameFixture.h"

#include <algorithm>
#include <cfloat>
#include <string>

namespace wiring_test
{
namespace
{

// The screen the fixture opens.
constexpr float kWidth = 1280.0f;
constexpr float kHeight = 720.0f;
// The intro is showing by then; the player presses Escape.
constexpr int kUpdatesBeforeSkip = 30;
constexpr int kLongestWait = 1800;
// Once the overview's target is back at its full height: the springs' time to settle on it (the
// Drobbles have long come to rest), then the updates checked.
constexpr int kSettleUpdates = 120;
constexpr int kCheckedUpdates = 120;
constexpr float kHeightTolerance = 0.5f;

bool HasDrobble(const CGameScene& scene)
{
    return std::any_of(scene.m_Groups.begin(), scene.m_Groups.end(),
                       [](const CPowderGroup* pGroup)
                       { return pGroup->IsDrobble() && pGroup->m_dwNumBalls > 0; });
}

// The picture's box around every ball of every Drobble.
struct TPictureBox
{
    float x0 = FLT_MAX, x1 = -FLT_MAX, y0 = FLT_MAX, y1 = -FLT_MAX;
    int nBalls = 0;
};

TPictureBox DrobblesOnScreen(const CGameScene& scene, const CFloatingCamera& camera)
{
    const D3DXMATRIX viewProjection = camera.GetViewMatrix() * camera.GetProjectionMatrix();
    TPictureBox box;
    for (const CPowderGroup* pGroup : scene.m_Groups)
    {
        if (!pGroup->IsDrobble())
            continue;
        for (std::uint32_t i = 0; i < pGroup->m_dwNumBalls; ++i)
        {
            const D3DXVECTOR2& p = pGroup->m_Balls[static_cast<int>(i)]->m_vPos;
            D3DXVECTOR2 pixel(-FLT_MAX, -FLT_MAX);
            ProjectToScreen(viewProjection, D3DXVECTOR3(p.x, p.y, 0.0f), kWidth, kHeight, pixel);
            box.x0 = std::min(box.x0, pixel.x);
            box.x1 = std::max(box.x1, pixel.x);
            box.y0 = std::min(box.y0, pixel.y);
            box.y1 = std::max(box.y1, pixel.y);
            ++box.nBalls;
        }
    }
    return box;
}

std::string Text(const D3DXVECTOR3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

class PlayedFraming : public BootedGameTest
{
};

TEST_F(PlayedFraming, TheOverviewShowsEveryRestingDrobbleOfTheFirstRound)
{
    CGameScene& scene = LoadEventAsPlayed(1, 1, 1);
    RunUpdates(kUpdatesBeforeSkip);
    PressKey(VK_ESCAPE);
    ASSERT_NE(nullptr, scene.m_pCamera);
    const CFloatingCamera& camera = *scene.m_pCamera;
    auto atOverview = [&]
    {
        D3DXVECTOR3 vEye;
        D3DXVECTOR3 vLookAt;
        camera.ComputeDefaultView(vEye, vLookAt);
        return HasDrobble(scene) && camera.GetMode() == kCameraModeDefault &&
               vEye.z >= vLookAt.z + camera.GetOrbitReach() - kHeightTolerance;
    };
    for (int nWaited = 0; !atOverview() && nWaited < kLongestWait; ++nWaited)
        RunUpdates(1);
    ASSERT_TRUE(atOverview()) << "the round never started or the intro's view never eased out";
    RunUpdates(kSettleUpdates);
    for (int nUpdate = 0; nUpdate <= kCheckedUpdates; nUpdate += 10)
    {
        const TPictureBox box = DrobblesOnScreen(scene, camera);
        SCOPED_TRACE(testing::Message()
                     << "update " << nUpdate << " at the overview: Drobbles from (" << box.x0 << ", "
                     << box.y0 << ") to (" << box.x1 << ", " << box.y1 << "); camera mode "
                     << camera.GetMode() << ", eye " << Text(camera.GetEyePosition()) << ", look-at "
                     << Text(camera.GetLookAt()) << ", fov " << camera.GetFieldOfView() << ", tilt "
                     << camera.GetTilt());
        ASSERT_GT(box.nBalls, 0);
        EXPECT_GE(box.x0, 0.0f);
        EXPECT_LE(box.x1, kWidth);
        EXPECT_GE(box.y0, 0.0f);
        EXPECT_LE(box.y1, kHeight);
        RunUpdates(10);
    }
}

} // namespace
} // namespace wiring_test
