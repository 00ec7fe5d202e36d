#include "LiveGroupFixture.h"

#include "coreengine/math/Random.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameMode.h"

#include <cmath>
#include <functional>
#include <string>

namespace
{

constexpr float kGravity = 980.0f;
// The play area of these tests (y up) and the place every body is built at before it is thrown in.
constexpr float kAreaLeft = 0.0f;
constexpr float kAreaRight = 1920.0f;
constexpr float kAreaBottom = 0.0f;
constexpr float kAreaTop = 1080.0f;
const D3DXVECTOR2 kHome(960.0f, 400.0f);
constexpr int kMaxFlightSteps = 2000;
constexpr int kNoSound = -1;

// Words of the counted generator the throws are drawn from.
constexpr RandomSeeds kSeedTable[] = {kDefaultRandomSeeds,        {1u, 1u},     {0x12345678u, 0x9abcdef0u},
                                      {0xdeadbeefu, 0x0badf00du}, {7u, 99991u}, {0xffffffffu, 0x00010001u}};

bool IsInArea(const D3DXVECTOR2& v)
{
    return v.x >= kAreaLeft && v.x <= kAreaRight && v.y >= kAreaBottom && v.y <= kAreaTop;
}

class GroupEntryFlightTest : public LiveGroupTest
{
protected:
    void SetUp() override
    {
        LiveGroupTest::SetUp();
        m_SavedSeeds = DCR_GetCountedGenerator().SaveState();
        Scene().m_fLeft = kAreaLeft;
        Scene().m_fRight = kAreaRight;
        Scene().m_fBottom = kAreaBottom;
        Scene().m_fTop = kAreaTop;
    }
    void TearDown() override
    {
        DCR_GetCountedGenerator().RestoreState(m_SavedSeeds);
        LiveGroupTest::TearDown();
    }

    // As the round spawner does it: the body, built at its place, is moved by an offset (its home
    // positions stay) and thrown back in towards the centre it had.
    static D3DXVECTOR2 MoveAway(CPowderGroup& group, const D3DXVECTOR2& vOffset)
    {
        group.UpdateCenterAndVelocity();
        const D3DXVECTOR2 vPlace = group.m_vCentre;
        for (CBasicBall* pBall : group.m_Balls)
        {
            pBall->m_vPos += vOffset;
            pBall->m_vPrevPos = pBall->m_vPos;
            pBall->m_vVel = D3DXVECTOR2(0.0f, 0.0f);
        }
        return vPlace;
    }

    static D3DXVECTOR2 StartFlight(CPowderGroup& group, const D3DXVECTOR2& vOffset)
    {
        const D3DXVECTOR2 vTarget = MoveAway(group, vOffset);
        group.m_nState = GROUP_STATE_ENTRY_FLIGHT;
        group.StartEntryFlight(vTarget);
        return vTarget;
    }

    // The flight as the physics step runs it (the per-step update, then the flight step); the
    // number of steps it took, or -1 when it did not end.
    static int Fly(CPowderGroup& group)
    {
        for (int nStep = 1; nStep <= kMaxFlightSteps; ++nStep)
        {
            group.Update();
            group.UpdateEntryFlight();
            if (group.m_nState != GROUP_STATE_ENTRY_FLIGHT)
                return nStep;
        }
        return -1;
    }

    // A body of each kind that drops in: its builder and how long its throw vector is.
    struct TDropKind
    {
        const char* pszName;
        std::function<CPowderGroup*(CCollisionScene&)> build;
        float fThrowLength;
        bool bStraightDown;
        float fKeptSpeedShare;
    };
    static std::vector<TDropKind> DropKinds()
    {
        return {
            {"drobble", [](CCollisionScene& w) { return w.AddDrobble(kHome); }, 2200.0f, false, 0.2f},
            {"bomb", [](CCollisionScene& w) { return w.AddBomb(kHome); }, 2200.0f, true, 0.2f},
            {"coin", [](CCollisionScene& w) { return w.AddRingBody(kHome, JELLY_COIN, 6, 5.0f); }, 1200.0f,
             false, 1.0f},
        };
    }

    RandomSeeds m_SavedSeeds{};
};

TEST_F(GroupEntryFlightTest, EveryDropLandsEveryBallExactlyHomeWhateverTheThrow)
{
    for (const TDropKind& kind : DropKinds())
    {
        for (const RandomSeeds& seeds : kSeedTable)
        {
            SCOPED_TRACE(std::string(kind.pszName) + " seeds " + std::to_string(seeds.z) + " " +
                         std::to_string(seeds.w));
            DCR_GetCountedGenerator().RestoreState(seeds);
            CPowderGroup* pGroup = kind.build(*world);
            ASSERT_NE(nullptr, pGroup);
            const D3DXVECTOR2 vTarget = StartFlight(*pGroup, D3DXVECTOR2(kAreaRight + 400.0f, 0.0f));

            // The throw draws two values of the counted generator, and nothing else does.
            EXPECT_EQ(2u, DCR_GetCountedGenerator().GetDrawCount());
            EXPECT_NEAR(kind.fThrowLength, Length(pGroup->m_vEntryDir), kind.fThrowLength * 1e-6f);
            EXPECT_LT(pGroup->m_vEntryDir.y, 0.0f);
            if (kind.bStraightDown)
            {
                EXPECT_EQ(0.0f, pGroup->m_vEntryDir.x);
            }
            EXPECT_EQ(1.0f, pGroup->m_fEntryDuration);
            EXPECT_EQ(pGroup->m_vEntryStart, vTarget - pGroup->m_vEntryDir);

            ASSERT_GT(Fly(*pGroup), 0);
            EXPECT_EQ(GROUP_STATE_NORMAL, pGroup->m_nState);
            D3DXVECTOR2 vMeanVelocity(0.0f, 0.0f);
            for (const CBasicBall* pBall : pGroup->m_Balls)
            {
                EXPECT_EQ(pBall->m_vHomePos, pBall->m_vPos);
                EXPECT_EQ(pBall->m_vHomePos, pBall->m_vPrevPos);
                vMeanVelocity += pBall->m_vVel / static_cast<float>(pGroup->m_Balls.GetSize());
            }
            // The body keeps (a share of) the speed it arrived with: the path's velocity at its end.
            const D3DXVECTOR2 vArrival(pGroup->m_vEntryVel.x, pGroup->m_vEntryVel.y - kGravity);
            const D3DXVECTOR2 vKept = vArrival * kind.fKeptSpeedShare;
            EXPECT_NEAR(vKept.x, vMeanVelocity.x, 10.0f * kind.fKeptSpeedShare);
            EXPECT_NEAR(vKept.y, vMeanVelocity.y, 10.0f * kind.fKeptSpeedShare);
        }
    }
}

TEST_F(GroupEntryFlightTest, TheAppearanceCuePlaysOnceWhenTheBodyEntersThePlayArea)
{
    struct TCase
    {
        int nJellyType;
        float fRadius;
        int nExpectedSound;
        float fExpectedVolume;
    };
    const TCase cases[] = {
        {JELLY_DROBBLE, 40.0f, 4, 0.7f},
        {JELLY_DROBBLE, 200.0f, 4, 1.0f},
        {JELLY_BOMB, 0.0f, 65, 0.4f},
        {JELLY_COIN, 40.0f, kNoSound, 0.0f},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE("jelly type " + std::to_string(c.nJellyType));
        sounds.Clear();
        CPowderGroup* pGroup = world->AddRingBody(kHome, c.nJellyType, 6, 5.0f);
        StartFlight(*pGroup, D3DXVECTOR2(-kAreaRight, 0.0f));
        pGroup->m_fRadius = c.fRadius;
        // The step at which the centre the flight step reads first lies in the play area, and the
        // step at which the cue sounded.
        int nFirstInside = -1;
        int nCueStep = -1;
        for (int nStep = 0; nStep < kMaxFlightSteps && pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT; ++nStep)
        {
            pGroup->Update();
            if (nFirstInside < 0 && IsInArea(pGroup->m_vCentre))
                nFirstInside = nStep;
            pGroup->UpdateEntryFlight();
            if (nCueStep < 0 && sounds.CountOf(c.nExpectedSound) > 0)
                nCueStep = nStep;
        }
        ASSERT_GT(nFirstInside, 0);
        EXPECT_EQ(1, pGroup->m_bEntryVisible);
        if (c.nExpectedSound < 0)
        {
            EXPECT_EQ(0, sounds.CountOf(4) + sounds.CountOf(65));
            continue;
        }
        EXPECT_EQ(nFirstInside, nCueStep);
        ASSERT_EQ(1, sounds.CountOf(c.nExpectedSound));
        const CRecordingSoundPlayer::TVoice& cue = *sounds.Last(c.nExpectedSound);
        EXPECT_FLOAT_EQ(c.fExpectedVolume, cue.fVolume);
        EXPECT_GE(cue.fPitch, 0.9f);
        EXPECT_LE(cue.fPitch, 1.1f);
    }
}

TEST_F(GroupEntryFlightTest, LandingSoundsFollowTheKindAndAStickyHold)
{
    CPowderGroup* pBomb = world->AddBomb(kHome);
    StartFlight(*pBomb, D3DXVECTOR2(0.0f, 2000.0f));
    ASSERT_GT(Fly(*pBomb), 0);
    EXPECT_EQ(1, sounds.CountOf(64));

    CPowderGroup* pCoin = world->AddRingBody(kHome, JELLY_COIN, 6, 5.0f);
    StartFlight(*pCoin, D3DXVECTOR2(0.0f, 2000.0f));
    ASSERT_GT(Fly(*pCoin), 0);
    EXPECT_EQ(1, sounds.CountOf(2));

    // A Drobble held by a sticky line lands with the sticky sound of its size: one powder ball, sound
    // 13 at clamp(0.2 + 0.3, 0.5, 1) of the effects volume.
    CLineObject* pLine = world->AddFloor(0.0f, 1920.0f, 100.0f);
    CPowderGroup* pDrobble = world->AddDrobble(kHome);
    StartFlight(*pDrobble, D3DXVECTOR2(0.0f, 2000.0f));
    pDrobble->m_Balls[0]->m_pStickyLine = pLine;
    sounds.Clear();
    ASSERT_GT(Fly(*pDrobble), 0);
    ASSERT_EQ(1, sounds.CountOf(13));
    EXPECT_FLOAT_EQ(0.5f, sounds.Last(13)->fVolume);
    EXPECT_GE(sounds.Last(13)->fPitch, 0.7f);
    EXPECT_LE(sounds.Last(13)->fPitch, 1.3f);
    EXPECT_EQ(0, sounds.CountOf(64) + sounds.CountOf(2));
    pDrobble->m_Balls[0]->m_pStickyLine = nullptr;
}

// In the two throwing events a Drobble is thrown from where it stands up to its place, reaching it
// at the top of its arc; the script lets go at 70 % of the flight.
class GroupBallisticThrowTest : public GroupEntryFlightTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(GroupBallisticThrowTest, TheThrowPeaksAtItsTargetAndLetsGoAtSeventyPercent)
{
    Scene().m_nGameMode = GetParam();
    CPowderGroup* pGroup = world->AddDrobble(kHome);
    const float fDrop = 300.0f;
    DCR_GetCountedGenerator().ClearDrawCount();
    const D3DXVECTOR2 vTarget = StartFlight(*pGroup, D3DXVECTOR2(0.0f, -fDrop));

    // Throw vector drawn, then the spin: three counted draws.
    EXPECT_EQ(3u, DCR_GetCountedGenerator().GetDrawCount());
    EXPECT_EQ(D3DXVECTOR2(0.0f, 0.0f), pGroup->m_vEntryDir);
    EXPECT_NEAR(vTarget.x, pGroup->m_vEntryStart.x, 1e-3f);
    EXPECT_NEAR(vTarget.y - fDrop, pGroup->m_vEntryStart.y, 1e-3f);
    const float d = pGroup->m_fEntryDuration;
    EXPECT_NEAR(std::sqrt(2.0f * fDrop / kGravity), d, 1e-5f);
    EXPECT_EQ(0.0f, pGroup->m_vEntryVel.x);
    // At t = D the path stands still vertically, at the target's height.
    EXPECT_NEAR(0.0f, pGroup->m_vEntryVel.y - kGravity * d, 1e-2f);
    const float fApexY = pGroup->m_vEntryStart.y + pGroup->m_vEntryVel.y * d - 0.5f * kGravity * d * d;
    EXPECT_NEAR(vTarget.y, fApexY, 1e-3f);
    EXPECT_GE(pGroup->m_fEntrySpin, -800.0f);
    EXPECT_LT(pGroup->m_fEntrySpin, 800.0f);

    float fClockBefore = 0.0f;
    int nSteps = 0;
    while (pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT && nSteps++ < kMaxFlightSteps)
    {
        fClockBefore = pGroup->m_fEntryClock;
        pGroup->Update();
        pGroup->UpdateEntryFlight();
    }
    ASSERT_EQ(GROUP_STATE_NORMAL, pGroup->m_nState);
    EXPECT_LT(d - pGroup->m_fEntryClock, 0.3f * d);
    EXPECT_GE(d - fClockBefore, 0.3f * d);
    for (const CBasicBall* pBall : pGroup->m_Balls)
    {
        EXPECT_TRUE(IsFinite(pBall->m_vVel));
        EXPECT_EQ(pBall->m_vPos, pBall->m_vPrevPos);
    }
}

INSTANTIATE_TEST_SUITE_P(ThrowingEvents, GroupBallisticThrowTest,
                         ::testing::Values(GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, GAME_MODE_PRO_QUALIFICATION));

TEST_F(GroupEntryFlightTest, AThrownBodyFliesOnUnderPhysicsToTheTopOfItsArcAtTheTarget)
{
    Scene().m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    CPowderGroup* pGroup = world->AddDrobble(kHome);
    const D3DXVECTOR2 vTarget = StartFlight(*pGroup, D3DXVECTOR2(0.0f, -300.0f));
    float fHighest = -1e9f;
    float fXAtHighest = 0.0f;
    bool bLetGo = false;
    for (int nStep = 0; nStep < kMaxFlightSteps; ++nStep)
    {
        world->Step();
        bLetGo = bLetGo || pGroup->m_nState == GROUP_STATE_NORMAL;
        pGroup->UpdateCenterAndVelocity();
        if (bLetGo && pGroup->m_vCentre.y > fHighest)
        {
            fHighest = pGroup->m_vCentre.y;
            fXAtHighest = pGroup->m_vCentre.x;
        }
        if (bLetGo && pGroup->m_vVelocity.y < -100.0f)
            break;
    }
    ASSERT_TRUE(bLetGo);
    EXPECT_NEAR(vTarget.y, fHighest, 5.0f);
    EXPECT_NEAR(vTarget.x, fXAtHighest, 5.0f);
}

TEST_F(GroupEntryFlightTest, AThrowFromAboveOrLevelWithItsTargetStaysFinite)
{
    Scene().m_nGameMode = GAME_MODE_PRO_QUALIFICATION;
    for (const float fOffset : {0.0f, 250.0f})
    {
        SCOPED_TRACE(fOffset);
        CPowderGroup* pGroup = world->AddDrobble(kHome);
        const D3DXVECTOR2 vTarget = StartFlight(*pGroup, D3DXVECTOR2(0.0f, fOffset));
        const float d = pGroup->m_fEntryDuration;
        EXPECT_FLOAT_EQ(0.05f, d);
        ASSERT_TRUE(IsFinite(pGroup->m_vEntryVel));
        // Even the shortest throw ends its flight time at the target's height.
        const float fEndY = pGroup->m_vEntryStart.y + pGroup->m_vEntryVel.y * d - 0.5f * kGravity * d * d;
        EXPECT_NEAR(vTarget.y, fEndY, 1e-2f);
        ASSERT_GT(Fly(*pGroup), 0);
        for (const CBasicBall* pBall : pGroup->m_Balls)
        {
            EXPECT_TRUE(IsFinite(pBall->m_vPos));
            EXPECT_TRUE(IsFinite(pBall->m_vVel));
        }
    }
}

TEST_F(GroupEntryFlightTest, TheSceneFliesTheBodyInAndLetsItGoFromHome)
{
    CPowderGroup* pGroup = world->AddDrobble(kHome);
    StartFlight(*pGroup, D3DXVECTOR2(kAreaRight, 0.0f));
    int nSteps = 0;
    while (pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT && nSteps++ < kMaxFlightSteps)
        world->Step();
    ASSERT_EQ(GROUP_STATE_NORMAL, pGroup->m_nState);
    // Landed at home in the flight step; the integration of that same step then moved each ball on.
    const float fStep = Scene().m_fStepTime;
    for (const CBasicBall* pBall : pGroup->m_Balls)
    {
        EXPECT_EQ(pBall->m_vHomePos, pBall->m_vPrevPos);
        EXPECT_LE(Length(pBall->m_vPos - pBall->m_vHomePos), Length(pBall->m_vVel) * fStep + 1e-3f);
    }
}

// The flight clock runs four times as fast as the step, and a ballistic throw slows it to the step's
// own pace over its last second.
TEST_F(GroupEntryFlightTest, TheFlightClockRate)
{
    struct TCase
    {
        int nGameMode;
        int nJellyType;
        float fDuration;
        float fClock;
        float fRate;
    };
    const TCase cases[] = {
        {GAME_MODE_FREESTYLE, JELLY_DROBBLE, 2.0f, 1.5f, 4.0f},
        {GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, JELLY_DROBBLE, 2.0f, 0.5f, 4.0f},
        {GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, JELLY_DROBBLE, 2.0f, 1.5f, 2.5f},
        {GAME_MODE_PRO_QUALIFICATION, JELLY_DROBBLE, 2.0f, 2.0f, 1.0f},
        {GAME_MODE_PRO_QUALIFICATION, JELLY_BOMB, 2.0f, 1.5f, 4.0f},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nGameMode) + " " + std::to_string(c.nJellyType));
        Scene().m_nGameMode = c.nGameMode;
        CPowderGroup* pGroup = world->AddRingBody(kHome, c.nJellyType, 6, 5.0f);
        pGroup->m_nState = GROUP_STATE_ENTRY_FLIGHT;
        pGroup->m_fEntryDuration = c.fDuration;
        pGroup->m_fEntryClock = c.fClock;
        pGroup->Update();
        EXPECT_FLOAT_EQ(c.fClock + Scene().m_fStepTime * c.fRate, pGroup->m_fEntryClock);
    }
}

} // namespace
